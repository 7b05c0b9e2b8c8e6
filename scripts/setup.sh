#!/usr/bin/env bash
# Shared set-up of the two commands: installs the Debian packages that are missing, makes the
# 32-bit Wine prefix in the build folder, and configures and builds both sides. Run again, it
# installs nothing and rebuilds only what changed.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"
prefix="$build/wineprefix"
export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all

packages=(cmake make g++ libgtest-dev libgmock-dev libbenchmark-dev
          g++-mingw-w64-i686 mingw-w64-tools wine wine32:i386 xvfb xauth x11-apps imagemagick
          fonts-wine fonts-liberation  # the fonts that Windows programs expect, for Wine
          wixl msitools wine64)  # the installer packages: wixl builds them, msibuild completes them,
                                 # their tests install the x64 one in a 64-bit prefix

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

install_missing_packages() {
    local missing=() package
    for package in "${packages[@]}"; do installed "$package" || missing+=("$package"); done
    [ ${#missing[@]} -eq 0 ] && return
    echo "== installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    # wine32 is an i386 package.
    dpkg --print-foreign-architectures | grep -qx i386 || "${sudo[@]}" dpkg --add-architecture i386
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" </dev/null
}

# A prefix made before wine32 was installed cannot run 32-bit programs: the mark is written only
# once a 32-bit program has run in it.
make_wine_prefix() {
    [ -f "$prefix/.nydra-ready" ] && return
    echo "== making the Wine prefix $prefix"
    rm -rf "$prefix"
    mkdir -p "$build"
    wineboot -i >/dev/null 2>&1 </dev/null
    wineserver -w
    wine cmd /c exit 0 </dev/null >/dev/null 2>&1
    touch "$prefix/.nydra-ready"
}

build_both_sides() {
    cmake -S "$root" -B "$build/win32" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
          -DNYDRA_WINEPREFIX="$prefix" -DNYDRA_BUILD_CONTROL=ON -DNYDRA_BUILD_SIM=ON >/dev/null
    echo "== building for Windows (i686)"
    cmake --build "$build/win32" -j2 -- --no-print-directory | grep -v '^\[' || true
    [ "${PIPESTATUS[0]}" -eq 0 ] || { cmake --build "$build/win32" -j1; exit 1; }
    cmake -S "$root" -B "$build/native" -DNYDRA_WIN32_BUILD_DIR="$build/win32" \
          -DNYDRA_BUILD_CONTROL=ON -DNYDRA_BUILD_SIM=ON >/dev/null
    echo "== building natively"
    cmake --build "$build/native" -j2 -- --no-print-directory | grep -v '^\[' || true
    [ "${PIPESTATUS[0]}" -eq 0 ] || { cmake --build "$build/native" -j1; exit 1; }
}

# The stand-in driver goes where every program of the prefix finds it by file name, as a
# vendor's driver would be installed; the control is registered as any ActiveX control is.
install_into_prefix() {
    cmake --build "$build/win32" --target nydracomm32_install >/dev/null
    wine regsvr32 /s "$(winepath -w "$build/win32/control/automation/nydraX1.ocx")" </dev/null
}

install_missing_packages
make_wine_prefix
build_both_sides
install_into_prefix
# The prefix's desktop process took the display (none) of the set-up's programs; stopping it lets
# the next programs open their windows on the display they are given.
wineserver -k 2>/dev/null || true
