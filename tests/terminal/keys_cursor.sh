#!/usr/bin/env bash
# In a real terminal the cursor waits where the window's cursor is: after
# motions and a page forward it stands on the character they reached, not on
# the last cell written.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubkeyscur
seq 1 300 | sed 's/^/  line /' > "$scratch/in"

start_in_terminal -N in
wait_for_text 300L
# cursor ROW COL: waits until tmux shows the cursor there
cursor_at() {
  for _ in $(seq 300); do
    [ "$(tmux -L "$sock" display -p '#{cursor_y} #{cursor_x}')" = "$1 $2" ] && return 0
    sleep 0.1
  done
  tmux -L "$sock" capture-pane -p > "$scratch/cap"
  fail "cursor at $(tmux -L "$sock" display -p '#{cursor_y} #{cursor_x}'), expected $1 $2"
}
cursor_at 1 2                     # line 1 below the toolbar row, first non-blank
tmux -L "$sock" send-keys 5j
cursor_at 6 2
tmux -L "$sock" send-keys '$'
cursor_at 6 7
tmux -L "$sock" send-keys C-f
cursor_at 1 2
# the cursor passes the same cell while the rows are drawn
wait_until '[ "$(sed -n 2p "$scratch/cap" | sed "s/ *$//")" = "  line 21" ]' || fail "CTRL-F did not bring line 21 to the top"
tmux -L "$sock" send-keys 3G
cursor_at 3 2
echo ok
