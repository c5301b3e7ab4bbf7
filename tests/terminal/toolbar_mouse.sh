#!/usr/bin/env bash
# The toolbar in a real terminal, with raw SGR mouse reports: the buttons
# ":amenu ToolBar" made show in the row under the menu bar, the pointer
# resting on one (a move report with no button held) shows its ":tmenu"
# tooltip in a box under the row and moving away takes it off; while a
# menu is open (F10) no tooltip shows; a click on the button runs its
# command (the file is written). The terminal reports every move (mode
# 1003) while the editor runs, and not after it ends. A click on a menu
# item drawn over a button chooses the item.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubtoolbar
printf 'first\nsecond\n' > "$scratch/in"

report() {   # an SGR report: button code, 0-based column and row, M or m
  tmux -L "$sock" send-keys -H $(printf '\033[<%d;%d;%d%s' "$1" $(($2 + 1)) $(($3 + 1)) "$4" | od -An -tx1)
}
gone() {   # waits until the tooltip is off the screen; 1 when it stays
  for _ in $(seq 300); do
    tmux -L "$sock" capture-pane -p > "$scratch/cap"
    grep -q 'Write the file' "$scratch/cap" || return 0
    sleep 0.1
  done
  return 1
}
start_in_terminal -N -u NONE -c "'amenu File.Quit :q<CR>'" -c "'amenu ToolBar.Save :w<CR>'" \
  -c "'tmenu ToolBar.Save Write the file'" -c "'amenu ToolBar.Undo u'" -c "'tmenu ToolBar.Undo Take back'" -c "'normal dd'" in
tmux -L "$sock" set-option -w remain-on-exit on
wait_for_text '^\[Save\] \[Undo\]' || fail "no toolbar row with the buttons"
[ "$(tmux -L "$sock" display -p '#{mouse_all_flag}')" = 1 ] || fail "the terminal does not report every move"
wait_for_text '^second' || fail "the first line was not deleted"
# the pointer rests on "[Save]" (columns 0-5 of row 1): a move report
report 35 2 1 M
wait_for_text '^ Write the file *$' || fail "no tooltip under the button"
report 35 30 6 M
gone || fail "the tooltip stayed after the pointer left"
grep -q '^second *$' "$scratch/cap" || fail "the text under the tooltip did not come back"
report 35 2 1 M
wait_for_text '^ Write the file *$' || fail "no tooltip the second time"
tmux -L "$sock" send-keys F10
wait_for_text '^ Quit ' || fail "F10 did not open the menu"
gone || fail "the tooltip stayed over the open menu"
report 35 9 1 M   # on "[Undo]", beside the open menu
sleep 0.5
tmux -L "$sock" capture-pane -p > "$scratch/cap"
grep -q 'Take back' "$scratch/cap" && fail "a tooltip showed over the open menu"
tmux -L "$sock" send-keys Escape
wait_for_text '^\[Save\]' || fail "the menu did not close"
[ "$(cat "$scratch/in")" = "$(printf 'first\nsecond')" ] || fail "the file changed before the click"
report 0 2 1 M
report 0 2 1 m
for _ in $(seq 300); do
  [ "$(cat "$scratch/in")" = "second" ] && break
  sleep 0.1
done
[ "$(cat "$scratch/in")" = "second" ] || fail "a click on Save did not write the file: $(cat "$scratch/in")"
# the open menu's "Quit" lies over "[Save]": a click on it is the menu's,
# never the button's under it
tmux -L "$sock" send-keys F10
wait_for_text '^ Quit ' || fail "F10 did not open the menu the second time"
report 0 2 1 M
report 0 2 1 m
for _ in $(seq 300); do
  [ "$(tmux -L "$sock" display -p '#{pane_dead}')" = 1 ] && break
  sleep 0.1
done
[ "$(tmux -L "$sock" display -p '#{pane_dead}')" = 1 ] || fail "the editor did not end"
[ "$(tmux -L "$sock" display -p '#{mouse_all_flag}')" = 0 ] || fail "the terminal still reports every move"
echo ok
