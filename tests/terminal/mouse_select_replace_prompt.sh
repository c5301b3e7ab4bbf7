#!/usr/bin/env bash
# The mouse in a real terminal: a drag starts Select mode only while
# 'selectmode' has "mouse", a middle click in Replace mode types the
# clipboard's text over the line (and "." is that text), and a click on
# the "Press ENTER" row ends the prompt.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubmousemodes
seq 1 20 | sed 's/$/ alpha beta/; s/^/line /' > "$scratch/in"

drag() {   # ROW FROM-COLUMN TO-COLUMN
  sgr_report 0 "$2" "$1" M
  sgr_report 32 $(($3 - 1)) "$1" M
  sgr_report 32 "$3" "$1" M
  sgr_report 0 "$3" "$1" m
}
wait_line() {   # ROW TEXT: the screen row ROW (0-based) becomes TEXT
  want_row=$(($1 + 1 + top)) want_text=$2
  wait_until '[ "$(sed -n "${want_row}p" "$scratch/cap" | sed "s/ *\$//")" = "$want_text" ]'
}

start_in_terminal -N -u NONE -c "'set mouse=a showmode'" in
wait_for_text '^line 1 alpha' || fail "the file never showed"
top=$(($(grep -n '^line 1 alpha' "$scratch/cap" | cut -d: -f1) - 1))

# a drag with slm=mouse is Select mode; after :set slm= it is Visual mode
tmux -L "$sock" send-keys ':set slm=mouse' Enter
drag 2 0 3
wait_for_text -- '-- SELECT --' || fail "a drag with slm=mouse did not start Select mode"
tmux -L "$sock" send-keys Escape ':set slm=' Enter
wait_for_text "^:set slm=" || fail "the second :set never showed"
drag 4 0 3
wait_for_text -- '-- VISUAL --' || fail "a drag with slm= did not start Visual mode"
tmux -L "$sock" send-keys d
wait_line 4 " 5 alpha beta" || fail "d in the area dragged with slm= did not delete it"

# a middle click in Replace mode types "* over the line; "." is that text
tmux -L "$sock" send-keys ':let @*="KK"' Enter 14G0R
wait_for_text -- '-- REPLACE --' || fail "R did not start Replace mode"
sgr_report 1 5 2 M
sgr_report 1 5 2 m
tmux -L "$sock" send-keys Z Escape
wait_line 13 "KKZe 14 alpha beta" || fail "a middle click in Replace mode did not type the clipboard's text"
tmux -L "$sock" send-keys ':echo "dot" @.' Enter
wait_for_text '^dot KKZ$' || fail "the inserted text is not the typed one"
tmux -L "$sock" send-keys 15G0.
wait_line 14 "KKZe 15 alpha beta" || fail "repeating the replace typed something else"

# a click on the "Press ENTER" row ends the hit-Enter prompt
tmux -L "$sock" send-keys ':echo "aa\nbb"' Enter
wait_for_text '^Press ENTER' || fail "no hit-Enter prompt"
sgr_report 0 5 $((23 - top)) M
sgr_report 0 5 $((23 - top)) m
wait_until '! grep -q "^Press ENTER" "$scratch/cap" && grep -q "^line 1 alpha" "$scratch/cap"' \
  || fail "a click on the prompt row did not end the prompt"
tmux -L "$sock" send-keys ':qa!' Enter
echo ok
