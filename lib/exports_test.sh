#!/bin/sh
# Checks the built library against its interface: its soname is libveskaro.so.1, it exports
# exactly the functions that veskaro.h declares, each under the version node VESKARO_1, and the
# Debian symbols file lists exactly those.
# Usage: exports_test.sh LIBRARY HEADER SYMBOLS_FILE
set -eu
library=$1
header=$2
symbols=$3
fail() { echo "$*"; exit 1; }

soname=$(readelf -d "$library" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
[ "$soname" = libveskaro.so.1 ] || fail "soname: '$soname'"

declared=$(sed -n 's/^VESKARO_API .*[ *]\(veskaro_[a-z0-9_]*\)(.*/\1/p' "$header" | sort)
exported=$(nm -D --defined-only "$library" | awk '$2 == "T" { print $3 }')
listed=$(sed -n 's/^ \(veskaro_[a-z0-9_]*\)@VESKARO_1 .*/\1/p' "$symbols" | sort)
[ -n "$declared" ] || fail "no function declared in $header"
unversioned=$(printf '%s\n' "$exported" | grep -v '@@VESKARO_1$' || true)
[ -z "$unversioned" ] || fail "exported without the version VESKARO_1: $unversioned"
exported=$(printf '%s\n' "$exported" | sed 's/@@VESKARO_1$//' | sort)
[ "$exported" = "$declared" ] || fail "exported: $exported
declared in $header: $declared"
[ "$listed" = "$declared" ] || fail "$symbols lists: $listed"
nm -D --defined-only "$library" | awk '$2 != "T" && $2 != "A" { bad = 1; print "exported data: " $0 } END { exit bad }'
