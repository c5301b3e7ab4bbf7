#!/usr/bin/env bash
# A menu in a real terminal, with raw SGR mouse reports: the menu bar shows
# the menus ":nmenu" defined, a click on a title opens its menu below it,
# and a click on an item runs the item's command. With 'mousemodel' "popup"
# the right button opens the "PopUp" menu at the pointer's cell, below the
# menu bar and the toolbar.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubmenu
seq 1 30 | sed 's/^/line /' > "$scratch/in"

sgr() {   # press and release at a 0-based column and row of the terminal
  tmux -L "$sock" send-keys -H $(printf '\033[<0;%d;%dM' $(($1 + 1)) $(($2 + 1)) | od -An -tx1)
  tmux -L "$sock" send-keys -H $(printf '\033[<0;%d;%dm' $(($1 + 1)) $(($2 + 1)) | od -An -tx1)
}
start_in_terminal -N -u NONE -c "'nmenu &Test.&Down j'" -c "'nmenu &Test.&Delete\\ line dd'" \
  -c "'nmenu ToolBar.Save :w<CR>'" -c "'nmenu PopUp.&Upper gUU'" -c "'set mousemodel=popup'" -c "'call writefile([], \"started\")'" in
wait_for_text "^ Test" || fail "no menu bar with the menu"
wait_for_file started || fail "the start-up commands did not all run"
sgr 2 0
wait_for_text "^ Delete line" || fail "a click on the title did not open the menu"
# the items start on the row below the menu bar: "Down", then "Delete line"
row=$(($(grep -n '^ Delete line' "$scratch/cap" | cut -d: -f1) - 1))
sgr 3 $row
wait_until '! grep -q "^ Delete line" "$scratch/cap" && grep -q "^line 2 *$" "$scratch/cap" && ! grep -q "^line 1 *$" "$scratch/cap"'
grep -q '^ Delete line' "$scratch/cap" && fail "the menu stayed open"
grep -q '^line 1 *$' "$scratch/cap" && fail "the chosen item did not delete the first line"
# the right button on row 6, column 10: the pop-up menu's first item there
tmux -L "$sock" send-keys -H $(printf '\033[<2;11;7M\033[<2;11;7m' | od -An -tx1)
wait_for_text "Upper" || fail "no pop-up menu"
[ "$(sed -n 7p "$scratch/cap" | cut -c11-16)" = " Upper" ] || fail "the pop-up menu is not at the pointer's cell"
tmux -L "$sock" send-keys Escape
wait_until '! grep -q Upper "$scratch/cap"' || fail "the pop-up menu stayed open"
tmux -L "$sock" send-keys ':q!' Enter
echo ok
