#!/usr/bin/env bash
# While recording, one CTRL-C typed on the terminal, or one SIGINT sent to
# the editor, puts one CTRL-C into the register.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubrecordintr

printf 'abcdef\n' > "$scratch/f.txt"
start_in_terminal -N -u NONE -i NONE --cmd "'set sc'" f.txt
wait_for_text '^abcdef' || fail "the editor did not start"
tmux -L "$sock" send-keys qax
wait_for_text '^recording' || fail "no recording"
tmux -L "$sock" send-keys C-c
# a count shown by 'showcmd' goes when the interrupt is taken
tmux -L "$sock" send-keys x2
wait_until "grep -q '^recording *2 *\$' \"\$scratch/cap\"" || fail "the count is not shown"
kill -INT "$(tmux -L "$sock" list-panes -F '#{pane_pid}' | head -1)"
wait_until "grep -q '^recording *\$' \"\$scratch/cap\"" || fail "the interrupt did not take the count"
tmux -L "$sock" send-keys xq ':call writefile([@a], "reg", "b")' Enter ':qa!' Enter
wait_for_file reg || fail "the register was not written"
printf 'x\003x2\003x' > "$scratch/want"
cmp -s "$scratch/want" "$scratch/reg" || fail "the register holds $(od -An -c "$scratch/reg")"
echo ok
