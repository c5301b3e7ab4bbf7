#!/usr/bin/env bash
# Typing one long line against typing short ones: 20,000 characters typed
# into an empty buffer without a line break (a line growing to 20,000
# characters, wrapped over many rows, the window showing its end) beside
# the same keys as 333 lines of 60 (a line break after every 60th
# character), with the default settings and again with "syntax on" in a
# C file. Headless back end, each key followed by the screen update as
# when typing; processor time (user and system) net of the same run typing
# one character, best of three; the ratio of the two is printed. Then the
# same keys in a real terminal (tmux, terminal back end), all of them sent
# in one write, timed by the editor's processor time from before the write
# to the file written after the last key.
#
#   bench/oneline_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
work=$(mktemp -d "${TMPDIR:-/tmp}/juboneline.XXXXXX")
sock="juboneline$$"
trap 'tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/dumps" "$work/home" "$work/tmp"
cd "$work"

# keys N EVERY [STEP]: N typed characters of words, a line break (<CR>)
# in place of every EVERY-th when EVERY > 0, in the headless script's key
# names; with STEP, a line "keys ..." for every STEP of them
keys() {
  awk -v n="$1" -v every="$2" -v step="${3:-0}" 'BEGIN {
    w = "the quick brown fox jumps over the lazy dog "
    s = ""
    for (i = 0; i < n; i++) {
      if (every > 0 && i % every == every - 1) s = s "<CR>"
      else s = s substr(w, i % length(w) + 1, 1)
      if (step > 0 && (i + 1) % step == 0) { print "keys " s; s = "" }
    }
    if (step > 0 && s != "") print "keys " s
    if (step == 0) printf "%s", s
  }'
}
# script FIRST N EVERY: a headless script running FIRST (an Ex command, or
# nothing), then typing i and N keys in steps of 1,000
script() {
  printf 'wait 100\n'
  [ -z "$1" ] || printf 'keys :%s<CR>\n' "$1"
  printf 'keys i\n'
  keys "$2" "$3" 1000
  printf 'keys <Esc>\ndump screen\n'
}
# best SCRIPT FILE: the least processor time of three runs
best() {
  local b= t
  for _ in 1 2 3; do
    /usr/bin/time -o "$work/t" -f "%U %S" env HOME="$work/home" TMPDIR="$work/tmp" JUB_BACKEND=headless \
      JUB_SCRIPT="$1" JUB_DUMP_DIR="$work/dumps" "$jub" -n "$2" > /dev/null 2>&1 || true
    t=$(tail -1 "$work/t" | awk '{ printf "%.2f", $1 + $2 }')
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
  done
  echo "$b"
}
n=20000
# ratio A B: A / B to two places (B at least 0.01)
ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / (b > 0.01 ? b : 0.01) }'
}
# pair LABEL FIRST FILE: the two runs side by side, net of one key, and
# their ratio
pair() {
  local label=$1 first=$2 file=$3 t0 t1 t2 a b
  script "$first" 1 0 > one.script
  script "$first" "$n" 0 > long.script
  script "$first" "$n" 60 > short.script
  t0=$(best one.script "$file")
  t1=$(best long.script "$file")
  t2=$(best short.script "$file")
  a=$(echo "$t1 - $t0" | bc -l)
  b=$(echo "$t2 - $t0" | bc -l)
  printf '%-30s %8s %10s %10s %8s\n' "$label" "$t0" "$t1" "$t2" "$(ratio "$a" "$b")"
}
printf '%-30s %8s %10s %10s %8s\n' run "1 key s" "one line s" "333 lines" ratio
pair "defaults, no file" "" ""
pair "syntax on, a C file" "syntax on" typed.c

command -v tmux > /dev/null || { echo "no tmux: the terminal not measured"; exit 0; }
# ticks: the processor time of the editor in the tmux pane, in clock ticks
ticks() {
  local pid
  pid=$(tmux -L "$sock" list-panes -F '#{pane_pid}' | head -1)
  awk '{ print $14 + $15 }' "/proc/$pid/stat"
}
# terminal EVERY: the editor's processor seconds for the keys sent at once
terminal() {
  local t0 t1 i
  keys "$n" "$1" | sed 's/<CR>/\r/g' > typed.txt
  rm -f out.txt
  tmux -L "$sock" new-session -d -x 80 -y 24 \
    "cd '$work' && exec env HOME='$work/home' TMPDIR='$work/tmp' TERM=xterm-256color JUB_BACKEND=terminal '$jub' -n"
  for ((i = 0; i < 100; i++)); do
    tmux -L "$sock" capture-pane -p | grep -q . && break
    sleep 0.1
  done
  tmux -L "$sock" send-keys i
  sleep 0.5
  t0=$(ticks)
  tmux -L "$sock" load-buffer -b typed typed.txt 2> /dev/null
  tmux -L "$sock" paste-buffer -b typed -d 2> /dev/null
  tmux -L "$sock" send-keys Escape ':w out.txt' Enter 2> /dev/null
  for ((i = 0; i < 1200; i++)); do
    [ -s out.txt ] && break
    sleep 0.1
  done
  t1=$(ticks)
  tmux -L "$sock" kill-server 2> /dev/null || true
  awk -v t="$((t1 - t0))" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f", t / hz }'
}
# the best of three in the terminal
terminal_best() {
  local b= t
  for _ in 1 2 3; do
    t=$(terminal "$1")
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
  done
  echo "$b"
}
a=$(terminal_best 0)
b=$(terminal_best 60)
printf '%-30s %8s %10s %10s %8s\n' "terminal, keys in one write" - "$a" "$b" "$(ratio "$a" "$b")"
