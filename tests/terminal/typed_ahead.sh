#!/usr/bin/env bash
# Keys typed while the editor is still starting are not lost: they wait in
# the terminal until the editor reads them, so a change typed at once
# reaches the file, and Escape followed by ":wq" in the same read is the
# Escape key and a command, not Alt-":".
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubahead
printf 'line one\nline two\n' > "$scratch/f.txt"

start_in_terminal -N f.txt
tmux -L "$sock" send-keys 'A' ' extra' Escape ':wq' Enter
for _ in $(seq 300); do
  tmux -L "$sock" has-session 2>/dev/null || break
  sleep 0.1
done
if [ "$(cat "$scratch/f.txt")" != "$(printf 'line one extra\nline two')" ]; then
  echo "FAIL: keys typed during the start were lost; the file holds:"
  cat "$scratch/f.txt"
  exit 1
fi
echo ok
