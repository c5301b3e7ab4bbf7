#!/usr/bin/env bash
# The terminal changes its size while a menu is open: once the menu is
# closed the menu bar, the toolbar and the scroll bar stand drawn at the
# new size at once, without a CTRL-L.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubmenuresize
seq 1 100 > "$scratch/nums"
start_in_terminal -N -u NONE -i NONE --cmd "'set go-=M go+=r'" nums
wait_for_text '^\[Open\]' || fail "no toolbar"
wait_until 'sed -n 3p "$scratch/cap" | grep -q "^1  *^$"' || fail "no scroll bar"
tmux -L "$sock" send-keys -l $'\033f'
wait_for_text "Open\.\.\. *:e " || fail "Alt-f did not open the File menu"
tmux -L "$sock" resize-window -t 0 -x 100 -y 30
# the toolbar gets its buttons of the new width already under the menu
wait_until 'grep -q "FindNext" "$scratch/cap"' || fail "the toolbar was not drawn at the new size under the menu"
tmux -L "$sock" send-keys Escape
wait_until '! grep -q "Open\.\.\. *:e " "$scratch/cap"' || fail "Esc did not close the menu"
# the scroll bar's arrows in the last column, the toolbar and the menu bar whole
wait_until '[ "$(sed -n 3p "$scratch/cap" | cut -c100)" = "^" ] && [ "$(sed -n 29p "$scratch/cap" | cut -c100)" = "v" ] \
  && grep -q "^ File  Edit .*Help$" "$scratch/cap" && grep -q "^\[Open\].*\[FindNext\]" "$scratch/cap"' \
  || fail "the scroll bar, toolbar or menu bar was not drawn at the new size"
tmux -L "$sock" send-keys ':q' Enter
echo ok
