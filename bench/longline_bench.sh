#!/usr/bin/env bash
# Typing on one long line: 20,000 characters typed at the end of a line of
# 100 characters and of one of 1,000,000, beside the same characters typed
# as lines of 60 into an empty buffer; then 3,000 characters typed at the
# end and 300 at the start of a line of 50 MB. Headless back end, each key
# followed by the screen update as when typing; processor time (user and
# system), best of three. For the short lines: each run net of the same
# run typing one character, so that starting and loading are not counted.
# For the 50 MB line those (and the first typed key, which copies the line
# for undo and for typing) take seconds that swing by a second from run to
# run on a busy machine, more than the keys themselves: there the editor
# reads its own processor time (/proc/self/stat, in clock ticks) after the
# first key and after the last, through CTRL-R = in Insert mode, which
# leaves the insert as it is. The last row types with a swap file, which
# takes the line every 'updatecount' (200) keys.
#
#   bench/longline_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
work=$(mktemp -d "${TMPDIR:-/tmp}/jublongline.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/dumps" "$work/home" "$work/tmp"
cd "$work"

# text N: N characters of words, no line break
text() {
  awk -v n="$1" 'BEGIN { w = "the quick brown fox jumps over the lazy dog "
    s = w; while (length(s) < n) s = s s; printf "%s\n", substr(s, 1, n) }'
}
text 100 > line100
text 1000000 > line1m
text 50000000 > line50m
: > empty

# script START N EVERY: a headless script typing START, then N characters
# (a line break after every EVERY when EVERY > 0) in steps of 1,000 keys.
script() {
  awk -v start="$1" -v n="$2" -v every="$3" 'BEGIN {
    w = "the quick brown fox jumps over the lazy dog "
    printf "wait 100\nkeys %s\n", start
    s = ""
    for (i = 0; i < n; i++) {
      if (every > 0 && i % every == every - 1) s = s "<CR>"
      else s = s substr(w, i % length(w) + 1, 1)
      if ((i + 1) % 1000 == 0) { print "keys " s; s = "" }
    }
    if (s != "") print "keys " s
    print "keys <Esc>"
    print "dump screen"
  }'
}
# cpu SCRIPT FILE: processor seconds of one run
cpu() {
  /usr/bin/time -o "$work/t" -f "%U %S" env HOME="$work/home" TMPDIR="$work/tmp" JUB_BACKEND=headless \
    JUB_SCRIPT="$1" JUB_DUMP_DIR="$work/dumps" "$jub" -n "$2" > /dev/null 2>&1 || true
  tail -1 "$work/t" | awk '{ printf "%.2f", $1 + $2 }'
}
# best RUNS SCRIPT FILE: the least processor time of RUNS runs
best() {
  local b= t
  for _ in $(seq "$1"); do
    t=$(cpu "$2" "$3")
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
  done
  echo "$b"
}
# row LABEL RUNS START FILE N EVERY: a table row, net processor time per key
row() {
  local label=$1 runs=$2 start=$3 file=$4 n=$5 every=$6
  script "$start" 1 0 > base.script
  script "$start" "$((n + 1))" "$every" > keys.script
  local t0 t1
  t0=$(best "$runs" base.script "$file")
  t1=$(best "$runs" keys.script "$file")
  printf '%-40s %8s %10s %14s\n' "$label" "$t0" "$t1" \
    "$(echo "($t1 - $t0) * 1000000 / $n" | bc)"
}
printf '%-40s %8s %10s %14s\n' run "1 key s" "N keys s" "us per key"
row "20,000 typed as lines of 60" 3 i empty 20000 60
row "20,000 at the end of a line of 100" 3 A line100 20000 0
row "20,000 at the end of a line of 1,000,000" 3 A line1m 20000 0

# clocked START N: a headless script that types START, one character, then
# N more, with the editor's processor time read after the first character
# and after the last; the ticks between go to the file "ticks".
cat > ticks.jub <<'EOF2'
function! BenchTicks(last)
  let f = split(readfile('/proc/self/stat')[0])
  if a:last
    let g:t1 = str2nr(f[13]) + str2nr(f[14])
  else
    let g:t0 = str2nr(f[13]) + str2nr(f[14])
  endif
  return ''
endfunction
EOF2
clocked() {
  awk -v start="$1" -v n="$2" 'BEGIN {
    w = "the quick brown fox jumps over the lazy dog "
    printf "wait 100\nkeys :source ticks.jub<CR>\nkeys %sx<C-R>=BenchTicks(0)<CR>\n", start
    s = ""
    for (i = 0; i < n; i++) {
      s = s substr(w, i % length(w) + 1, 1)
      if ((i + 1) % 1000 == 0) { print "keys " s; s = "" }
    }
    if (s != "") print "keys " s
    print "keys <C-R>=BenchTicks(1)<CR><Esc>"
    print "keys :call writefile([string(g:t1 - g:t0)], \"ticks\")<CR>"
    print "keys :qa!<CR>"
  }'
}
# row_clocked LABEL START FILE N [SWAP]: a table row from the editor's own
# clock, best of three; with SWAP the editor keeps a swap file
row_clocked() {
  local label=$1 start=$2 file=$3 n=$4 noswap=-n hz b= t
  [ -z "${5:-}" ] || noswap=
  hz=$(getconf CLK_TCK)
  clocked "$start" "$n" > clocked.script
  for _ in 1 2 3; do
    rm -f ticks
    env HOME="$work/home" TMPDIR="$work/tmp" JUB_BACKEND=headless JUB_SCRIPT=clocked.script \
      JUB_DUMP_DIR="$work/dumps" "$jub" $noswap "$file" > /dev/null 2>&1 || true
    t=$(cat ticks 2>/dev/null || echo)
    [ -n "$t" ] || { echo "$label: the run gave no time" >&2; continue; }
    if [ -z "$b" ] || [ "$t" -lt "$b" ]; then b=$t; fi
  done
  [ -n "$b" ] || return 0
  printf '%-40s %8s %10s %14s\n' "$label" - "$(printf '%.2f' "$(echo "$b / $hz" | bc -l)")" \
    "$(echo "$b * 1000000 / $hz / $n" | bc)"
}
row_clocked "3,000 at the end of a line of 50 MB" A line50m 3000
row_clocked "300 at the start of a line of 50 MB" i line50m 300
row_clocked "1,000 at its start, with a swap file" i line50m 1000 swap
