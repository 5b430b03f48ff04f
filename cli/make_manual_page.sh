#!/bin/sh
# Makes the manual page of tovrand-lookup from its --help and --version with help2man, and
# gives the exit status and the region table their own sections.
# Usage: make_manual_page.sh TOOL INCLUDE_FILE RELEASE_DATE OUTPUT
set -eu
tool=$1
include=$2
release_date=$3
output=$4
# The page is dated by the release, not by the day of the build.
SOURCE_DATE_EPOCH=$(date -u -d "$release_date" +%s) help2man --no-info --section=1 \
  --name="look up the region of PRC identity-card numbers and check them" \
  --include="$include" --output="$output.tmp" "$tool"
# help2man leaves the exit status (a paragraph or a sub-section of --help) among the options,
# the lines of --version on the region table and history at the end of the examples, and the
# continued line of an example ("> ", as the shell prompts for it) a paragraph apart.
sed -e 's/^\.SS "Exit status:"$/.SH "EXIT STATUS"/' \
    -e '/^\.IP$/{N;s/^\.IP\n\(\\f(CW> \)/.br\n\1/;}' \
    -e 's/^Exit status: */.SH "EXIT STATUS"\n/' \
    -e 's/^Region table: /.SH "REGION TABLES"\n&/' \
    -e 's/^Region history: /.PP\n&/' \
    "$output.tmp" >"$output"
rm -f "$output.tmp"
