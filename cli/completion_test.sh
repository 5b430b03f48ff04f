#!/usr/bin/env bash
# Checks the bash completion of tovrand-lookup: options where an option may stand, file names
# after --batch, nothing for the TEXTs of a lookup and the CODEs of --history, the sexes after
# --sex and nothing for the other values of --generate.
# Usage: completion_test.sh TOOL COMPLETION_SCRIPT
set -u
tool=$1
source "$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
touch "$work/numbers-a.txt" "$work/numbers-b.txt"
cd "$work" || exit 1

# Completes the words after the tool's name, the last one being completed; prints the offers.
offers() {
  COMP_WORDS=("$tool" "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _tovrand_lookup "$tool" "${!#}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}

# The long names in the Options section of --help, and "--": every offer for a lone "--".
every_option=$({ echo --; "$tool" --help | awk '/^Options:$/ { listing = 1; next } /^$/ { listing = 0 }
  listing && /^  -/ { for (i = 1; i <= NF; i++) if ($i ~ /^--/) { sub(/,$/, "", $i); print $i; next } }'
} | sort | tr '\n' ' ')
case $every_option in
  *" --batch "*" --part "*) ;;
  *) echo "--help lists no --batch and --part among its options: $every_option"; exit 1 ;;
esac

failed=0
# words typed | the offers, sorted, each followed by a blank
cases=(
  "--|$every_option"
  "--v|--version "
  "--batch --part |"
  "--batch --part 2 --js|--json "
  "--batch --part 2 numbers-|numbers-a.txt numbers-b.txt "
  "--batch --j|--jobs --json "
  "--batch numbers-|numbers-a.txt numbers-b.txt "
  "--batch --json numbers-a.txt numbers-|numbers-a.txt numbers-b.txt "
  "--batch -- numbers-b|numbers-b.txt "
  "--batch numbers-a.txt --|"
  "numbers-|"
  "11010119900307803X --|"
  "-- --|"
  "--history 1101|"
  "--history 110101 --|"
  "--generate |"
  "--generate 5 --region |"
  "--generate 5 --born |"
  "--generate 5 --seed |"
  "--generate 5 --sex |female male "
  "--generate 5 --sex f|female "
  "--generate 5 --born 1990-01-01.. --se|--seed --sex "
  "--generate 5 --region 11 numbers-|"
)
for case in "${cases[@]}"; do
  read -r -a words <<<"${case%%|*}"
  [[ ${case%%|*} == *" " ]] && words+=("")
  expected=${case#*|}
  actual=$(offers "${words[@]}")
  [[ $actual == " " ]] && actual=""
  if [[ $actual != "$expected" ]]; then
    echo "tovrand-lookup ${case%%|*}<TAB>: offered '$actual', expected '$expected'"
    failed=1
  fi
done
exit $failed
