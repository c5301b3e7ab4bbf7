#!/usr/bin/env bash
# Text pasted into a real terminal (bracketed paste) goes in as it is:
# 'autoindent' adds no indent to its lines and an abbreviation does not
# expand in it, in Insert mode and from Normal mode (where it is inserted
# before the cursor); typed text afterwards is typed as before.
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
tmux -L "$sock" send-keys ':wq' Enter
for _ in $(seq 100); do grep -q '^dd' "$scratch/in" && break; sleep 0.1; done
want=$(printf 'dd  if x\n  teh y\n  the \nend')
[ "$(cat "$scratch/in")" = "$want" ] || fail "the file holds:
$(cat -A "$scratch/in")"
echo ok
