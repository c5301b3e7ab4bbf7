#!/usr/bin/env bash
# ":make" whose output fits: the Enter that ends the look at the output
# brings back the text with the first error on the command line, without
# a second Enter prompt.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubmakeenter
printf 'line one\nline two\n' > "$scratch/f.txt"
printf 'f.txt:2: bad thing\n' > "$scratch/errs.txt"
start_in_terminal -N -u NONE -i NONE -c "'set makeprg=cat\\ errs.txt'" f.txt
wait_for_text "^line one" || fail "the file is not shown"
tmux -L "$sock" send-keys ':make' Enter
wait_for_text "Press ENTER" || fail "no prompt after the output"
tmux -L "$sock" send-keys Enter
wait_until 'grep -q "^line one" "$scratch/cap" && grep -q "(1 of 1): bad thing" "$scratch/cap" &&
  ! grep -q "Press ENTER" "$scratch/cap"' || fail "the text and the first error did not come back without a prompt"
tmux -L "$sock" send-keys ':q!' Enter
echo ok
