#!/usr/bin/env bash
# 'lines' and 'columns' set smaller than the terminal: the screen takes the
# top-left part of it, nothing of the old screen stays outside it (also
# after CTRL-L) and the right scroll bar stands beside the text, not at the
# terminal's last column. A terminal smaller than the smallest screen the
# windows allow shows the screen's top rows: the rows below it are cut
# off, the terminal does not scroll.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubsizeset
seq -f 'line %g' 1 100 > "$scratch/f.txt"
start_in_terminal --cmd "'set go+=r go-=T ls=2'" -N f.txt
wait_for "line 22" || fail "the file is not shown"
tmux -L "$sock" send-keys -l ':vsplit'
tmux -L "$sock" send-keys Enter
tmux -L "$sock" send-keys -l ':set columns=70 lines=20'
tmux -L "$sock" send-keys Enter
# Rows 1-20 (the screen) end at column 71 (the text and its bar), rows
# 21-24 are empty; the bar's arrows stand in column 71.
inside() {
  [ "$(wc -l < "$scratch/cap")" -eq 24 ] && ! cut -c72- "$scratch/cap" | grep -q '[^ ]' &&
    ! sed -n '21,24p' "$scratch/cap" | grep -q '[^ ]' &&
    [ "$(sed -n 1p "$scratch/cap" | cut -c71)" = "^" ] && [ "$(sed -n 18p "$scratch/cap" | cut -c71)" = "v" ]
}
wait_until inside || fail "the screen of 70x20 is not alone in the top-left part"
tmux -L "$sock" send-keys C-l
tmux -L "$sock" send-keys -l ':echo "redrawn"'
tmux -L "$sock" send-keys Enter
wait_until 'grep -q "^redrawn" "$scratch/cap" && inside' || fail "after CTRL-L the screen of 70x20 is not alone"

# The smallest screen of one window with a status line is 3 rows: on 2 the
# text row and the status line show, the command line is cut off.
tmux -L "$sock" send-keys -l ':only'
tmux -L "$sock" send-keys Enter
wait_until '[ "$(grep -c "f.txt" "$scratch/cap")" = 1 ]' || fail "the window is not alone"
tmux -L "$sock" resize-window -x 12 -y 2
wait_until '[ "$(wc -l < "$scratch/cap")" -eq 2 ]' || fail "the terminal is not 2 rows high"
tmux -L "$sock" send-keys j
wait_until '[ "$(sed -n 1p "$scratch/cap")" = "line 2" ] && sed -n 2p "$scratch/cap" | grep -q "^f.txt"' ||
  fail "the top rows of the screen are not shown in place"
tmux -L "$sock" send-keys k
wait_until '[ "$(sed -n 1p "$scratch/cap")" = "line 1" ] && sed -n 2p "$scratch/cap" | grep -q "^f.txt"' ||
  fail "the top rows of the screen are not shown in place after another key"
tmux -L "$sock" send-keys -l ':qa!'
tmux -L "$sock" send-keys Enter
echo ok
