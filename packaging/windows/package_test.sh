#!/usr/bin/env bash
# The Windows release tried as a user gets it, in a wine prefix made for this test alone, where
# no path leads into the build folder:
#   usage: package_test.sh PACKAGE NATIVE_LOOKUP VERSION PUBLISHER
# PACKAGE is the release's path without .zip / -setup.exe; NATIVE_LOOKUP the Linux tovrand-lookup.
# - the zip holds exactly the files of zip-files.txt; unpacked into a folder whose path has a
#   blank and Chinese characters, tovrand.exe shows its window, a second copy ends with 0 and
#   leaves one window, no file is written, and tovrand-lookup.exe prints what the Linux tool
#   prints;
# - setup.exe /S installs the files, the Start-menu shortcut and the uninstall entry with its
#   values; installing again replaces the copy; the sizes keep their budgets; the installed
#   program starts, and while it runs a setup changes nothing; Uninstall.exe /S leaves the
#   prefix's files and the HKCU uninstall keys as they were before.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=scripts/windows-common.sh
source "$here/../../scripts/windows-common.sh"
package=$1 native_lookup=$2 version=$3 publisher=$4
zip_file=$package.zip setup_file=$package-setup.exe

work=$(mktemp -d)
cleanup() {
  finish
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "package_test: FAIL: $*" >&2
  failures=$((failures + 1))
}

export WINEPREFIX=$work/wine LC_ALL=C.UTF-8
unset WINEPATH
start_xvfb
start_wine
run_wine() { "$wine_program" "$@" </dev/null 2>/dev/null; }
# The Windows form of a path inside the prefix's drive C.
windows_path() { echo "C:${1#"$WINEPREFIX/drive_c"}" | sed 's|/|\\|g'; }
window_count() { xdotool search --onlyvisible --name '^Veskaro$' 2>/dev/null | wc -l; }
# Waits up to 60 s until the shell command $1 holds.
wait_until() {
  for _ in $(seq 600); do
    eval "$1" && return 0
    sleep 0.1
  done
  return 1
}
# Starts the window program $1, checks that it shows one window and that a second copy ends
# with 0 and leaves that one window, then ends it.
check_window() {
  local program=$1 first
  "$wine_program" "$program" </dev/null 2>/dev/null &
  first=$!
  if ! wait_until '[ "$(window_count)" -eq 1 ]'; then
    fail "$program shows no window"
  else
    run_wine "$program" || fail "a second copy of $program ended with $?"
    [ "$(window_count)" -eq 1 ] || fail "a second copy of $program left $(window_count) windows"
  fi
  kill "$first" 2>/dev/null || true
  wait "$first" 2>/dev/null || true
  wait_until '[ "$(window_count)" -eq 0 ]' || fail "the window of $program stays after its end"
}
prefix_files() { (cd "$WINEPREFIX/drive_c" && find . | LC_ALL=C sort); }
# The HKCU uninstall keys and their values; none at all in a fresh prefix.
uninstall_keys() { { run_wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s || true; } | tr -d '\r'; }

# The zip: exactly the committed files, in one folder.
diff -u "$here/zip-files.txt" <(unzip -Z1 "$zip_file" | LC_ALL=C sort) || fail "the zip's files differ from zip-files.txt"

# The portable copy.
portable="$WINEPREFIX/drive_c/便携 测试"
mkdir -p "$portable"
unzip -q "$zip_file" -d "$portable"
files_before=$(prefix_files)
check_window "$(windows_path "$portable/Veskaro/tovrand.exe")"
diff -u <(echo "$files_before") <(prefix_files) || fail "the portable program wrote files"

lookup_windows=$(windows_path "$portable/Veskaro/tovrand-lookup.exe")
printf '\xef\xbb\xbf110101000101120\r\n110105194912310021\n\n北京市 \nabc\xffdef\n11010519491231002x' \
  >"$portable/numbers.txt"
# Each case: the arguments, with NUMBERS for the batch file.
lookup_cases=(
  "110105194912310021"
  "11010519491231002X 北京 abc"
  "-- -x"
  "--batch NUMBERS"
  "--batch --json NUMBERS"
  "--version"
)
for case in "${lookup_cases[@]}"; do
  read -ra arguments <<<"$case"
  native_arguments=("${arguments[@]/NUMBERS/$portable/numbers.txt}")
  windows_arguments=("${arguments[@]/NUMBERS/$(windows_path "$portable/numbers.txt")}")
  expected=$("$native_lookup" "${native_arguments[@]}" 2>/dev/null; echo "status $?")
  actual=$(run_wine "$lookup_windows" "${windows_arguments[@]}"; echo "status $?")
  [ "$expected" = "$actual" ] || fail "tovrand-lookup $case: the Windows tool prints
$actual
where the Linux tool prints
$expected"
done

# tovrand-lookup.exe in a console, and its redirected bytes beside the Linux tool's.
bash "$here/console_test.sh" "$wine_program" "$portable/Veskaro" "$native_lookup" ||
  fail "tovrand-lookup.exe in a console or redirected (console_test.sh)"

# The installer, silent; twice, as installing over the installed copy must replace it.
files_before=$(prefix_files)
keys_before=$(uninstall_keys)
local_app_data=$(run_wine cmd /c echo %LOCALAPPDATA% | tr -d '\r')
start_menu=$(run_wine cmd /c echo %APPDATA% | tr -d '\r')'\Microsoft\Windows\Start Menu\Programs'
install_folder=$local_app_data'\Programs\Veskaro'
unix_path() { "$wine_program" winepath -u "$1" 2>/dev/null; }
installed=$(unix_path "$install_folder")
estimated_kib=$(find "$portable/Veskaro" -type f -printf '%s\n' | awk '{ kib += int(($1 + 1023) / 1024) } END { print kib }')
expected_values="DisplayIcon REG_SZ $install_folder\\tovrand.exe,0
DisplayName REG_SZ Veskaro
DisplayVersion REG_SZ $version
EstimatedSize REG_DWORD 0x$(printf '%x' "$estimated_kib")
InstallLocation REG_SZ $install_folder
NoModify REG_DWORD 0x1
NoRepair REG_DWORD 0x1
Publisher REG_SZ $publisher
QuietUninstallString REG_SZ \"$install_folder\\Uninstall.exe\" /S
UninstallString REG_SZ \"$install_folder\\Uninstall.exe\""
for round in first second; do
  run_wine "$setup_file" /S || fail "setup.exe /S ($round) ended with $?"
  diff -u <(sed -n 's|^Veskaro/||p' "$here/zip-files.txt" | grep -v -e '/$' -e '^$' | sed '$a Uninstall.exe' | LC_ALL=C sort) \
    <(cd "$installed" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) || fail "the installed files differ ($round)"
  shortcut=$(unix_path "$start_menu\\Veskaro.lnk")
  # A shell link: the target's path in its LinkInfo, and the flag HasIconLocation (0x40).
  [ -f "$shortcut" ] && grep -qaF "Programs\\Veskaro\\tovrand.exe" "$shortcut" &&
    [ $((0x$(od -An -tx1 -j20 -N1 "$shortcut" | tr -d ' ') & 0x40)) -ne 0 ] ||
    fail "no Start-menu shortcut Veskaro.lnk to tovrand.exe with its icon ($round)"
  actual_values=$({ run_wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Veskaro' || true; } |
    tr -d '\r' | sed -n 's/^ \+//p' | sed 's/ \{4\}/ /g' | LC_ALL=C sort)
  [ "$expected_values" = "$actual_values" ] || fail "the uninstall entry holds ($round)
$actual_values
instead of
$expected_values"
  [ "$(uninstall_keys | grep -c '^HKEY.*\\Veskaro$')" -eq 1 ] || fail "not one uninstall entry ($round)"
done
installed_bytes=$(du -sb "$installed" | cut -f1)
echo "package_test: zip $(stat -c %s "$zip_file"), installer $(stat -c %s "$setup_file"), installed $installed_bytes bytes"
# The size budgets of the README, in MB as Windows counts them when it shows a size: 1,048,576
# bytes.
mb=1048576
[ "$(stat -c %s "$zip_file")" -le $((11 * mb)) ] || fail "the zip is larger than 11 MB"
[ "$(stat -c %s "$setup_file")" -le $((9 * mb)) ] || fail "the installer is larger than 9 MB"
[ "$installed_bytes" -le $((26 * mb)) ] || fail "the installed copy is larger than 26 MB"
check_window "$install_folder\\tovrand.exe"

# While the program runs, its files cannot be replaced: a silent setup changes nothing, ends with 2.
"$wine_program" "$install_folder\\tovrand.exe" </dev/null 2>/dev/null &
running=$!
wait_until '[ "$(window_count)" -eq 1 ]' || fail "the installed program shows no window"
files_installed=$(prefix_files)
status=0
run_wine "$setup_file" /S || status=$?
[ "$status" -eq 2 ] || fail "setup.exe /S while the program runs ended with $status"
[ "$(prefix_files)" = "$files_installed" ] || fail "setup.exe /S while the program runs changed files"
kill "$running" 2>/dev/null || true
wait "$running" 2>/dev/null || true

# Uninstall.exe copies itself to the temporary folder and ends; the copy does the work.
run_wine "$install_folder\\Uninstall.exe" /S || fail "Uninstall.exe /S ended with $?"
wait_until '[ ! -e "$installed" ] && ! uninstall_keys | grep -q "^HKEY.*\\\\Veskaro$"' ||
  fail "Uninstall.exe /S did not remove the installed copy"
# That copy asks Windows to delete it and its folder at the next start (wineboot -r), in that
# order, so the folder, being not yet empty, stays: an empty ~nsuN.tmp in the temporary folder.
"$wine_program" wineboot -r </dev/null >/dev/null 2>&1
wineserver -k && wineserver -w
diff -u <(echo "$files_before") <(prefix_files | grep -v '^\./users/[^/]*/Temp/~nsu[^/]*\.tmp$') ||
  fail "the prefix's files differ after the uninstall"
diff -u <(echo "$keys_before") <(uninstall_keys) || fail "the uninstall keys differ after the uninstall"

[ "$failures" -eq 0 ] || exit 1
echo "package_test: the zip and the installer work as a user gets them"
