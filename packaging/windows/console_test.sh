#!/usr/bin/env bash
# tovrand-lookup.exe as a Windows user meets it, in the wine prefix that package_test.sh made:
#   usage: console_test.sh WINE FOLDER NATIVE_LOOKUP
# WINE is wine's loader, FOLDER the unpacked release's folder that holds tovrand-lookup.exe,
# NATIVE_LOOKUP the Linux tovrand-lookup. WINEPREFIX names the prefix, whose server runs.
# - redirected to files, standard output and error hold exactly the Linux tool's bytes, apart
#   and together (2>&1): UTF-8, every line ending in LF;
# - typed into cmd.exe in a console (wine's console on a tmux pane, read back from the screen)
#   at the code pages 936 and 437, the region names, the validity line and the messages that name
#   a Chinese FILE or option are readable, and a Chinese TEXT arrives whole;
# - the progress display shows on the console while a batch waits for input, and is gone when
#   the run ends.
set -euo pipefail
wine=$1 folder=$2 native_lookup=$3
work=$(mktemp -d)
tmux_socket=$work/tmux
cleanup() {
  tmux -S "$tmux_socket" kill-server 2>/dev/null || true
  exec 7>&- 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "console_test: FAIL: $*" >&2
  failures=$((failures + 1))
}
# Waits up to 60 s until the shell command $1 holds.
wait_until() {
  for _ in $(seq 600); do
    eval "$1" && return 0
    sleep 0.1
  done
  return 1
}

# Redirected: the Linux tool's bytes. Each case: the arguments.
redirected_cases=(
  "110101"
  "11010519491231002X 北京市东城"
  "--batch --no-header 不存在.txt"
  "--北京"
  "--history 12345"
  ""
)
# Runs the program $3... in FOLDER with the arguments $2, its output into $work/$1.out, its
# errors into .err, both streams into .all and its status into .status.
run_redirected() {
  local name=$1 arguments status=0
  read -ra arguments <<<"$2"
  shift 2
  (cd "$folder" && "$@" "${arguments[@]}" >"$work/$name.out" 2>"$work/$name.err" </dev/null) || status=$?
  echo "$status" >"$work/$name.status"
  (cd "$folder" && "$@" "${arguments[@]}" >"$work/$name.all" 2>&1 </dev/null) || true
}
# True when the Windows run of the case left what the Linux run left, in every stream.
same_as_linux() {
  local stream
  for stream in out err all status; do
    cmp -s "$work/linux.$stream" "$work/windows.$stream" || return 1
  done
}
for case in "${redirected_cases[@]}"; do
  run_redirected linux "$case" "$native_lookup"
  run_redirected windows "$case" "$wine" ./tovrand-lookup.exe
  # Under a loaded wine a start now and then ends with 1 and no output at all, before the program
  # runs (seen once in some twenty runs of this test): such a run is said and run once more; a
  # difference that comes again is the program's.
  if ! same_as_linux && [ ! -s "$work/windows.out" ] && [ ! -s "$work/windows.err" ]; then
    echo "console_test: note: tovrand-lookup $case: a run under wine left nothing, status $(cat "$work/windows.status"); running it again" >&2
    run_redirected windows "$case" "$wine" ./tovrand-lookup.exe
  fi
  for stream in out err all status; do
    cmp -s "$work/linux.$stream" "$work/windows.$stream" ||
      fail "tovrand-lookup $case: redirected $stream differs from the Linux tool's:
$(diff <(od -c "$work/linux.$stream") <(od -c "$work/windows.$stream") | head -n 20)"
  done
done

# The console: cmd.exe on a tmux pane, in a UTF-8 locale, which wine's console writes the text in.
screen() { tmux -S "$tmux_socket" capture-pane -p -J -S - -t "$1"; }
type_line() { tmux -S "$tmux_socket" send-keys -t "$1" -l "$2" && tmux -S "$tmux_socket" send-keys -t "$1" Enter; }
tmux -S "$tmux_socket" -u new-session -d -s cmd -x 200 -y 50 -c "$folder" "$wine cmd"
wait_until 'screen cmd | grep -q ">$"' || fail "cmd.exe shows no prompt"
for code_page in 936 437; do
  type_line cmd "chcp $code_page"
  type_line cmd "tovrand-lookup.exe 110101"
  type_line cmd "tovrand-lookup.exe 东城区"
  type_line cmd "tovrand-lookup.exe --batch 不存在.txt > NUL"
  type_line cmd "tovrand-lookup.exe --北京"
  type_line cmd "echo end of $code_page"
  if ! wait_until 'screen cmd | grep -qx "end of $code_page"'; then
    fail "cmd.exe at code page $code_page did not finish: $(screen cmd)"
    continue
  fi
  # What this round showed: the lines after its chcp's answer.
  shown=$(screen cmd | awk -v page="Active code page: $code_page" '$0 == page { n = NR } { line[NR] = $0 } END { for (i = n + 1; i <= NR; ++i) print line[i] }')
  for expected in '^110101 +北京市东城区$' '^有效性:无效$' '^tovrand-lookup: cannot open 不存在.txt: No such file or directory$' \
    "^tovrand-lookup: unknown option '--北京'$"; do
    grep -qE "$expected" <<<"$shown" || fail "at code page $code_page the console shows no line $expected:
$shown"
  done
  # Typed as a TEXT, 东城区 is found: had it arrived garbled, nothing would be.
  ! grep -qF '对不起,没有查到您要的信息.' <<<"$shown" || fail "at code page $code_page a Chinese TEXT was not found:
$shown"
done

# The progress display, on a console of its own, while the batch waits on a pipe we hold open.
mkfifo "$work/numbers"
exec 7<>"$work/numbers"
tmux -S "$tmux_socket" -u new-session -d -s batch -x 200 -y 50 -c "$folder" \
  "$wine tovrand-lookup.exe --batch --progress --no-header < '$work/numbers'; echo status \$?; sleep 600"
progress='^[0-9.]+ (B|KiB|MiB|GiB|TiB), [0-9.]+ ([kM] )?lines/s *$'
printf '11010519491231002X\n' >&7
wait_until 'screen batch | grep -qE "$progress"' || fail "no progress display on the console:
$(screen batch)"
exec 7>&-
wait_until 'screen batch | grep -qx "status 0"' || fail "the batch did not end with 0: $(screen batch)"
! screen batch | grep -qE "$progress" || fail "the progress display stays after the run: $(screen batch)"
screen batch | grep -qE '^11010519491231002X +true .*北京市朝阳区' || fail "the batch's record is not on the console:
$(screen batch)"

[ "$failures" -eq 0 ] || exit 1
echo "console_test: tovrand-lookup.exe shows its text in a console and writes the Linux bytes when redirected"
