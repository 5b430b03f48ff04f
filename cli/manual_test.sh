#!/bin/sh
# Checks that --version, the manual page and the examples of --help agree with the tool:
# --version names the version, the region table's edition and the history's lists, every line of --help is in the
# manual page, and every example of --help runs.
# Usage: manual_test.sh TOOL MANUAL_PAGE VERSION
set -eu
tool=$1
manual=$2
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

"$tool" --version >"$work/version" || fail "--version exits with $?"
[ "$(head -n 1 "$work/version")" = "tovrand-lookup (Veskaro) $version" ] ||
  fail "--version starts with: $(head -n 1 "$work/version")"
grep -q '1998' "$work/version" || fail "--version does not name the table's edition"
grep -q 'to 2026-04' "$work/version" || fail "--version does not name the history's newest list"
"$tool" --help >"$work/help" || fail "--help exits with $?"
grep -q '^ *-V, --version ' "$work/help" || fail "--help does not list --version"

# The page as a reader sees it, and the help, as one line of words each: case, colons and the
# usage words aside, every line of the help must be in the page.
words() { tr '\n' ' ' | tr -d ':' | tr -s ' ' | tr '[:upper:]' '[:lower:]'; }
LC_ALL=C.UTF-8 MANWIDTH=1000 man --no-hyphenation --no-justification -l "$manual" 2>/dev/null |
  words >"$work/page"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES "SEE ALSO"; do
  grep -q "^\.SH \"\{0,1\}$section\"\{0,1\}\$" "$manual" || fail "the manual page has no $section"
done
grep -q "^\.TH .*\"Veskaro $version\"" "$manual" || fail "the manual page is not of version $version"
grep -v '^ *$' "$work/help" | sed -e 's/^Usage: *//' -e 's/^ *or: *//' | while IFS= read -r line; do
  needle=$(printf '%s\n' "$line" | words | sed 's/^ //; s/ $//')
  grep -qF -- "$needle" "$work/page" || fail "the manual page lacks this line of --help: $line"
done
for line in 2 3; do
  grep -qF "$(sed -n ${line}p "$work/version" | words | sed 's/ $//')" "$work/page" ||
    fail "the manual page lacks line $line of --version"
done
# help2man joins the indented lines of a block into one paragraph: a line that ends with no stop
# and a next line that starts a sentence would run two sentences together in the page.
runon=$(awk 'prev ~ /^  / && prev !~ /^ *[$>] / && prev !~ /[.:;,)]$/ && /^  +[A-Z][a-z]/ { print prev " / " $0 }
             { prev = $0 }' "$work/help")
[ -z "$runon" ] || fail "these lines of --help run together in the manual page: $runon"

# The examples run as shown, on a small file, with the tool on PATH.
printf '%s\n' 11010119900307803X 110101000101120 12345 >"$work/numbers.txt"
PATH=$(cd "$(dirname "$tool")" && pwd):$PATH
export PATH
# An example is a line "$ command" and the lines "> more" that continue it, as the shell prompts
# for them; here they are one line, as bash joins them (a backslash at a line's end goes).
examples=$(awk '/^ *\$ / { if (example != "") print example; example = substr($0, index($0, "$ ") + 2) }
                /^ *> / && example != "" { sub(/\\$/, "", example)
                                           example = example " " substr($0, index($0, "> ") + 2) }
                END { if (example != "") print example }' "$work/help")
[ -n "$examples" ] || fail "--help shows no examples"
printf '%s\n' "$examples" | while IFS= read -r example; do
  for needed in $(printf '%s\n' "$example" | grep -o -e 'jq' -e '^parallel' | sort -u); do
    command -v "$needed" >/dev/null || fail "$needed (scripts/install-deps installs it) is missing for: $example"
  done
  (cd "$work" && rm -f records.tsv && bash -o pipefail -c "$example" >stdout 2>stderr) ||
    { cat "$work/stderr"; fail "this example fails: $example"; }
  [ -s "$work/stdout" ] || [ -s "$work/records.tsv" ] || fail "this example prints nothing: $example"
  if [ -f "$work/records.tsv" ]; then
    "$tool" --batch "$work/numbers.txt" | cmp -s - "$work/records.tsv" ||
      fail "the run in parts differs from a plain one: $example"
  fi
done

# The run in parts once more with parts of a line or two, on lines that begin with a byte-order
# mark, as "cat a.csv b.csv" makes when b.csv was saved with one: the parts still join to one run.
printf '\357\273\277%s\n' 11010119900307803X 110101000101120 12345 >"$work/numbers.txt"
printf '%s\n' 1 22 333 >>"$work/numbers.txt"
example=$(printf '%s\n' "$examples" | grep -e '--pipepart' | sed 's/--block 50M/--block 20/')
[ -n "$example" ] || fail "--help shows no run in parts"
(cd "$work" && rm -f records.tsv && bash -o pipefail -c "$example" >stdout 2>stderr) ||
  { cat "$work/stderr"; fail "this example fails: $example"; }
"$tool" --batch "$work/numbers.txt" | cmp -s - "$work/records.tsv" ||
  fail "the run in small parts differs from a plain one: $example"
