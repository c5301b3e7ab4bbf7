#!/usr/bin/env bash
# The editor continued (SIGCONT, as after a stop) while a menu is open
# draws the menu bar and the toolbar again and the open menu over them:
# the menu's first item stays shown where it lies over the toolbar, also
# under an open sub-menu, and the menu still takes keys.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubmenucont
seq 1 100 > "$scratch/nums"
held=1 start_in_terminal -N -u NONE -i NONE -n --cmd "'set go-=M'" nums
tmux -L "$sock" pipe-pane -o "cat > '$scratch/raw'"
release_editor
wait_for_text '^\[Open\] \[Save\]' || fail "no toolbar"
pid=$(tmux -L "$sock" list-panes -F '#{pane_pid}')

# The full repaints the terminal got so far (each starts by clearing it).
repaints() { grep -o -a -F $'\033[0m\033[H\033[2J' "$scratch/raw" | wc -l; }

# Continues the editor and waits for the full repaint that follows, until
# the second row shows the toolbar or a menu item in its first columns.
continue_editor() {
  local before
  before=$(repaints)
  kill -CONT "$pid"
  wait_until '[ "$(repaints)" -gt '"$before"' ] && sed -n 2p "$scratch/cap" | grep -q "^\(\[Open\] [[][A-Z]\| Open\.\.\. \|\[Open\] Undo \)"' \
    || fail "no repaint after the continue"
}

tmux -L "$sock" send-keys F10
wait_for_text '^ Open\.\.\. *:e ' || fail "F10 did not open the File menu"
continue_editor
sed -n 2p "$scratch/cap" | grep -q '^ Open\.\.\. *:e ' || fail "the toolbar is drawn over the open menu after the continue"
tmux -L "$sock" send-keys Escape
wait_until '! grep -q "Open\.\.\. *:e " "$scratch/cap" && grep -q "^\[Open\] \[Save\]" "$scratch/cap"' \
  || fail "Esc did not close the menu"

# a sub-menu open beside the Edit menu
tmux -L "$sock" send-keys -l $'\033e'
wait_for_text '^\[Open\] Undo ' || fail "Alt-e did not open the Edit menu"
tmux -L "$sock" send-keys g
wait_for_text 'Toggle Pattern Highlight' || fail "no Global Settings sub-menu"
continue_editor
sed -n 2p "$scratch/cap" | grep -q '^\[Open\] Undo ' || fail "the toolbar is drawn over the menu under the sub-menu"
grep -q 'Toggle Pattern Highlight' "$scratch/cap" || fail "the sub-menu is gone after the continue"
tmux -L "$sock" send-keys Escape Escape
wait_until '! grep -q "Undo  *u " "$scratch/cap" && grep -q "^\[Open\] \[Save\]" "$scratch/cap"' \
  || fail "Esc did not close the menus"
tmux -L "$sock" send-keys ':q' Enter
echo ok
