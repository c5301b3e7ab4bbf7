#!/usr/bin/env bash
# Diff windows side by side stay aligned when the terminal is resized: the
# windows get new heights, and the redraw at the new size lines them up
# again at once, not at the next key. Two windows on one file and one on
# the other, whose cursors stand on different lines, so that each window
# keeps its own cursor on screen in its own way. After each resize every
# row shows the same line number in all windows (the second file has extra
# lines, shown against filler rows).
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubdiffresize
for i in $(seq 1 200); do echo "line $i"; done > "$scratch/a.txt"
for i in $(seq 1 200); do echo "line $i"; ((i % 17 == 0)) && echo "extra $i"; done > "$scratch/b.txt"
start_in_terminal -u NONE -i NONE -N -d a.txt b.txt
# (the file messages of the start name b.txt before any window is drawn:
# the status lines are waited for)
wait_until 'grep -q "a.txt  *b.txt" "$scratch/cap"' || fail "the diff windows are not shown"
# A second window on the first file; then in turn each window scrolls and
# goes to the next change, and the terminal takes a new size.
tmux -L "$sock" send-keys -t0 -l ':vsplit'
tmux -L "$sock" send-keys -t0 Enter
wait_until 'grep -q "a.txt  *a.txt  *b.txt" "$scratch/cap"' || fail "the second window is not shown"
# Rows of the text: the windows that show a line on a row all show the same
# line number there (a filler row or "extra" stands across nothing to
# compare).
aligned() {
  awk -F'|' '{ l = ""
      for (i = 1; i <= NF; i++) if (match($i, /line [0-9]+/)) {
        t = substr($i, RSTART, RLENGTH); if (l != "" && t != l) bad = 1; l = t; n++ } }
    END { exit !(n > 0 && !bad) }' "$scratch/cap"
}
for size in "100 30" "120 12" "90 20" "140 9" "100 25" "110 14"; do
  read -r w h <<< "$size"
  # (the command leaves a file: a message could be drawn over by a
  # resize the terminal repeats)
  tmux -L "$sock" send-keys -t0 C-w w C-e C-e
  tmux -L "$sock" send-keys -t0 -l "]c:call writefile([], 'before-${w}x$h')"
  tmux -L "$sock" send-keys -t0 Enter
  wait_until '[ -e "$scratch/before-${w}x$h" ]' || fail "the keys before the resize to ${w}x$h were not taken"
  wait_until aligned || fail "the windows are not aligned before the resize to ${w}x$h"
  tmux -L "$sock" resize-window -t0 -x "$w" -y "$h"
  # the status lines stand on the last row but one of the new size
  wait_until '[ "$(wc -l < "$scratch/cap")" -ge "$h" ] && sed -n "$((h - 1))p" "$scratch/cap" | grep -q "b.txt"' \
    || fail "no screen of ${w}x$h"
  wait_until aligned || fail "the windows are not aligned at ${w}x$h"
done
tmux -L "$sock" send-keys -t0 -l ':qa!'
tmux -L "$sock" send-keys -t0 Enter
echo ok
