#!/usr/bin/env bash
# Typing in a real terminal: a typed character is sent alone (the cursor
# already stands where it goes, its shape and colours are unchanged), and
# text typed over blanks, between unchanged cells and past a line's end
# shows the buffer's text with the cursor after it.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubtyping
printf 'a  b  c\n  x\n' > "$scratch/in"
start_in_terminal -N in
wait_for_text '^a  b  c'
cursor_at() {
  for _ in $(seq 50); do
    [ "$(tmux -L "$sock" display -p '#{cursor_y} #{cursor_x}')" = "$1 $2" ] && return 0
    sleep 0.1
  done
  tmux -L "$sock" capture-pane -p > "$scratch/cap"
  fail "cursor at $(tmux -L "$sock" display -p '#{cursor_y} #{cursor_x}'), expected $1 $2"
}
# Replace mode over "a  b": two changed cells with unchanged blanks between.
tmux -L "$sock" send-keys R 'A  B' Escape
cursor_at 1 3
sleep 0.3
# Insert at the end of line 2, one key at a time, recording what is sent.
tmux -L "$sock" send-keys j A
cursor_at 2 3
sleep 0.5
tmux -L "$sock" pipe-pane -o "cat > '$scratch/sent'"
for k in y ' ' ' ' z; do
  tmux -L "$sock" send-keys "$k"
  sleep 0.3
done
tmux -L "$sock" pipe-pane
cursor_at 2 7
[ "$(cat "$scratch/sent")" = "y  z" ] || fail "typing sent $(od -c "$scratch/sent" | head -3)"
tmux -L "$sock" send-keys Escape
sleep 0.3
tmux -L "$sock" capture-pane -p > "$scratch/cap"
[ "$(sed -n 2p "$scratch/cap" | sed 's/ *$//')" = "A  B  c" ] || fail "line 1 shows wrong text"
[ "$(sed -n 3p "$scratch/cap" | sed 's/ *$//')" = "  xy  z" ] || fail "line 2 shows wrong text"
echo ok
