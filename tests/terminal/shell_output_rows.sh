#!/usr/bin/env bash
# On the terminal's own screen the output of each shell command starts on a
# row of its own: a line break comes before it, so it is not written after
# the Enter prompt of the command before (":!", ":make").
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubshellrows
start_in_terminal -N -u NONE -i NONE -c "'set makeprg=echo\\ three'"
wait_for_text '^~' || fail "the editor did not start"
tmux -L "$sock" send-keys ':!echo one' Enter
wait_for_text '^one' || fail "no output of the first command"
wait_for_text 'Press ENTER' || fail "no Enter prompt after the first command"
tmux -L "$sock" send-keys Enter
wait_for_text '^~' || fail "Enter did not bring the editor back"
tmux -L "$sock" send-keys ':!echo two' Enter
wait_for_text '^two' || fail "the second command's output does not start a row: $(grep two "$scratch/cap")"
wait_until '[ "$(grep -c "Press ENTER" "$scratch/cap")" = 2 ]' || fail "no second Enter prompt"
tmux -L "$sock" send-keys Enter
wait_for_text '^~' || fail "Enter did not bring the editor back"
tmux -L "$sock" send-keys ':make' Enter
wait_for_text '^three' || fail "the output of :make does not start a row: $(grep three "$scratch/cap")"
wait_until '[ "$(grep -c "Press ENTER" "$scratch/cap")" = 3 ]' || fail "no Enter prompt after :make"
[ "$(grep -cx 'Press ENTER or type command to continue *' "$scratch/cap")" = 3 ] \
  || fail "a prompt shares its row with output"
tmux -L "$sock" send-keys Enter
wait_for_text '^~' || fail "Enter did not bring the editor back"
tmux -L "$sock" send-keys ':q!' Enter
echo ok
