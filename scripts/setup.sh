#!/usr/bin/env bash
# Shared set-up of the two commands: installs the Debian packages that are missing, makes the
# 32-bit Wine prefix in the build folder (and a 64-bit one, for 64-bit hosts of the control), and
# configures and builds both sides: the 32-bit build, the 64-bit build (nydraX1_64.ocx and its
# tests, after the 32-bit build whose files it takes) and the native one. Run again, it installs
# nothing and rebuilds only what changed.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"
prefix="$build/wineprefix"
prefix64="$build/wineprefix64"
export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all

packages=(cmake make g++ libgtest-dev libgmock-dev libbenchmark-dev
          g++-mingw-w64-i686 mingw-w64-tools wine wine32:i386 xvfb xauth x11-apps imagemagick
          fonts-wine fonts-liberation   # the fonts that Windows programs expect, for Wine
          wine64 g++-mingw-w64-x86-64   # 64-bit hosts: the 64-bit prefix and build
          clang libclang-rt-dev         # libFuzzer and clang's sanitizers, for the fuzz targets
          wixl msitools python3         # the installer packages: wixl builds them, msibuild and a script complete them
          cmark-gfm)                    # the user guide and reference: Markdown to HTML

# The build's progress: a line per target built ("[ 42%] Built target nydraX1") and any
# compiler message, instead of a line per file.
progress() { grep --line-buffered -E '^\[ *[0-9]+%\] Built target|error|warning' || true; }

# Builds a folder showing its progress; when it fails, builds again on one core, so that the
# error shows last and whole.
build_with_progress() {
    if ! cmake --build "$1" -j2 -- --no-print-directory | progress; then
        cmake --build "$1" -j1
        exit 1
    fi
}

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

# A prefix made before wine32 (or wine64) was installed cannot run its programs: the mark is
# written only once each kind of program has run in it.
# make_wine_prefix PREFIX ARCH COMMAND-INTERPRETER...
make_wine_prefix() {
    local prefix=$1 arch=$2 program
    shift 2
    [ -f "$prefix/.nydra-ready" ] && return
    echo "== making the Wine prefix $prefix ($arch)"
    rm -rf "$prefix"
    mkdir -p "$build"
    WINEPREFIX="$prefix" WINEARCH=$arch wineboot -i >/dev/null 2>&1 </dev/null
    WINEPREFIX="$prefix" wineserver -w
    for program in "$@"; do
        WINEPREFIX="$prefix" WINEARCH=$arch wine "$program" /c exit 0 </dev/null >/dev/null 2>&1
    done
    touch "$prefix/.nydra-ready"
}

build_both_sides() {
    cmake -S "$root" -B "$build/win32" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
          -DNYDRA_WINEPREFIX="$prefix" -DNYDRA_BUILD_CONTROL=ON -DNYDRA_BUILD_SIM=ON >/dev/null
    echo "== building for Windows (i686)"
    build_with_progress "$build/win32"
    cmake -S "$root" -B "$build/native" -DNYDRA_WIN32_BUILD_DIR="$build/win32" -DNYDRA_WIN64_BUILD_DIR="$build/win64" \
          -DNYDRA_HARDENING_BUILD_DIRS="$build/asan;$build/fuzz" \
          -DNYDRA_BUILD_CONTROL=ON -DNYDRA_BUILD_SIM=ON >/dev/null
    echo "== building natively"
    build_with_progress "$build/native"
}

# The 64-bit build (x86_64): nydraX1_64.ocx, the toolkit and the container, their 64-bit tests
# and the x64 package, with the 32-bit build's files; its tests join the native run.
build_win64() {
    # A folder configured from another source folder (the 64-bit clients' project of earlier
    # versions) is made afresh.
    if [ -f "$build/win64/CMakeCache.txt" ] &&
       ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$root" "$build/win64/CMakeCache.txt"; then
        rm -rf "$build/win64"
    fi
    cmake -S "$root" -B "$build/win64" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" \
          -DNYDRA_WIN32_BUILD_DIR="$build/win32" -DNYDRA_WINEPREFIX="$prefix64" >/dev/null
    echo "== building for 64-bit Windows (x86_64)"
    build_with_progress "$build/win64"
}

# The hardening builds, for the test command: the native unit tests under ASan and UBSan
# (build/asan, g++), and the fuzz targets (build/fuzz, clang with libFuzzer). Only what their
# tests need is configured there, so they stay small.
build_hardening() {
    build_hardening_folder asan -DNYDRA_SANITIZE=ON
    build_hardening_folder fuzz -DNYDRA_FUZZ=ON -DNYDRA_BUILD_DEMO=OFF \
                           -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
}

build_hardening_folder() {
    local folder=$1
    shift
    cmake -S "$root" -B "$build/$folder" "$@" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    echo "== building $folder"
    build_with_progress "$build/$folder"
}

# The stand-in driver goes where every program of the prefix finds it by file name, as a
# vendor's driver would be installed; the control is registered as any ActiveX control is.
install_into_prefix() {
    cmake --build "$build/win32" --target nydracomm32_install >/dev/null
    wine regsvr32 /s "$(winepath -w "$build/win32/control/automation/nydraX1.ocx")" </dev/null
    # In the 64-bit prefix, 32-bit programs (the driver host of the 64-bit control, the surrogate)
    # find the driver in syswow64; the 32-bit regsvr32 registers nydraX1.ocx, then the 64-bit one
    # nydraX1_64.ocx.
    cp "$build/win32/sim/nydracomm32.dll" "$prefix64/drive_c/windows/syswow64/"
    WINEPREFIX="$prefix64" WINEARCH=win64 wine 'C:\windows\syswow64\regsvr32.exe' /s \
        "$(winepath -w "$build/win32/control/automation/nydraX1.ocx")" </dev/null
    WINEPREFIX="$prefix64" WINEARCH=win64 wine 'C:\windows\system32\regsvr32.exe' /s \
        "$(winepath -w "$build/win64/control/automation/nydraX1_64.ocx")" </dev/null
}

install_missing_packages
make_wine_prefix "$prefix" win32 cmd
make_wine_prefix "$prefix64" win64 cmd 'C:\windows\syswow64\cmd.exe'
build_both_sides
build_win64
install_into_prefix
# The prefix's desktop process took the display (none) of the set-up's programs; stopping it lets
# the next programs open their windows on the display they are given.
wineserver -k 2>/dev/null || true
WINEPREFIX="$prefix64" wineserver -k 2>/dev/null || true
