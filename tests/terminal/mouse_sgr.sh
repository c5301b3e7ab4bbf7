#!/usr/bin/env bash
# The mouse in a real terminal, fed as raw SGR mouse reports: a click puts
# the cursor on a cell, a double click selects a word, a drag makes a Visual
# area, dragging a status line resizes the windows and a click on a tab
# label goes to that tab page.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubmouse
seq 1 60 | sed 's/$/ alpha beta/; s/^/line /' > "$scratch/in"

click() { sgr_report 0 "$1" "$2" M; sgr_report 0 "$1" "$2" m; }
wait_line() {   # ROW TEXT: the editor's screen row ROW (0-based) becomes TEXT
  for _ in $(seq 300); do
    tmux -L "$sock" capture-pane -p > "$scratch/cap"
    [ "$(sed -n "$(($1 + 1 + top))p" "$scratch/cap" | sed 's/ *$//')" = "$2" ] && return 0
    sleep 0.1
  done
  return 1
}

start_in_terminal -N -u NONE -c "'set mousetime=30000'" in
wait_for_text "60L" || fail "the file never showed"
# the file message can reach the terminal before the text rows do
wait_for_text '^line 1 alpha' || fail "the text rows never showed"
top=$(($(grep -n '^line 1 alpha' "$scratch/cap" | cut -d: -f1) - 1))
# a click on the "l" of "alpha" in line 3, then x
click 8 2
tmux -L "$sock" send-keys x
wait_line 2 "line 3 apha beta" || fail "a click did not put the cursor on the cell"
# a double click on "beta" of line 5 selects the word
click 14 4
sleep 0.1
click 14 4
tmux -L "$sock" send-keys d
wait_line 4 "line 5 alpha" || fail "a double click did not select the word"
# a drag from line 7 column 0 to line 8 column 3, then d
sgr_report 0 0 6 M
sgr_report 32 2 7 M
sgr_report 32 3 7 M
sgr_report 0 3 7 m
tmux -L "$sock" send-keys d
wait_line 6 " 8 alpha beta" || fail "a drag did not make a Visual area over two lines"
# the status line of the upper window dragged up by four rows
tmux -L "$sock" send-keys ':split' Enter
wait_for_text "^in \[+\]" || fail "no status line after :split"
st=$(($(grep -n '^in \[+\]' "$scratch/cap" | head -1 | cut -d: -f1) - 1 - top))
sgr_report 0 10 $st M
sgr_report 32 10 $((st - 2)) M
sgr_report 32 10 $((st - 4)) M
sgr_report 0 10 $((st - 4)) m
wait_line $((st - 4)) "in [+]" || fail "dragging the status line did not move it up by four rows"
# a click on the first tab label goes to the first tab page
tmux -L "$sock" send-keys ':tabnew' Enter
wait_for_text "^ 2+ in " || fail "no tab line after :tabnew"
click 3 0
tmux -L "$sock" send-keys ':echo "tab" tabpagenr()' Enter
wait_for_text "^tab 1" || fail "a click on the first tab label did not go to it"
tmux -L "$sock" send-keys ':qa!' Enter
echo ok
