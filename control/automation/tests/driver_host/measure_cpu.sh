#!/usr/bin/env bash
# The CPU that a 64-bit form host uses while its control measures periodically: starts
# cpu_form_host.exe (the 64-bit build's) in the 64-bit prefix, then reads the user and system
# times of its Wine process, of its driver host (nydraDriverHost32.exe) and of the prefix's
# wineserver from /proc, once the measurement runs and again just before it ends. Run by hand
# after the 64-bit build, on an idle machine; under Xvfb when there is no display:
#
#   control/automation/tests/driver_host/measure_cpu.sh [SECONDS [INTERVAL_MS]]   (30 and 10)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../.." && pwd)
seconds=${1:-30}
interval=${2:-10}
program="$root/build/win64/control/automation/tests/form_host/cpu_form_host.exe"
[ -f "$program" ] || { echo "measure_cpu: build the 64-bit build first ($program)" >&2; exit 1; }
export WINEPREFIX="$root/build/wineprefix64" WINEARCH=win64 WINEDEBUG=-all
export NYDRA_SIM="${NYDRA_SIM:-model=1;ea0=const:1280}"

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$seconds" "$interval"
fi

# The process whose command line names `$1`, the newest one.
pid_of() {
    local pid found=""
    for pid in $(ls /proc | grep -E '^[0-9]+$' | sort -n); do
        tr '\0' ' ' 2>/dev/null < "/proc/$pid/cmdline" | grep -qi -- "$1" && found=$pid
    done
    echo "$found"
}

# User plus system time of a process, in clock ticks (the fields after the command's name).
ticks_of() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || { echo 0; return; }
    echo "${stat##*) }" | awk '{ print $12 + $13 }'
}

output=$(mktemp)
trap 'rm -f "$output"' EXIT
wine "$program" "$seconds" "$interval" > "$output" 2>&1 &
started=$!
for _ in $(seq 1 600); do
    grep -q measuring "$output" && break
    sleep 0.1
done
grep -q measuring "$output" || { cat "$output" >&2; echo "measure_cpu: the form host did not start" >&2; exit 1; }
sleep 1  # past the first readings, which start the driver host
host=$(pid_of 'cpu_form_host.exe')
driver_host=$(pid_of 'nydraDriverHost32.exe')
server=$(pgrep -n wineserver || true)
[ -n "$host" ] && [ -n "$driver_host" ] || { echo "measure_cpu: host $host, driver host $driver_host not found" >&2; exit 1; }

declare -A before
for pid in $host $driver_host $server; do before[$pid]=$(ticks_of "$pid"); done
t0=$(date +%s.%N)
sleep $((seconds - 3))
declare -A after
for pid in $host $driver_host $server; do after[$pid]=$(ticks_of "$pid"); done
t1=$(date +%s.%N)
wait "$started" || true
cat "$output"

hz=$(getconf CLK_TCK)
report() {  # name pid
    awk -v name="$1" -v used=$(( ${after[$2]} - ${before[$2]} )) -v hz="$hz" -v t0="$t0" -v t1="$t1" \
        'BEGIN { printf "  %-26s %6.2f s of CPU in %.1f s: %5.1f %%\n", name, used / hz, t1 - t0, 100 * used / hz / (t1 - t0) }'
}
echo "CPU while measuring every $interval ms:"
report "form host (64-bit)" "$host"
report "driver host (32-bit)" "$driver_host"
[ -n "$server" ] && report "wineserver" "$server"
total=$(( ${after[$host]} - ${before[$host]} + ${after[$driver_host]} - ${before[$driver_host]} ))
awk -v used="$total" -v hz="$hz" -v t0="$t0" -v t1="$t1" \
    'BEGIN { printf "  %-26s %6.2f s of CPU in %.1f s: %5.1f %%\n", "form host + driver host", used / hz, t1 - t0, 100 * used / hz / (t1 - t0) }'
wineserver -k 2>/dev/null || true
