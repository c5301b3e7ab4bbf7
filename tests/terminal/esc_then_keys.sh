#!/usr/bin/env bash
# Esc and a letter typed after it are two keys, never Alt with the letter,
# also with the default menus whose mnemonics those letters are: Esc ends
# Insert mode and "b" moves back a word (not the Buffers menu); Esc and
# "ft" a moment later find "t" (not the File menu). Alt and a letter sent
# together (ESC and the letter in one write, as terminals send it) still
# opens that menu.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubescthen
keys() { tmux -L "$sock" send-keys "$@"; }
printf 'one two\n' > "$scratch/f.txt"
start_in_terminal -N -u NONE -i NONE --cmd "'set go-=M'" f.txt
wait_for_text "^ File  Edit" || fail "no menu bar"
wait_for_text '^one two' || fail "the file is not shown"
# the gap stands for a person's typing: longer than a terminal takes
# between the bytes of one key, shorter than the wait for a key code
keys A X Escape
sleep 0.5
keys b
keys i Y Escape
wait_for_text '^one YtwoX' || fail "Esc and b were not Esc and a move back"
keys 0 Escape
sleep 0.5
keys f
keys t x
wait_for_text '^one YwoX' || fail "Esc and ft were not Esc and a find"
keys ':w' Enter
wait_until '[ "$(cat "$scratch/f.txt")" = "one YwoX" ]' || fail "the file holds '$(cat "$scratch/f.txt")'"
tmux -L "$sock" send-keys -l $'\033f'
wait_for_text "Open\.\.\. *:e " || fail "Alt-f sent in one write did not open the File menu"
keys Escape
wait_until '! grep -q "Open\.\.\. *:e " "$scratch/cap"' || fail "Esc did not close the menu"
keys ':q' Enter
echo ok
