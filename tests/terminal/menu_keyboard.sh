#!/usr/bin/env bash
# The default menus from the keyboard: Alt and a menu's letter (sent as
# ESC and the letter, as terminals do by default) opens that menu, whose
# letters are underlined and whose items show their right-hand text; Right
# and Left go round the menus of the menu bar and into and out of a
# sub-menu, Esc closes; File > Open... asks for a file in the file dialog
# and edits it.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubmenukeys
printf 'picked text\n' > "$scratch/pick.txt"
keys() { tmux -L "$sock" send-keys "$@"; }
start_in_terminal -N -u NONE -i NONE --cmd "'set go-=M'" \
  -c "'nmenu 9990.10 &Test.&Plain :let g:plain = 1<CR>'" -c "'nmenu 9990.20 &Test.&Sub.&Deep :let g:deep = 1<CR>'" -c "'call writefile([], \"started\")'"
wait_for_text "^ File  Edit" || fail "no menu bar"
wait_for_file started || fail "the start-up commands did not all run"
tmux -L "$sock" capture-pane -pe | head -1 | grep -q $'\033\\[4mF' || fail "the File menu's letter is not underlined"
keys Escape f
wait_for_text "^ Open\.\.\. *:e " || fail "Alt-f did not open the File menu with its right-hand texts"
# Right goes round every menu of the bar and back to File
for item in ' Undo  *u ' 'Jump to This Tag  *g^]' ' Automatic  *:syntax on' ' Refresh Menu' ' New  *^Wn' \
  ' Sub  *>' ' Overview  *<F1>' 'Open\.\.\. *:e '; do
  keys Right
  wait_until 'grep -q -- "$item" "$scratch/cap"' || fail "Right did not reach the menu with $item"
done
keys Left
wait_for_text " Overview  *<F1>" || fail "Left did not go back to the last menu"
keys Left
wait_for_text " Sub  *>" || fail "Left did not go to the menu before"
keys Down Right
wait_for_text "Deep" || fail "Right did not open the sub-menu"
keys Left
wait_until '! grep -q Deep "$scratch/cap" && grep -q "Sub  *>" "$scratch/cap"' || fail "Left did not close the sub-menu"
keys Right Enter
wait_until '! grep -q "Sub  *>" "$scratch/cap"' || fail "Enter did not run the item"
keys ':echo "deep=" . g:deep' Enter
wait_for_text "^deep=1" || fail "the sub-menu's item did not run"
keys Escape f
wait_for_text "Open\.\.\. *:e " || fail "Alt-f did not open the File menu again"
keys Escape
wait_until '! grep -q "Open\.\.\. *:e " "$scratch/cap"' || fail "Esc did not close the menu"
# File > Open...: the dialog, the name typed, the file edited
keys Escape f
wait_for_text "Open\.\.\. *:e " || fail "Alt-f did not open the File menu"
keys Enter
wait_for_text "Edit File" || fail "File > Open... showed no file dialog"
keys pick.txt Enter
wait_for_text "^picked text" || fail "the file chosen in the dialog was not edited"
keys ':q!' Enter
echo ok
