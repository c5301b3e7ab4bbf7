#!/usr/bin/env bash
# "-V" with a 'verbosefile' that cannot be opened: E474, read while the
# arguments were, is shown on the screen with the Enter prompt, not behind
# a "-- More --" on an empty screen.
set -u
jub=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubvfile

start_in_terminal -N -i NONE -V0/nonexistent/dir/log
wait_for_text 'Press ENTER or type command to continue' || fail "no Enter prompt"
grep -q '^E474: Invalid argument$' "$scratch/cap" || fail "E474 is not shown"
grep -q -- '-- More --' "$scratch/cap" && fail "a more prompt came"
tmux -L "$sock" send-keys Enter
wait_for_text '^~' || fail "no text area after Enter"
echo ok
