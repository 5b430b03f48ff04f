#!/bin/sh
# Runs lupdate with the given arguments, as `update-translations` does, over a copy of the
# committed translation TS, and fails when the copy comes out different: an entry gained or lost.
# Usage: translation_test.sh TS LUPDATE ARGUMENTS...
set -eu
ts=$1
lupdate=$2
shift 2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cp "$ts" "$out/copy.ts"
"$lupdate" "$@" -ts "$out/copy.ts"
diff -u "$ts" "$out/copy.ts" || { echo "update-translations would change $(basename "$ts")"; exit 1; }
