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
#   values; installing again replaces the copy, and so do two setups started at once while the
#   portable window runs; the sizes keep their budgets; the installed program starts, and while
#   it runs a setup changes nothing;
# - while tovrand-lookup.exe runs from the installed folder, or another program holds one of its
#   files open, the quiet uninstall and a silent setup end with 2 and change nothing, and so does
#   a setup by hand that the user cancels;
# - the quiet uninstall (the entry's QuietUninstallString) ends with 0 when it is done, and leaves
#   the prefix's files and the HKCU uninstall keys as they were before.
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
# Where wine would write menu entries for the shortcut (.desktop and .menu files): none must come.
export XDG_DATA_HOME=$work/xdg-data XDG_CONFIG_HOME=$work/xdg-config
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

# The installer, silent; twice, as installing over the installed copy must replace it; then
# two at once, as a user who starts it twice gets, while the portable copy's window runs from its
# own folder: the second waits for the first, and both end with 0.
files_before=$(prefix_files)
keys_before=$(uninstall_keys)
local_app_data=$(run_wine cmd /c echo %LOCALAPPDATA% | tr -d '\r')
start_menu=$(run_wine cmd /c echo %APPDATA% | tr -d '\r')'\Microsoft\Windows\Start Menu\Programs'
install_folder=$local_app_data'\Programs\Veskaro'
unix_path() { "$wine_program" winepath -u "$1" 2>/dev/null; }
installed=$(unix_path "$install_folder")
estimated_kib=$(find "$portable/Veskaro" -type f -printf '%s\n' | awk '{ kib += int(($1 + 1023) / 1024) } END { print kib }')
expected_values="DisplayIcon REG_SZ $install_folder\\Veskaro.ico
DisplayName REG_SZ Veskaro
DisplayVersion REG_SZ $version
EstimatedSize REG_DWORD 0x$(printf '%x' "$estimated_kib")
InstallLocation REG_SZ $install_folder
NoModify REG_DWORD 0x1
NoRepair REG_DWORD 0x1
Publisher REG_SZ $publisher
QuietUninstallString REG_SZ \"$install_folder\\Uninstall.exe\" /S _?=$install_folder
UninstallString REG_SZ \"$install_folder\\Uninstall.exe\""
# Checks the installed files, the shortcut and the entry after the setup round $1.
check_installed() {
  local round=$1
  diff -u <(sed -n 's|^Veskaro/||p' "$here/zip-files.txt" | grep -v -e '/$' -e '^$' | sed '$a Uninstall.exe' | LC_ALL=C sort) \
    <(cd "$installed" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) || fail "the installed files differ ($round)"
  # A shell link: the target's path in its LinkInfo, and the flag HasIconLocation (0x40) with
  # the large icon's path among its (UTF-16) strings.
  [ -f "$shortcut" ] && grep -qaF "Programs\\Veskaro\\tovrand.exe" "$shortcut" &&
    [ $((0x$(od -An -tx1 -j20 -N1 "$shortcut" | tr -d ' ') & 0x40)) -ne 0 ] &&
    tr -d '\0' <"$shortcut" | grep -qaF "Programs\\Veskaro\\Veskaro.ico" ||
    fail "no Start-menu shortcut Veskaro.lnk to tovrand.exe with the large icon ($round)"
  actual_values=$({ run_wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Veskaro' || true; } |
    tr -d '\r' | sed -n 's/^ \+//p' | sed 's/ \{4\}/ /g' | LC_ALL=C sort)
  [ "$expected_values" = "$actual_values" ] || fail "the uninstall entry holds ($round)
$actual_values
instead of
$expected_values"
  [ "$(uninstall_keys | grep -c '^HKEY.*\\Veskaro$')" -eq 1 ] || fail "not one uninstall entry ($round)"
}
shortcut=$(unix_path "$start_menu\\Veskaro.lnk")
for round in first second; do
  run_wine "$setup_file" /S || fail "setup.exe /S ($round) ended with $?"
  check_installed $round
done
"$wine_program" "$(windows_path "$portable/Veskaro/tovrand.exe")" </dev/null 2>/dev/null &
portable_window=$!
wait_until '[ "$(window_count)" -eq 1 ]' || fail "the portable program shows no window"
run_wine "$setup_file" /S &
first_setup=$!
sleep 0.5
status=0
run_wine "$setup_file" /S || status=$?
[ "$status" -eq 0 ] || fail "the second of two setups at once ended with $status"
status=0
wait "$first_setup" || status=$?
[ "$status" -eq 0 ] || fail "the first of two setups at once ended with $status"
check_installed "two at once"
kill "$portable_window" 2>/dev/null || true
wait "$portable_window" 2>/dev/null || true
wait_until '[ "$(window_count)" -eq 0 ]' || fail "the portable window stays after its end"
# The large icon of the shortcut and the entry: width x bits of each image of its directory, 0
# standing for 256.
icon_count=$(od -An -tu2 -j4 -N2 "$installed/Veskaro.ico" | tr -d ' ')
icon_images=$(od -An -tu1 -w16 -j6 -N$((16 * icon_count)) -v "$installed/Veskaro.ico" |
  awk '{ printf "%sx%s ", $1, $7 }')
[ "$icon_images" = "16x32 20x32 24x32 32x32 40x32 48x32 64x32 0x32 " ] ||
  fail "Veskaro.ico holds the images $icon_images, not 16 to 256 pixels with alpha"
installed_bytes=$(du -sb "$installed" | cut -f1)
echo "package_test: zip $(stat -c %s "$zip_file"), installer $(stat -c %s "$setup_file"), installed $installed_bytes bytes"
# The size budgets of docs/release.md, in MB as Windows counts them when it shows a size: 1,048,576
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

# The uninstall as a deployment tool runs it: the entry's QuietUninstallString.
quiet_uninstall() { run_wine "$install_folder\\Uninstall.exe" /S "_?=$install_folder"; }
silent_setup() { run_wine "$setup_file" /S; }
installed_state() { prefix_files; uninstall_keys; }
lookup_answers() { [ "$(run_wine "$install_folder\\tovrand-lookup.exe" --version | sed -n 1p)" = "tovrand-lookup (Veskaro) $version" ]; }

# While tovrand-lookup.exe runs from the installed folder (a --batch that reads a pipe which stays
# open, no window, no mutex), the quiet uninstall and a silent setup end with 2 and change nothing.
pipe=$work/lookup-input
mkfifo "$pipe"
sleep 600 >"$pipe" &
pipe_holder=$!  # the only writer: wine's processes must not hold the pipe open
"$wine_program" "$install_folder\\tovrand-lookup.exe" --batch <"$pipe" >/dev/null 2>&1 &
lookup=$!
wait_until 'tr "\0" " " <"/proc/$lookup/cmdline" 2>/dev/null | grep -q "tovrand-lookup.exe --batch"' ||
  fail "tovrand-lookup.exe --batch does not run"
state_installed=$(installed_state)
for attempt in quiet_uninstall silent_setup; do
  status=0
  $attempt || status=$?
  [ "$status" -eq 2 ] || fail "$attempt while tovrand-lookup.exe runs ended with $status"
  [ "$(installed_state)" = "$state_installed" ] || fail "$attempt while tovrand-lookup.exe runs changed the installed copy"
done
lookup_answers || fail "tovrand-lookup.exe --version does not answer after the refused uninstall and setup"
kill "$pipe_holder"
wait "$lookup" 2>/dev/null || true

# While another program holds a file of the installed copy open without letting it be deleted
# (an editor showing a licence text; hold_file.exe), a silent setup and the quiet uninstall end
# with 2, and so does a setup by hand that the user cancels, and all leave the installed copy
# whole: files, uninstaller, shortcut and entry.
x86_64-w64-mingw32-gcc-posix -municode -O2 -o "$work/hold_file.exe" "$here/hold_file.c"
hold_input=$work/hold-input
mkfifo "$hold_input"
sleep 600 >"$hold_input" &
hold_input_writer=$!
"$wine_program" "$work/hold_file.exe" "$install_folder\\licenses\\Qt.txt" <"$hold_input" >"$work/held" 2>&1 &
holder=$!
wait_until 'grep -q held "$work/held"' || fail "hold_file.exe does not hold licenses\\Qt.txt: $(cat "$work/held")"
state_installed=$(installed_state)
for attempt in silent_setup quiet_uninstall; do
  status=0
  $attempt || status=$?
  [ "$status" -eq 2 ] || fail "$attempt while a file is held ended with $status"
  [ "$(installed_state)" = "$state_installed" ] || fail "$attempt while a file is held changed the installed copy"
done
# By hand, in English: Install on the folder page, then Cancel (Escape) in the message that a
# file is in use, which ends the setup.
setup_windows() { xdotool search --onlyvisible --name '^Veskaro Setup' 2>/dev/null | wc -l; }
# Presses KEY in the focused window until the shell command $2 holds (at most 10 times, 3 s each).
press_until() {
  for _ in $(seq 10); do
    xdotool key "$1"
    for _ in $(seq 30); do
      eval "$2" && return 0
      sleep 0.1
    done
  done
  return 1
}
"$wine_program" "$setup_file" </dev/null 2>/dev/null &
setup=$!
if wait_until '[ "$(setup_windows)" -eq 1 ]' && press_until Return '[ "$(setup_windows)" -eq 2 ]' &&
  press_until Escape '! kill -0 $setup 2>/dev/null'; then
  status=0
  wait "$setup" || status=$?
  [ "$status" -eq 2 ] || fail "the setup cancelled by hand ended with $status"
  [ "$(installed_state)" = "$state_installed" ] || fail "the setup cancelled by hand changed the installed copy"
else
  fail "the setup by hand did not show the folder page, the message that a file is in use, then its end"
  kill "$setup" 2>/dev/null || true
fi
kill "$hold_input_writer"
wait "$holder" 2>/dev/null || true
lookup_answers || fail "tovrand-lookup.exe --version does not answer after the refused setups and uninstall"
lookup_answers || fail "tovrand-lookup.exe --version does not answer after the failed setups"

# A setup with /D= moves the installed copy into that folder; the next setup without /D= keeps it
# there; one with /D= of the default folder moves it back. Each leaves one whole copy, its entry
# naming its folder, and no other.
# The folder above it is the user's own. (No blank in it: wine would quote the argument, and
# /D= takes the rest of the command line as it stands; no Chinese either, which reg.exe prints as
# question marks into a pipe.)
chosen_folder='C:\Chosen\Veskaro'
mkdir "$WINEPREFIX/drive_c/Chosen"
chosen=$(unix_path "$chosen_folder")
installed_location() {
  run_wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Veskaro' /v InstallLocation |
    tr -d '\r' | sed -n 's/^ *InstallLocation *REG_SZ *//p'
}
for move in "/D=$chosen_folder" "" "/D=$install_folder"; do
  status=0
  run_wine "$setup_file" /S ${move:+"$move"} || status=$?
  [ "$status" -eq 0 ] || fail "setup.exe /S $move ended with $status"
  if [ "$move" = "/D=$install_folder" ]; then
    expected_location=$install_folder here_now=$installed gone=$chosen
  else
    expected_location=$chosen_folder here_now=$chosen gone=$installed
  fi
  [ "$(installed_location)" = "$expected_location" ] || fail "after setup.exe /S $move the entry names $(installed_location)"
  [ -f "$here_now/tovrand.exe" ] && [ -f "$here_now/Uninstall.exe" ] && [ ! -e "$gone" ] ||
    fail "setup.exe /S $move did not leave one copy in $expected_location"
done
check_installed "moved back"
rmdir "$WINEPREFIX/drive_c/Chosen" || fail "the setups left files in C:\Chosen"

# The quiet uninstall ends when it is done: the shortcut, the entry and the files are gone but
# Uninstall.exe, which a copy of it in the temporary folder deletes, with the folder, once it has
# ended.
quiet_uninstall || fail "the quiet uninstall ended with $?"
[ "$(cd "$installed" 2>/dev/null && find . -mindepth 1)" = "./Uninstall.exe" ] || fail "the quiet uninstall left
$(cd "$installed" && find . -mindepth 1)"
uninstall_keys | grep -q "^HKEY.*\\\\Veskaro$" && fail "the quiet uninstall left the uninstall entry"
[ -e "$shortcut" ] && fail "the quiet uninstall left the Start-menu shortcut"
wait_until '[ ! -e "$installed" ]' || fail "the quiet uninstall left the folder"
# That copy asks Windows to delete it at the next start (wineboot -r).
"$wine_program" wineboot -r </dev/null >/dev/null 2>&1
wineserver -k && wineserver -w
diff -u <(echo "$files_before") <(prefix_files) || fail "the prefix's files differ after the uninstall"
diff -u <(echo "$keys_before") <(uninstall_keys) || fail "the uninstall keys differ after the uninstall"

menu_files=$(find "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" -type f 2>/dev/null || true)
[ -z "$menu_files" ] || fail "wine wrote menu entries: $menu_files"

[ "$failures" -eq 0 ] || exit 1
echo "package_test: the zip and the installer work as a user gets them"
