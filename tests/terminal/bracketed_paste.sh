#!/usr/bin/env bash
# Text pasted into a real terminal (bracketed paste) goes in as it is:
# 'autoindent' adds no indent to its lines and an abbreviation does not
# expand in it, in Insert mode and from Normal mode (where it is inserted
# before the cursor, cancelling a command half typed); typed text
# afterwards is typed as before.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubpaste
printf 'end\n' > "$scratch/in"
start_in_terminal -N -u NONE in
wait_for_text '^end' || fail "the file is not shown"
tmux -L "$sock" send-keys ':set ai' Enter ':iab teh the' Enter
tmux -L "$sock" set-buffer -b p "$(printf '  if x\n  teh y\n')"
tmux -L "$sock" send-keys O
wait_for_text 'INSERT' || fail "no Insert mode"
tmux -L "$sock" paste-buffer -p -b p
wait_for_text '^  teh y' || fail "the pasted text was rearranged"
tmux -L "$sock" send-keys Enter 'teh ' Escape
wait_for_text '^  the' || fail "typing after the paste is not typed as before"
tmux -L "$sock" set-buffer -b q 'dd'
tmux -L "$sock" send-keys gg0
tmux -L "$sock" paste-buffer -p -b q
wait_for_text '^dd  if x' || fail "a paste in Normal mode was not inserted"
# a command half typed is cancelled: the paste neither gives it its
# argument nor runs as commands, and a count does not repeat it
tmux -L "$sock" set-buffer -b r 'ab'
tmux -L "$sock" send-keys 0 f
tmux -L "$sock" paste-buffer -p -b r
wait_for_text '^abdd  if x' || fail "a paste after f was not inserted"
tmux -L "$sock" set-buffer -b s 'c'
tmux -L "$sock" send-keys 0 3
tmux -L "$sock" paste-buffer -p -b s
wait_for_text '^cabdd  if x' || fail "a paste after a count was not inserted once"
tmux -L "$sock" send-keys ':wq' Enter
want=$(printf 'cabdd  if x\n  teh y\n  the \nend')
for _ in $(seq 300); do [ "$(cat "$scratch/in")" = "$want" ] && break; sleep 0.1; done
[ "$(cat "$scratch/in")" = "$want" ] || fail "the file holds:
$(cat -A "$scratch/in")"
echo ok
