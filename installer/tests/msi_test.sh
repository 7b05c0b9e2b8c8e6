#!/usr/bin/env bash
# Tests of the installer packages under Wine, each in fresh prefixes cloned from pristine
# templates: msi_test.sh PATHS CASE
#
#   templates         makes the pristine win32 and win64 templates (once; the tests' fixture)
#   x86, x64          the package with the stand-in driver selected (ADDLOCAL), in a prefix of its
#                     platform: files, the all-users Start menu's shortcuts, a VBScript sample
#                     reading a channel, the demo showing a reading and nydraScope recording
#                     unattended from the installed folder, with no regsvr32 (x64: also
#                     nydraX1_64.ocx and the driver host in the 64-bit program files, both ocx files
#                     registered in their views, a 64-bit client that loads nydraX1_64.ocx in its
#                     process and reads, the 64-bit cscript reading); uninstalling restores the prefix
#   x86.no_driver, x64.no_driver
#                     the default features: no driver installed, the sample gets error 53 and
#                     the demo shows it (x64: the 64-bit client too, in process); uninstalling
#                     restores the prefix
#   existing_driver   an nydracomm32.dll already in the system folder is neither replaced nor
#                     removed
#   maker_after_stand_in
#                     the interface maker's driver copied over the installed stand-in (one without
#                     a version resource, one with another version) stays when the package is
#                     uninstalled, and when it is upgraded (neither replaced nor removed)
#   upgrade           (win64 prefix) x86 (a 32-bit host reads through it) then x64 of the same
#                     version, then a newer version:
#                     each replaces the one before and keeps the stand-in driver; an older one
#                     is refused; repeating an installation changes nothing; uninstalling
#                     restores the prefix
#   upgrade.previous_x64
#                     (win64 prefix) the x64 package of the releases before nydraX1_64.ocx (64-bit
#                     hosts through the surrogate), then this one: it replaces it, keeps the
#                     stand-in driver, and 64-bit clients load the control in process; uninstalling
#                     restores the prefix
#   registry.x86, registry.x64
#                     the registry that the package writes for the control equals what regsvr32
#                     writes for the same files in another fresh prefix (x64: nydraX1.ocx by the
#                     32-bit regsvr32, then nydraX1_64.ocx by the 64-bit one)
#
# PATHS is the file of paths that CMake writes (msi_test_paths.sh). A failing case keeps its
# prefixes and snapshots under $work/<case> and prints the differences.
set -euo pipefail
source "$1"
case_name=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Only the prefixes made here are used, started and stopped: never the one of the environment.
unset WINEPREFIX WINEARCH
# Wine's menu builder would copy the Start-menu shortcut into this machine's own desktop menus.
export WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; if "$@"; then echo "ok: $what"; else fail "$what"; fi; }

# --- prefixes ---------------------------------------------------------------------------------

# use_prefix ARCH NAME: a fresh prefix of that architecture (win32 or win64), made the current one.
use_prefix() {
    arch=$1
    export WINEPREFIX="$case_dir/$2" WINEARCH=$1
    python3 "$here/clone_prefix.py" "$templates/$arch" "$WINEPREFIX"
    if [ "$arch" = win64 ]; then
        wine_native=/usr/lib/wine/wine64 program_files='Program Files (x86)' system=syswow64
    else
        wine_native=/usr/lib/wine/wine program_files='Program Files' system=system32
    fi
    install_dir="$WINEPREFIX/drive_c/$program_files/nydraX1"
    install_dir_windows="C:\\$program_files\\nydraX1"
    # The x64 package's 64-bit files.
    install_dir64="$WINEPREFIX/drive_c/Program Files/nydraX1"
    first_run
}

# Ends every process of the current prefix and waits until its registry is saved.
stop_prefix() {
    /usr/lib/wine/wineserver -k 2>/dev/null || true
    /usr/lib/wine/wineserver -w 2>/dev/null || true
}

# make_template ARCH: the pristine prefix that the cases clone, made again when Wine changed (a
# prefix of another Wine updates itself at its first start).
make_template() {
    local arch=$1 loader=/usr/lib/wine/wine version
    [ "$arch" = win64 ] && loader=/usr/lib/wine/wine64
    version=$(/usr/lib/wine/wine --version)
    [ "$(cat "$templates/$arch/.nydra-template" 2>/dev/null)" = "$version" ] && return
    rm -rf "$templates/$arch"
    mkdir -p "$templates"
    echo "making the pristine $arch prefix $templates/$arch"
    (
        export WINEPREFIX="$templates/$arch" WINEARCH=$arch
        "$loader" wineboot -i </dev/null >/dev/null 2>&1
        /usr/lib/wine/wineserver -w
        # A 32-bit program must run in it (a prefix made before wine32 was installed cannot).
        /usr/lib/wine/wine cmd /c exit 0 </dev/null >/dev/null 2>&1
        /usr/lib/wine/wineserver -w
    )
    echo "$version" > "$templates/$arch/.nydra-template"
}

# Runs cscript once (the 32-bit one, and the 64-bit one in a 64-bit prefix), so that what Wine
# registers at its first run (its own type library) is in the prefix before the first snapshot,
# not counted as the package's.
first_run() {
    echo 'WScript.Echo "ready"' > "$WINEPREFIX/drive_c/first_run.vbs"
    /usr/lib/wine/wine "C:\\windows\\$system\\cscript.exe" //nologo 'C:\first_run.vbs' </dev/null >/dev/null 2>&1
    if [ "$arch" = win64 ]; then
        "$wine_native" 'C:\windows\system32\cscript.exe' //nologo 'C:\first_run.vbs' </dev/null >/dev/null 2>&1
    fi
    rm "$WINEPREFIX/drive_c/first_run.vbs"
}

# snapshot NAME [--classes]: the current prefix's registry and files, in $case_dir/NAME.txt.
snapshot() {
    stop_prefix
    python3 "$here/prefix_snapshot.py" "$WINEPREFIX" "$case_dir/$1.txt" "${@:2}"
}

# same_snapshots A B WHAT: the two snapshots are equal; prints their differences when not.
same_snapshots() {
    if diff -u "$case_dir/$1.txt" "$case_dir/$2.txt" > "$case_dir/$1-$2.diff"; then
        echo "ok: $3"
    else
        fail "$3; differences ($case_dir/$1-$2.diff):"
        head -60 "$case_dir/$1-$2.diff"
    fi
}

# --- the packages -----------------------------------------------------------------------------

# msiexec ARGS...: runs the platform's msiexec, quietly, and returns its exit code.
msiexec() {
    local code=0
    "$wine_native" msiexec "$@" /qn </dev/null >/dev/null 2>&1 || code=$?
    [ $code -eq 0 ] || echo "msiexec $1 exited with $code" >&2
    return $code
}

package_of() { [ "$1" = win64 ] && echo "$msi_x64" || echo "$msi_x86"; }

# Product codes registered with the installer for our upgrade code, one a line.
installed_products() {
    stop_prefix
    grep -o '^\[Software\\\\\(Wow6432Node\\\\\)\?Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\{[0-9A-F-]*}\]' \
        "$WINEPREFIX/system.reg" | grep -o '{[0-9A-F-]*}' | sort -u || true
}

same_file() { cmp -s "$1" "$2"; }
refused() { ! msiexec "$@"; }

# The all-users Start menu's folder of the package, and the installing user's own menu.
all_users_menu() { echo "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/nydraX1"; }
user_menus() { find "$WINEPREFIX/drive_c/users" -path '*/Start Menu/Programs/nydraX1*'; }

# shortcut_to NAME TARGET: the all-users menu's NAME.lnk names the installed TARGET.
shortcut_to() {
    local shortcut
    shortcut="$(all_users_menu)/$1.lnk"
    [ -f "$shortcut" ] && grep -aq "$program_files.nydraX1.$2" "$shortcut"
}

check_installed_files() {
    check "ocx installed" same_file "$install_dir/nydraX1.ocx" "$ocx"
    check "demo installed" same_file "$install_dir/Demo_KRT1.exe" "$demo"
    check "nydraScope installed" same_file "$install_dir/nydraScope.exe" "$scope"
    check "guide installed" same_file "$install_dir/guide.html" "$guide"
    check "reference installed" same_file "$install_dir/reference.html" "$reference"
    check "the users' LISEZMOI.txt: UTF-8 with its mark, Windows line ends, French" \
        grep -q $'^\xef\xbb\xbfnydraX1 : l\'interface NYDRA dans les programmes Windows\r$' "$install_dir/LISEZMOI.txt"
    check "LISEZMOI.txt says where the guide is" grep -q "guide.html : le guide d'utilisation" "$install_dir/LISEZMOI.txt"
    check "no developers' README installed" test ! -e "$install_dir/README.txt"
    local sample
    for sample in read_channel.vbs set_output.vbs periodic_acquisition.vbs periodic_acquisition.cpp; do
        check "sample $sample installed" same_file "$install_dir/samples/$sample" "$source_dir/samples/$sample"
    done
    check "the samples' LISEZMOI.txt for users: UTF-8 with its mark, Windows line ends, French" \
        grep -q $'^\xef\xbb\xbfExemples de programmes pour le contr\xc3\xb4le nydraX1\r$' "$install_dir/samples/LISEZMOI.txt"
    check "the samples' LISEZMOI.txt gives the C++ sample's command line" \
        grep -qF 'i686-w64-mingw32-g++ -static -o periodic_acquisition.exe periodic_acquisition.cpp -lole32 -loleaut32 -luuid' \
        "$install_dir/samples/LISEZMOI.txt"
    check "no developers' README among the samples" test ! -e "$install_dir/samples/README.txt"
    check "all-users menu: Demo_KRT1 starts the installed demo" shortcut_to Demo_KRT1 Demo_KRT1.exe
    check "all-users menu: nydraScope starts the installed recorder" shortcut_to nydraScope nydraScope.exe
    check "all-users menu: the guide opens the installed guide" shortcut_to "Guide d'utilisation" guide.html
    check "all-users menu: the reference opens the installed reference" shortcut_to "Référence du contrôle" reference.html
    check "the menu holds these four shortcuts only" \
        test "$(cd "$(all_users_menu)" 2>/dev/null && ls | sort | tr '\n' '/')" = \
             "Demo_KRT1.lnk/Guide d'utilisation.lnk/Référence du contrôle.lnk/nydraScope.lnk/"
    check "nothing in the installing user's own menu" test -z "$(user_menus)"
    if [ "$arch" = win64 ]; then
        check "nydraX1_64.ocx installed in the 64-bit program files" same_file "$install_dir64/nydraX1_64.ocx" "$ocx64"
        check "the driver host installed beside it" same_file "$install_dir64/nydraDriverHost32.exe" "$driver_host"
        check "the 64-bit program files hold these two files only" \
            test "$(cd "$install_dir64" && ls | tr '\n' '/')" = "nydraDriverHost32.exe/nydraX1_64.ocx/"
        check "nydraX1.ocx registered in the 32-bit view" \
            registered_server /reg:32 "$install_dir_windows\\nydraX1.ocx"
        check "nydraX1_64.ocx registered in the 64-bit view" \
            registered_server /reg:64 'C:\Program Files\nydraX1\nydraX1_64.ocx'
    fi
}

# registered_server VIEW PATH: the class's in-process server in that registry view is PATH.
registered_server() {
    "$wine_native" reg query 'HKCR\CLSID\{80CD4037-EE52-436C-A433-F90EF60C53BB}\InprocServer32' /ve "$1" \
        </dev/null 2>/dev/null | tr -d '\r' | grep -qiF "REG_SZ    $2"
}

# The installed nydraScope, started in the installed folder, records EA0 unattended for a second
# and saves a table with a header and readings.
scope_records() {
    local csv="$WINEPREFIX/drive_c/scope.csv" code=0
    (cd "$install_dir" && /usr/lib/wine/wine "$install_dir_windows\\nydraScope.exe" --channel EA0 --interval 20 \
        --duration 1 --csv 'C:\scope.csv' </dev/null >"$case_dir/scope.txt" 2>&1) || code=$?
    stop_prefix
    local rows
    rows=$(grep -c '^[0-9]' "$csv" 2>/dev/null || true)
    rm -f "$csv"
    echo "nydraScope: exit code $code, ${rows:-0} rows"
    [ "$code" -eq 0 ] && [ "${rows:-0}" -ge 5 ]
}

# run_script SCRIPT EXPECTED [ARGS...]: the 32-bit cscript runs SCRIPT from the prefix's own folder
# (no driver beside it), with EA0 held at mid-scale; its output is as EXPECTED describes.
run_script() {
    local cscript="C:\\windows\\$system\\cscript.exe" arguments
    arguments=$(IFS=';'; echo "${*:3}")
    (cd "$WINEPREFIX/drive_c" && cmake -DCOMMAND="/usr/lib/wine/wine;$cscript;//nologo;$1${arguments:+;$arguments}" \
        -DEXPECTED="$2" -DNYDRA_SIM="ea0=const:32768" -P "$run_and_match")
}

# read_from_64bit_client [EXPECTED]: a 64-bit client, the 64-bit cscript, creates the control (in
# process where nydraX1_64.ocx is registered, through the DLL surrogate before) and reads from it.
# Its output goes to a file: the surrogate or the driver host may outlive the client, and whoever
# waited for the end of a pipe that it holds would wait for it.
read_from_64bit_client() {
    (cd "$WINEPREFIX/drive_c" && "$wine_native" 'C:\windows\system32\cscript.exe' //nologo \
        "$(winepath_of "$here/create_and_read.vbs")" </dev/null >"$case_dir/client64.txt" 2>&1)
    local matched=0
    cmake -DCOMMAND="cat;$case_dir/client64.txt" -DEXPECTED="${1:-$here/create_and_read.expected}" \
        -P "$run_and_match" || matched=$?
    stop_prefix  # ends the surrogate or the driver host, which hold the ocx and the driver
    return $matched
}

# in_process_client EXPECTED: a 64-bit program creates the installed control in process only, from
# the prefix's own folder: nydraX1_64.ocx is loaded in it, and its reading is as EXPECTED says.
in_process_client() {
    (cd "$WINEPREFIX/drive_c" && "$wine_native" "$(winepath_of "$in_process_client")" \
        </dev/null >"$case_dir/in_process.txt" 2>&1)
    local matched=0
    cmake -DCOMMAND="cat;$case_dir/in_process.txt" -DEXPECTED="$1" -P "$run_and_match" || matched=$?
    stop_prefix  # ends the driver host if it outlived the client
    return $matched
}

# demo_shows FILTER: the installed demo, watched by the demo's window test (FILTER picks the case).
demo_shows() {
    mkdir -p "$case_dir/artifacts"
    /usr/lib/wine/wine "$demo_window_tests" "$install_dir_windows\\Demo_KRT1.exe" \
        "$(winepath_of "$case_dir/artifacts")" --gtest_filter="$1" </dev/null
}

winepath_of() { echo "Z:${1//\//\\}"; }

# --- the cases --------------------------------------------------------------------------------

with_driver() {
    use_prefix "$1" prefix
    snapshot before
    check "install with ADDLOCAL=Control,StandInDriver" msiexec /i "$(package_of "$1")" ADDLOCAL=Control,StandInDriver
    check_installed_files
    check "stand-in driver installed in $system" same_file "$WINEPREFIX/drive_c/windows/$system/nydracomm32.dll" "$driver"
    check "VBScript sample reads EA0 with no regsvr32" \
        run_script "$install_dir_windows\\samples\\read_channel.vbs" "$expected_dir/read_channel.expected" 0
    check "demo shows the reading" demo_shows '*FixedReading*'
    check "the installed nydraScope records unattended" scope_records
    if [ "$1" = win64 ]; then
        check "a 64-bit client loads nydraX1_64.ocx in its process and reads" \
            in_process_client "$here/in_process_client.expected"
        check "the 64-bit cscript reads" read_from_64bit_client
    fi
    stop_prefix  # no program of the prefix, still ending under load, holds an installed file
    check "uninstall" msiexec /x "$(package_of "$1")"
    snapshot after
    same_snapshots before after "uninstalling restores the prefix's files and registry"
}

without_driver() {
    use_prefix "$1" prefix
    snapshot before
    check "install with the default features" msiexec /i "$(package_of "$1")"
    check_installed_files
    check "no driver installed" test ! -e "$WINEPREFIX/drive_c/windows/$system/nydracomm32.dll"
    check "VBScript creates the control, and a reading gets error 53" \
        run_script "$(winepath_of "$here/create_and_read.vbs")" "$here/create_and_read_no_driver.expected"
    check "demo shows error 53" demo_shows '*WithoutTheDriverLibrary*'
    if [ "$1" = win64 ]; then
        check "a 64-bit client loads nydraX1_64.ocx in its process, and a reading gets error 53" \
            in_process_client "$here/in_process_client_no_driver.expected"
    fi
    stop_prefix  # no program of the prefix, still ending under load, holds an installed file
    check "uninstall" msiexec /x "$(package_of "$1")"
    snapshot after
    same_snapshots before after "uninstalling restores the prefix's files and registry"
}

existing_driver() {
    use_prefix win32 prefix
    local installed="$WINEPREFIX/drive_c/windows/system32/nydracomm32.dll"
    cp "$other_driver" "$installed"
    snapshot before
    check "install with ADDLOCAL=Control,StandInDriver" msiexec /i "$msi_x86" ADDLOCAL=Control,StandInDriver
    check "the installed driver is kept" same_file "$installed" "$other_driver"
    check "uninstall" msiexec /x "$msi_x86"
    check "the installed driver stays" same_file "$installed" "$other_driver"
    snapshot after
    same_snapshots before after "uninstalling restores the prefix's files and registry"
}

# The maker's driver, copied over the stand-in after the package installed it, is the maker's to
# remove: uninstalling the package (for each kind of maker's file: without a version resource, with
# another version) and upgrading it leave it as it is.
maker_after_stand_in() {
    use_prefix win32 prefix
    local installed="$WINEPREFIX/drive_c/windows/system32/nydracomm32.dll" maker
    snapshot before
    # The test driver has no version resource; the ocx stands for a driver of version 1.1.0.35.
    for maker in "$other_driver" "$ocx"; do
        echo "-- the maker's driver: a copy of $maker"
        check "install with the stand-in driver" msiexec /i "$msi_x86" ADDLOCAL=Control,StandInDriver
        check "the stand-in is in the system folder" same_file "$installed" "$driver"
        cp "$maker" "$installed"
        check "uninstall" msiexec /x "$msi_x86"
        check "the maker's driver stays" same_file "$installed" "$maker"
        rm -f "$installed"
        snapshot after
        same_snapshots before after "uninstalling removes everything else of the package"
    done

    use_prefix win64 upgraded
    installed="$WINEPREFIX/drive_c/windows/syswow64/nydracomm32.dll"
    check "install x64 with the stand-in driver" msiexec /i "$msi_x64" ADDLOCAL=Control,StandInDriver
    cp "$other_driver" "$installed"
    check "install a newer version" msiexec /i "$msi_newer"
    check "one product installed" test "$(installed_products | wc -w)" -eq 1
    check "the upgrade leaves the maker's driver" same_file "$installed" "$other_driver"
    check "uninstall the newer version" msiexec /x "$msi_newer"
    check "the maker's driver still stays" same_file "$installed" "$other_driver"
}

# Only the first installation names the stand-in driver: the upgrades keep it.
upgrade() {
    use_prefix win64 prefix
    snapshot before
    local driver_installed="$WINEPREFIX/drive_c/windows/syswow64/nydracomm32.dll"
    check "install x86 with the stand-in driver" msiexec /i "$msi_x86" ADDLOCAL=Control,StandInDriver
    local x86_product
    x86_product=$(installed_products)
    check "one product installed" test "$(echo "$x86_product" | wc -w)" -eq 1
    check "the x86 package serves 32-bit hosts on 64-bit Windows" \
        run_script "$install_dir_windows\\samples\\read_channel.vbs" "$expected_dir/read_channel.expected" 0
    check "install x64 of the same version" msiexec /i "$msi_x64"
    local x64_product
    x64_product=$(installed_products)
    check "x64 replaced x86" test "$(echo "$x64_product" | wc -w)" -eq 1 -a "$x64_product" != "$x86_product"
    check "the stand-in driver is kept" same_file "$driver_installed" "$driver"
    snapshot installed --classes
    snapshot installed_files --files
    check "install x64 again" msiexec /i "$msi_x64"
    check "still one product, the same" test "$(installed_products)" = "$x64_product"
    snapshot again --classes
    snapshot again_files --files
    same_snapshots installed again "installing the same package again leaves the registration as it was"
    same_snapshots installed_files again_files "installing the same package again duplicates no file"
    check "install a newer version" msiexec /i "$msi_newer"
    local newer_product
    newer_product=$(installed_products)
    check "the newer version replaced it" test "$(echo "$newer_product" | wc -w)" -eq 1 -a "$newer_product" != "$x64_product"
    check_installed_files
    check "the stand-in driver is still kept" same_file "$driver_installed" "$driver"
    snapshot newer_installed
    check "an older version is refused" refused /i "$msi_x64"
    snapshot older_refused
    same_snapshots newer_installed older_refused "the refused installation changes nothing"
    check "uninstall" msiexec /x "$msi_newer"
    snapshot after
    same_snapshots before after "uninstalling restores the prefix's files and registry"
}

# The x64 package of the releases before nydraX1_64.ocx, replaced by this one.
upgrade_previous_x64() {
    use_prefix win64 prefix
    snapshot before
    local driver_installed="$WINEPREFIX/drive_c/windows/syswow64/nydracomm32.dll"
    check "install the previous x64 package with the stand-in driver" \
        msiexec /i "$msi_previous" ADDLOCAL=Control,StandInDriver
    check "a 64-bit client reads through the DLL surrogate" read_from_64bit_client
    local previous_product
    previous_product=$(installed_products)
    check "install this x64 package" msiexec /i "$msi_x64"
    local product
    product=$(installed_products)
    check "it replaced the previous one" test "$(echo "$product" | wc -w)" -eq 1 -a "$product" != "$previous_product"
    check_installed_files
    check "the stand-in driver is kept" same_file "$driver_installed" "$driver"
    check "a 64-bit client loads nydraX1_64.ocx in its process and reads" \
        in_process_client "$here/in_process_client.expected"
    check "a 32-bit host reads" \
        run_script "$install_dir_windows\\samples\\read_channel.vbs" "$expected_dir/read_channel.expected" 0
    stop_prefix
    check "uninstall" msiexec /x "$msi_x64"
    snapshot after
    same_snapshots before after "uninstalling restores the prefix's files and registry"
}

registry() {
    local arch=$1 package
    package=$(package_of "$arch")
    use_prefix "$arch" installed
    snapshot installed_before --classes
    check "install" msiexec /i "$package"
    snapshot installed_after --classes
    diff "$case_dir/installed_before.txt" "$case_dir/installed_after.txt" | grep '^[<>]' > "$case_dir/installed.txt" || true
    use_prefix "$arch" registered
    snapshot registered_before --classes
    mkdir -p "$install_dir"
    cp "$ocx" "$install_dir/"
    check "regsvr32" /usr/lib/wine/wine "C:\\windows\\$system\\regsvr32.exe" /s "$install_dir_windows\\nydraX1.ocx"
    if [ "$arch" = win64 ]; then
        mkdir -p "$install_dir64"
        cp "$ocx64" "$install_dir64/"
        check "regsvr32 (64-bit)" "$wine_native" 'C:\windows\system32\regsvr32.exe' /s \
            'C:\Program Files\nydraX1\nydraX1_64.ocx'
    fi
    snapshot registered_after --classes
    diff "$case_dir/registered_before.txt" "$case_dir/registered_after.txt" | grep '^[<>]' > "$case_dir/registered.txt" || true
    check "regsvr32 wrote entries" test -s "$case_dir/registered.txt"
    same_snapshots registered installed "the package's registry equals what regsvr32 writes"
}

case_dir="$work/$case_name"
rm -rf "$case_dir"
mkdir -p "$case_dir"
case $case_name in
    templates) make_template win32; make_template win64 ;;
    x86) with_driver win32 ;;
    x64) with_driver win64 ;;
    x86.no_driver) without_driver win32 ;;
    x64.no_driver) without_driver win64 ;;
    existing_driver) existing_driver ;;
    maker_after_stand_in) maker_after_stand_in ;;
    upgrade) upgrade ;;
    upgrade.previous_x64) upgrade_previous_x64 ;;
    registry.x86) registry win32 ;;
    registry.x64) registry win64 ;;
    *) echo "unknown case $case_name"; exit 2 ;;
esac
if [ -n "${WINEPREFIX:-}" ]; then stop_prefix; fi
if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed; prefixes and snapshots kept in $case_dir"
    exit 1
fi
rm -rf "$case_dir"
