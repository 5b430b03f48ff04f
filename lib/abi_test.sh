#!/bin/sh
# Compares the interface of a built library with that of the last release, which abidw wrote into
# the tree: fails on any change that a program built against that release could notice, but for
# functions added and members added at the end of the structs that begin with their size
# (SUPPRESSIONS).
# Usage: abi_test.sh LIBRARY RELEASE_ABI SUPPRESSIONS
#        abi_test.sh --dump LIBRARY RELEASE_ABI       writes the interface of a release
#        abi_test.sh --breaks LIBRARY LATER_LIBRARY SUPPRESSIONS
#                    passes when LIBRARY would break a program built against LATER_LIBRARY,
#                    as one of fewer members must: the check above can fail
set -eu
dump() {
  abidw --drop-private-types --no-corpus-path --no-comp-dir-path --no-show-locs --no-elf-needed \
    --type-id-style hash --out-file "$2" "$1"
}
compare() {
  abidiff --no-added-syms --suppressions "$3" "$2" "$1"
}
case $1 in
  --dump)
    dump "$2" "$3"
    ;;
  --breaks)
    later=$(mktemp)
    trap 'rm -f "$later"' EXIT
    dump "$3" "$later"
    if compare "$2" "$later" "$4" >/dev/null; then
      echo "abi_test.sh: abidiff finds no break from $3 to $2, which lacks its members"
      exit 1
    fi
    ;;
  *)
    status=0
    compare "$1" "$2" "$3" || status=$?
    if [ "$status" -ne 0 ]; then
      echo "abi_test.sh: $1 differs from the interface of the last release, $2 (abidiff: $status)."
      echo "A program built against that release may break: keep the layout, add at the ends."
      exit 1
    fi
    ;;
esac
