#!/usr/bin/env bash
# Typing in a real terminal: a typed character is sent alone (the cursor
# already stands where it goes, its shape and colours are unchanged), and
# text typed over blanks, between unchanged cells and past a line's end
# shows the buffer's text with the cursor after it. Every step waits for
# the screen it expects, so that a loaded machine only makes it slower;
# the cursor does not blink, so that nothing is sent while it waits.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubtyping
printf 'a  b  c\n  x\n' > "$scratch/in"
start_in_terminal -N -c "'set guicursor+=a:blinkon0'" in
wait_for_text '^a  b  c' || fail "the file never showed"
cursor_at() {
  for _ in $(seq 300); do
    [ "$(tmux -L "$sock" display -p '#{cursor_y} #{cursor_x}')" = "$1 $2" ] && return 0
    sleep 0.1
  done
  tmux -L "$sock" capture-pane -p > "$scratch/cap"
  fail "cursor at $(tmux -L "$sock" display -p '#{cursor_y} #{cursor_x}'), expected $1 $2"
}
# Replace mode over "a  b": two changed cells with unchanged blanks between.
tmux -L "$sock" send-keys R 'A  B' Escape
cursor_at 1 3
wait_for_text '^A  B  c' || fail "Replace mode did not show its text"
# Insert at the end of line 2: the mode message drawn and the cursor back
# after the line's end is the whole update, so nothing of it is left to
# be sent when the recording starts.
tmux -L "$sock" send-keys j A
wait_for_text '-- INSERT --' || fail "no mode message in Insert mode"
cursor_at 2 3
tmux -L "$sock" pipe-pane -o "cat > '$scratch/sent'"
# one key at a time, each once the one before it moved the cursor
col=3
for k in y ' ' ' ' z; do
  tmux -L "$sock" send-keys "$k"
  col=$((col + 1))
  cursor_at 2 $col
done
tmux -L "$sock" pipe-pane
# the recording's last bytes may reach the file after the pipe is closed
for _ in $(seq 300); do
  [ "$(cat "$scratch/sent" 2>/dev/null)" = "y  z" ] && break
  sleep 0.1
done
[ "$(cat "$scratch/sent")" = "y  z" ] || fail "typing sent $(od -c "$scratch/sent" | head -3)"
tmux -L "$sock" send-keys Escape
wait_for_text '^  xy  z *$' || fail "line 2 shows wrong text"
cursor_at 2 6
tmux -L "$sock" capture-pane -p > "$scratch/cap"
[ "$(sed -n 2p "$scratch/cap" | sed 's/ *$//')" = "A  B  c" ] || fail "line 1 shows wrong text"
[ "$(sed -n 3p "$scratch/cap" | sed 's/ *$//')" = "  xy  z" ] || fail "line 2 shows wrong text"
echo ok
