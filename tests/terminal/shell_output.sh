#!/usr/bin/env bash
# ":!cmd" in a real terminal: the command writes on the terminal's own
# screen, its output stays there with the Enter prompt, and Enter brings
# the editor's screen back.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubshell
printf 'first line\nsecond line\n' > "$scratch/in"

tmux -L "$sock" new-session -d -x 60 -y 12 \
  "cd '$scratch' && exec env HOME='$scratch/home' TMPDIR='$scratch/tmp' TERM=xterm-256color SHELL=/bin/sh \
   ASAN_OPTIONS=detect_leaks=0 JUB_BACKEND=terminal '$jub' --cmd 'set go+=M' -N in"
wait_for_text 'second line' || fail "the file is not shown"
tmux -L "$sock" send-keys ':!echo out of the shell' Enter
wait_for_text 'Press ENTER' || fail "no Enter prompt after the command"
grep -q '^out of the shell' "$scratch/cap" || fail "the command's output is not on the screen"
grep -q 'first line' "$scratch/cap" && fail "the editor's screen is still shown"
tmux -L "$sock" send-keys Enter
wait_for_text 'first line' || fail "Enter did not bring the editor back"
# the rows are drawn again one after the other
wait_until '! grep -q "out of the shell" "$scratch/cap"' || fail "the command's output is still shown"
echo ok
