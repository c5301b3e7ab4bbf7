#!/usr/bin/env bash
# An X10 mouse report cut short (ESC [ M and none, one or two of its three
# bytes) and then a bracketed paste: the paste's start is no coordinate of
# the report, so the paste stays text; none of the commands in it runs (no
# file written, no line deleted).
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubx10cut
keys() { tmux -L "$sock" send-keys "$@"; }
printf 'one\ntwo\n' > "$scratch/f.txt"
start_in_terminal -N -u NONE -i NONE --cmd "'set ff=unix'" f.txt
wait_for_text '^two' || fail "the editor did not start"
n=0
for cut in '' ' ' ' !'; do
  n=$((n + 1))
  # the report's start, then the paste, in one write
  printf '\033[M%s\033[200~\033:call writefile([1], "PW%s")\rdd\033[201~' "$cut" "$n" > "$scratch/bytes"
  tmux -L "$sock" load-buffer -b p "$scratch/bytes"
  tmux -L "$sock" paste-buffer -r -b p
  wait_for_text 'dd' || fail "cut after '$cut': the paste did not reach the buffer"
  keys Escape
  wait_until '! grep -q INSERT "$scratch/cap"' || fail "cut after '$cut': Insert mode was not left"
  [ ! -e "$scratch/PW$n" ] || fail "cut after '$cut': the pasted command ran"
  keys u
done
keys ':w' Enter
wait_until '[ "$(cat "$scratch/f.txt" 2>/dev/null)" = "$(printf "one\ntwo")" ]' \
  || fail "the text changed: $(cat "$scratch/f.txt")"
ls "$scratch" | grep -q '^PW' && fail "a pasted command ran"
keys ':q' Enter
echo ok
