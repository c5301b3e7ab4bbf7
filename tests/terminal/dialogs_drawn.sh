#!/usr/bin/env bash
# Every dialog is drawn in the terminal, also after a resize: the
# existing-swap-file dialog below its explanation, the question of
# ":confirm q" and the file-changed warning of ":checktime"; a resize while
# a dialog shows draws the text and the dialog again at the new size (its
# lines and buttons wrapped to fit), and the screen is right after it.
# The question about writing over a changed file comes below its warning.
set -u
jub=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubdlgs
cap() { tmux -L "$sock" capture-pane -p > "$scratch/cap"; }
row_of() { grep -n -- "$1" "$scratch/cap" | head -1 | cut -d: -f1; }
# resize W H PATTERN: waits until the capture has H rows and a row matching
# PATTERN. The rows cut to the new size can show it before the editor draws
# again: what is checked after it waits for itself.
resize() {
  tmux -L "$sock" resize-window -x "$1" -y "$2"
  for _ in $(seq 300); do
    cap
    [ "$(wc -l < "$scratch/cap")" = "$2" ] && [ -n "$(row_of "$3")" ] && return 0
    sleep 0.1
  done
  return 1
}

# The swap-file dialog leaves its explanation readable.
printf 'hello\n' > "$scratch/f.txt"
printf 'not a swap file\n' > "$scratch/f.txt.swp"
start_in_terminal f.txt
wait_for_text "Open Read-Only" || fail "no swap-file dialog"
explained() {
  explained=$(row_of 'to avoid this message')
  title=$(row_of 'JUB - ATTENTION')
  [ -n "$explained" ] && [ -n "$title" ] && [ "$explained" -lt "$title" ]
}
wait_until explained || fail "the dialog covers the explanation"
# narrower: the buttons wrap and all of them stay on the screen
resize 50 20 'Delete it' || fail "the dialog was not drawn again at 50 columns"
wait_until 'grep -q Abort "$scratch/cap"' || fail "a button was cut off at 50 columns"
awk 'length > 50 { exit 1 }' "$scratch/cap" || fail "a line is wider than the screen"
tmux -L "$sock" send-keys e
wait_for_text '^hello' || fail "Edit anyway did not show the text"

# :confirm q asks, and a resize draws the text and the question again.
resize 80 24 '^hello' || fail "the text was not drawn at 80 columns"
tmux -L "$sock" send-keys x ':confirm q' Enter
wait_for_text 'Save changes to "f.txt"?' || fail "the :confirm q question is not drawn"
resize 70 22 'Save changes' || fail "the question was not drawn again after a resize"
wait_until '[ "$(row_of "^ello")" = 2 ] && grep -q "Save changes" "$scratch/cap"' \
  || fail "the text is not drawn under the question after a resize"
col=$(grep -m1 'Save changes' "$scratch/cap" | sed 's/Save.*//' | wc -c)
[ "$col" -gt 10 ] && [ "$col" -lt 30 ] || fail "the question is not centred at 70 columns (column $col)"
tmux -L "$sock" send-keys Escape
sleep 0.3
tmux -L "$sock" send-keys C-l
wait_until '! grep -q "Save changes" "$scratch/cap" && [ "$(row_of "^ello")" = 2 ] && [ "$(grep -c "^~ *$" "$scratch/cap")" = 19 ]'
grep -q 'Save changes' "$scratch/cap" && fail "the question stayed after Esc"
[ "$(row_of '^ello')" = 2 ] || fail "the text is shifted after the dialog"
[ "$(grep -c '^~ *$' "$scratch/cap")" = 19 ] || fail "the rows are not those of a 70x22 screen"

# :checktime of a file changed outside: the warning is drawn, wrapped.
touch -d '+10 sec' "$scratch/f.txt"
tmux -L "$sock" send-keys ':checktime' Enter
wait_for_text 'W12: Warning: File "f.txt" has changed' || fail "the :checktime warning is not drawn"
resize 50 20 'See ":help W12"' || fail "the warning was not drawn again after a resize"
wait_until 'grep -q "Load File" "$scratch/cap"' || fail "the warning's buttons are missing after a resize"
tmux -L "$sock" send-keys Enter
wait_until '! grep -q "Load File" "$scratch/cap"'
grep -q 'Load File' "$scratch/cap" && fail "the warning stayed after Enter"

# Writing over the changed file: the warning stays above the question.
touch -d '+20 sec' "$scratch/f.txt"
tmux -L "$sock" send-keys ':w' Enter
wait_for_text 'Do you really want to write to it' || fail "no question before writing over a changed file"
grep -q 'WARNING: The file has been changed' "$scratch/cap" || fail "the warning was overwritten by the question"
tmux -L "$sock" send-keys n
echo "ok dialogs_drawn"
