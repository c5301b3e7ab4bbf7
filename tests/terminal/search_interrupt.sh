#!/usr/bin/env bash
# A search that backtracks without end is stopped by CTRL-C: the editor says
# "Interrupted" and the next search works.
set -u
jub=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubsearchint
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }
screen_text() { tmux -L "$sock" capture-pane -p; }
wait_for() {
  for _ in $(seq 300); do screen_text | grep -q "$1" && return 0; sleep 0.1; done
  return 1
}

mkdir -p "$scratch/home"
printf '%s\nend here\n' "$(printf 'a%.0s' $(seq 40))" > "$scratch/f.txt"
tmux -L "$sock" new-session -d -x 80 -y 24 \
  "cd '$scratch'; HOME='$scratch/home' ASAN_OPTIONS=detect_leaks=0 '$jub' --cmd 'set go+=M' f.txt; sleep 30"
wait_for '"f.txt"' || { echo "FAIL: the editor did not start"; screen_text; exit 1; }
# (a|aa)* and a back reference on forty "a" followed by no "b" or "c"
# tries every split of them (the back reference leaves it to the engine).
tmux -L "$sock" send-keys '/\v(a|aa)*\1[bc]' Enter
sleep 1
check "the search is still running" '! screen_text | grep -q "Pattern not found"'
tmux -L "$sock" send-keys C-c
check "CTRL-C stops it with Interrupted" 'wait_for "^Interrupted"'
tmux -L "$sock" send-keys '/here' Enter
check "the next search finds its match" 'wait_for "^/here"'
tmux -L "$sock" send-keys ':q' Enter
[ $fail = 0 ] || screen_text
exit $fail
