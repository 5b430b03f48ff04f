#!/bin/sh
# Checks the export macro of veskaro.h as a Windows DLL and its programs use it, with MinGW: built
# with VESKARO_BUILDING the library exports its functions, a program imports them from the DLL,
# and with VESKARO_STATIC it links them as plain functions.
# Usage: windows_export_test.sh MINGW_GCC HEADER_DIR
set -eu
cc=$1
headers=$2
prefix=${cc%gcc*}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

printf '#include "veskaro.h"\nconst char* veskaro_version(void) { return "1"; }\n' >"$work/library.c"
printf '#include "veskaro.h"\nint main(void) { return veskaro_version()[0] != 0; }\n' >"$work/program.c"
"$cc" -Wall -Wextra -Werror -I"$headers" -DVESKARO_BUILDING -c "$work/library.c" -o "$work/library.o"
grep -aq 'export:"veskaro_version"' "$work/library.o" ||
  fail "built with VESKARO_BUILDING, the library exports no veskaro_version"
"$cc" -Wall -Wextra -Werror -I"$headers" -c "$work/program.c" -o "$work/program.o"
"${prefix}nm" "$work/program.o" | grep -q ' U __imp_veskaro_version$' ||
  fail "a program does not import veskaro_version from the DLL"
"$cc" -Wall -Wextra -Werror -I"$headers" -DVESKARO_STATIC -c "$work/program.c" -o "$work/static.o"
"${prefix}nm" "$work/static.o" | grep -q ' U veskaro_version$' ||
  fail "with VESKARO_STATIC, a program does not call veskaro_version itself"
