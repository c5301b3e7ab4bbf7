#!/usr/bin/env bash
# The first start as a new user makes it: no rc file, so 'compatible' is on,
# and the file shows at once with its file message on the last row, without
# an Enter prompt.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubfirst
seq 1 50 > "$scratch/f.txt"

start_in_terminal f.txt
wait_until 'grep -q "\"f.txt\" 50 lines" "$scratch/cap" && [ "$(sed -n 2p "$scratch/cap" | sed "s/ *$//")" = 1 ]'
# time for an Enter prompt to come, if one would
sleep 0.3
tmux -L "$sock" capture-pane -p > "$scratch/cap" 2>/dev/null
! grep -q 'Press ENTER' "$scratch/cap" || fail "an Enter prompt at the start"
[ "$(sed -n 2p "$scratch/cap" | sed 's/ *$//')" = "1" ] || fail "the file is not shown"
[ "$(sed -n 24p "$scratch/cap" | sed 's/ *$//')" = '"f.txt" 50 lines, 141 characters' ] \
  || fail "the file message is not on the last row"
echo ok
