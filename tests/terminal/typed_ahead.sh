#!/usr/bin/env bash
# Keys typed while the editor is still starting are not lost: they wait in
# the terminal until the editor reads them, so a change typed at once
# reaches the file, and Escape followed by ":wq" in the same read is the
# Escape key and a command, not Alt-":". Nor are keys typed while a shell
# command runs, when the editor lends the terminal to another one before
# it reads them (an external diff after each change does that).
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubahead
printf 'line one\nline two\n' > "$scratch/f.txt"

# After the editor has ended, f.txt holds its first line with $1 added;
# $2 says when the keys were typed.
expect_written() {
  for _ in $(seq 300); do
    tmux -L "$sock" has-session 2>/dev/null || break
    sleep 0.1
  done
  if [ "$(cat "$scratch/f.txt")" != "$(printf 'line one%s\nline two' "$1")" ]; then
    echo "FAIL: keys typed $2 were lost; the file holds:"
    cat "$scratch/f.txt"
    exit 1
  fi
}

start_in_terminal -N f.txt
tmux -L "$sock" send-keys 'A' ' extra' Escape ':wq' Enter
expect_written ' extra' 'during the start'

# The first command waits until the keys are in the terminal; the second
# one starts before the editor has read them.
terminal_new_server
printf 'line one\nline two\n' > "$scratch/f.txt"
start_in_terminal -N f.txt
wait_for "line two" || fail "the file is not shown"
tmux -L "$sock" send-keys -l ":call system('touch inside; while [ ! -e go ]; do sleep 0.05; done') | call system('true')"
tmux -L "$sock" send-keys Enter
wait_until '[ -e "$scratch/inside" ]' || fail "the first command never ran"
tmux -L "$sock" send-keys 'A' ' typed' Escape ':wq' Enter
# the terminal echoes them while the command has it: they are there
wait_for "A typed" || fail "the keys typed during the command are not echoed"
: > "$scratch/go"
expect_written ' typed' 'while a shell command ran'
echo ok
