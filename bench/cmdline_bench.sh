#!/usr/bin/env bash
# Typing at the end of a long command line: a 100,000-byte register put on
# the ":" line with CTRL-R, then typed keys at its end, beside the same
# keys on short ":" lines.
#   - time per key: 100,000 typed keys on the headless back end, net of
#     the same run without them (best of three): on the long line all at
#     its end (it grows to 200,000 bytes), on short lines 1,000 a line (a
#     line of the screen's size stops the cursor at its last cell); the
#     last line is executed as ":let v = '...'" and the length and the end
#     of v are checked;
#   - the CTRL-R itself, of 100,000 and of 1,000,000 bytes: the run that
#     only puts the register, net of one that only yanks it;
#   - time per key: 100,000 and 1,000,000 letters typed on an empty ":"
#     line (processor time, best of three, net of the run without them): once the line
#     fills the screen the cursor waits in its last cell and the keys go
#     in there, in front of a tail that grows with each key; the length
#     of the line is checked (CTRL-\ e);
#   - time per key: 30,000 and 300,000 "<" and "x" typed on an empty ":"
#     line after ":cabbrev foo bar" (processor time, as above), and the
#     300,000 keys' time over ten times the 30,000 keys' (the goal: at
#     most 2, "<" as fast as "x"); the line is longer than the screen, so
#     each key draws the screenful of its rows that holds the cursor;
#   - bytes per key: 1,000 typed keys in a real terminal (tmux, 80x24,
#     terminal back end), counting the bytes the editor sends.
#
#   bench/cmdline_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
work=$(mktemp -d "${TMPDIR:-/tmp}/jubcmdline.XXXXXX")
sock="jubcmdlinebench$$"
trap 'tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/dumps" "$work/home" "$work/tmp"
cd "$work"
head -c 100000 /dev/zero | tr '\0' x > long
head -c 1000000 /dev/zero | tr '\0' x > long1m
echo > short
# typed N: N typed letters, the alphabet over and over
typed() { awk -v n="$1" 'BEGIN { for (i = 0; i < n; i++) printf "%c", 97 + i % 26 }'; }
keys=$(typed 1000)

# script FILE LINES KEYS: yank the line into register a, then LINES times
# start ":let v = '", put the register (empty for the short line) with
# CTRL-R and type 100 / LINES times KEYS; <Esc> leaves all but the last
# line, which is ended and executed, and strlen(v) and the last 26 bytes
# of v are written.
script() {
  local i j
  {
    printf 'wait 100\nkeys "ay$\n'
    for i in $(seq "$2"); do
      printf 'keys :let v = '"'"'<C-R>a\n'
      if [ -n "$3" ]; then
        for j in $(seq $((100 / $2))); do printf 'keys %s\n' "$3"; done
      fi
      [ "$i" = "$2" ] || printf 'keys <Esc>\n'
    done
    printf 'keys '"'"'<CR>\n'
    printf 'keys :call writefile([strlen(v), v[-26:]], "res")<CR>:q!<CR>\n'
  } > "$1"
}
script long0 1 ''
printf 'wait 100\nkeys "ay$:q!<CR>\n' > yank
script longN 1 "$keys"
script short0 100 ''
script shortN 100 "$keys"
run() { env HOME="$work/home" TMPDIR="$work/tmp" JUB_BACKEND=headless JUB_SCRIPT="$work/$1" \
  JUB_DUMP_DIR="$work/dumps" "$jub" -u NONE -N -n "$2"; }
check() {
  rm -f res
  run "$1" "$2" > /dev/null 2>&1 || true
  local want="$3
${keys: -26}"
  [ "$(cat res 2>/dev/null)" = "$want" ] || echo "$1: the line did not end with the keys as typed" >&2
}
check longN long 200000
check shortN short 1000
per_key() { echo "($(best_of_three run "$1" "$3") - $(best_of_three run "$2" "$3")) * 1000000 / 100000" | bc -l; }
tl=$(per_key longN long0 long)
ts=$(per_key shortN short0 short)
# typed_script FILE N: N letters typed on an empty ":" line, its length
# written with CTRL-\ e, the line left.
typed_script() {
  { printf 'wait 100\nkeys :'; typed "$2"
    printf '<C-\\>ewritefile([strlen(getcmdline())], "res") ? "" : ""<CR><Esc>:q!<CR>\n'; } > "$1"
}
typed_script typed0 0
typed_script typed100k 100000
typed_script typed1m 1000000
check_typed() {
  rm -f res
  run "$1" short > /dev/null 2>&1 || true
  [ "$(cat res 2>/dev/null)" = "$2" ] || echo "$1: the line is not $2 bytes long" >&2
}
check_typed typed100k 100000
check_typed typed1m 1000000
cpu_run() { best_cpu_of_three env HOME="$work/home" TMPDIR="$work/tmp" JUB_BACKEND=headless JUB_SCRIPT="$work/$1" \
  JUB_DUMP_DIR="$work/dumps" "$jub" -u NONE -N -n short; }
per_typed_key() { echo "($(cpu_run "$1") - $(cpu_run typed0)) * 1000000 / $2" | bc -l; }
tt100k=$(per_typed_key typed100k 100000)
tt1m=$(per_typed_key typed1m 1000000)
# abbr_script FILE N KEY: ":cabbrev foo bar", then N times KEY typed on an
# empty ":" line, its length written with CTRL-\ e. A non-keyword key ("<")
# asks whether the word before it is an abbreviation, a keyword key ("x")
# does not: the two must cost the same whatever the line's length.
abbr_script() {
  { printf 'wait 100\nkeys :cabbrev foo bar<CR>:'
    awk -v n="$2" -v k="$3" 'BEGIN { for (i = 0; i < n; i++) printf "%s", k }'
    printf '<C-\\>ewritefile([strlen(getcmdline())], "res") ? "" : ""<CR><Esc>:q!<CR>\n'; } > "$1"
}
abbr_script abbr0 0 x
abbr_script abbr_lt 30000 '<lt>'
abbr_script abbr_x 30000 x
abbr_script abbr_lt300k 300000 '<lt>'
abbr_script abbr_x300k 300000 x
check_typed abbr_lt 30000
check_typed abbr_x 30000
check_typed abbr_lt300k 300000
check_typed abbr_x300k 300000
a0=$(cpu_run abbr0)
# net FILE: processor seconds of the run of FILE net of the run without keys
net() { echo "$(cpu_run "$1") - $a0" | bc -l; }
nlt=$(net abbr_lt)
nx=$(net abbr_x)
nlt300k=$(net abbr_lt300k)
nx300k=$(net abbr_x300k)
tlt=$(echo "$nlt * 1000000 / 30000" | bc -l)
tx=$(echo "$nx * 1000000 / 30000" | bc -l)
tlt300k=$(echo "$nlt300k * 1000000 / 300000" | bc -l)
tx300k=$(echo "$nx300k * 1000000 / 300000" | bc -l)
# the goal: 300,000 keys within twice ten times 30,000
rlt=$(echo "$nlt300k / ($nlt * 10)" | bc -l)
rx=$(echo "$nx300k / ($nx * 10)" | bc -l)
put_time() { echo "$(best_of_three run long0 "$1") - $(best_of_three run yank "$1")" | bc -l; }
tr=$(put_time long)
tr1m=$(put_time long1m)

if ! command -v tmux > /dev/null; then
  printf 'time per key (us): short %.1f, 100,000 bytes %.1f\n' "$ts" "$tl"
  printf 'CTRL-R of 100,000 bytes: %.2f s, of 1,000,000 bytes: %.2f s\n' "$tr" "$tr1m"
  printf 'typed on an empty line, time per key (us): 100,000 keys %.1f, 1,000,000 keys %.1f\n' "$tt100k" "$tt1m"
  printf 'with an abbreviation, 30,000 typed, time per key (us): "<" %.1f, "x" %.1f\n' "$tlt" "$tx"
  printf 'with an abbreviation, 300,000 typed, time per key (us): "<" %.1f, "x" %.1f\n' "$tlt300k" "$tx300k"
  printf '300,000 keys / (30,000 keys x 10): "<" %.2f, "x" %.2f\n' "$rlt" "$rx"
  echo "no tmux: terminal bytes not measured"
  exit 0
fi
# terminal_bytes FILE: bytes sent for 1,000 keys typed after ":" CTRL-R a
terminal_bytes() {
  tmux -L "$sock" new-session -d -x 80 -y 24 \
    "cd '$work' && exec env HOME='$work/home' TMPDIR='$work/tmp' TERM=xterm-256color JUB_BACKEND=terminal '$jub' -u NONE -N -n '$1'"
  sleep 1
  tmux -L "$sock" send-keys '"ay$:' C-r a
  sleep 2
  type_counting_bytes "$sock" "$work/out" "$keys"
  tmux -L "$sock" kill-server 2>/dev/null || true
  wc -c < "$work/out"
}
bl=$(terminal_bytes long)
bs=$(terminal_bytes short)
printf '%-28s %14s %16s\n' "command line" "time per key" "bytes per key"
printf '%-28s %11.1f us %16.1f\n' "short" "$ts" "$(echo "$bs / 1000" | bc -l)"
printf '%-28s %11.1f us %16.1f\n' "100,000 bytes (CTRL-R)" "$tl" "$(echo "$bl / 1000" | bc -l)"
printf '%-28s %11.1f us\n' "100,000 typed, empty line" "$tt100k"
printf '%-28s %11.1f us\n' "1,000,000 typed, empty line" "$tt1m"
printf '%-28s %11.1f us\n' '30,000 "<", abbreviation' "$tlt"
printf '%-28s %11.1f us\n' '30,000 "x", abbreviation' "$tx"
printf '%-28s %11.1f us\n' '300,000 "<", abbreviation' "$tlt300k"
printf '%-28s %11.1f us\n' '300,000 "x", abbreviation' "$tx300k"
printf '300,000 keys / (30,000 keys x 10): "<" %.2f, "x" %.2f\n' "$rlt" "$rx"
printf 'CTRL-R (each byte read as typed) of 100,000 bytes: %.2f s, of 1,000,000 bytes: %.2f s\n' "$tr" "$tr1m"
