#!/usr/bin/env bash
# What the measurement clock costs a host, against the window timer it replaced: runs
# cpu_form_host.exe --compare (the 32-bit build's, in the project's prefix), where the process
# clock and a window timer (NYDRA_CLOCK=window_timer) take turns in slices of 3 s, at 10 ms for
# SECONDS each, RUNS times, for a form host (the control on a window, drawing its label) and a
# windowless one (the control only created, as a script creates it); then at 10, 20 and 50 ms on
# the form for the period's figures (mean, p99 and largest gap). Prints each run's figures and
# its CPU ratio. Run by hand on an idle machine, under Xvfb when there is no display:
#
#   control/automation/tests/form_host/measure_clock.sh [SECONDS [RUNS [PERIOD_SECONDS]]]   (30, 3, 10)
#
# CPU_FORM_HOST and WINEPREFIX name another build's program and prefix.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../.." && pwd)
seconds=${1:-30}
runs=${2:-3}
period_seconds=${3:-10}
program=${CPU_FORM_HOST:-$root/build/win32/control/automation/tests/form_host/cpu_form_host.exe}
prefix=${WINEPREFIX:-$root/build/wineprefix}
[ -f "$program" ] || { echo "measure_clock: build the 32-bit build first ($program)" >&2; exit 1; }
export NYDRA_SIM="${NYDRA_SIM:-model=1;ea0=const:1280}"

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

# A process that holds the prefix's server and system processes for the whole measurement (one
# that never ticks), so that they do not start again beside each run.
"$root/tools/wine-run" "$prefix" "$program" --windowless 100000 2000000000 > /dev/null 2>&1 &
holder=$!
trap 'kill "$holder" 2>/dev/null || true' EXIT
sleep 3

# compare SECONDS INTERVAL [--windowless]: one run's figures, indented. The program fails when
# either source gave no event.
compare() {
    local output status=0
    output=$(NYDRA_CLOCK= "$root/tools/wine-run" "$prefix" "$program" --compare "$@" 2>&1) || status=$?
    if [ "$status" -ne 0 ] || ! echo "$output" | grep -q '^cpu ratio'; then
        echo "$output" >&2
        echo "measure_clock: no figures (exit $status)" >&2
        exit 1
    fi
    echo "$output" | tr -d '\r' | grep -v '^measuring' | sed 's/^/  /'
}

for host in form windowless; do
    for run in $(seq 1 "$runs"); do
        echo "A $host host at 10 ms, $seconds s on each, run $run:"
        compare "$seconds" 10 $([ "$host" = windowless ] && echo --windowless)
    done
done
for interval in 10 20 50; do
    echo "The period at $interval ms on a form, $period_seconds s on each:"
    compare "$period_seconds" "$interval"
done
