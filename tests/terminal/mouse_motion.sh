#!/usr/bin/env bash
# Plain pointer moves in a real terminal (SGR move reports, no button
# held) never act as keys: in Insert mode and over another window they
# change nothing; with 'mousefocus' the window under the pointer becomes
# the current one.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubmotion
printf 'one\ntwo\n' > "$scratch/in"

move() {   # a move report at a 0-based column and row
  tmux -L "$sock" send-keys -H $(printf '\033[<35;%d;%dM' $(($1 + 1)) $(($2 + 1)) | od -An -tx1)
}
start_in_terminal -N -u NONE --cmd "'set go-=T'" -c split in
wait_for_text '^in *$' || fail "no split window"
tmux -L "$sock" send-keys i
wait_for_text '^-- INSERT --' || fail "no Insert mode"
move 2 0
move 5 15
move 1 16
sleep 0.5
tmux -L "$sock" send-keys Escape ':echo winnr() getline(1)' Enter
wait_for_text '^1 one *$' || fail "moves without 'mousefocus' changed the window or the text"
tmux -L "$sock" send-keys ':set mousefocus' Enter
move 3 15
sleep 0.5
tmux -L "$sock" send-keys ':echo winnr()' Enter
wait_for_text '^2 *$' || fail "with 'mousefocus' the window under the pointer did not become current"
tmux -L "$sock" send-keys ':qa!' Enter
echo ok
