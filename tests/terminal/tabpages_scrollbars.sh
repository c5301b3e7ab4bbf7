#!/usr/bin/env bash
# Going through the tab pages without a redraw between (":mksession",
# ":tabnext 2 | tabnext 1") with the default scroll bars: the left bar of a
# tab page with a vertical split takes a column, and coming back to a tab
# page without one gives it back: its window has all the columns again and
# no separator is left in it.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubtabbars

start_in_terminal -N -u NONE --cmd "'set go+=rL'"
wait_for_text '^~' || fail "the editor never showed"
tmux -L "$sock" send-keys ':tabnew' Enter ':vsplit' Enter ':echo winwidth(1) winwidth(2) &columns "split"' Enter
wait_for_text '^ *39 38 78 split *$' || fail "the split tab page does not have the left bar's column taken"
tmux -L "$sock" send-keys ':tabnext 1' Enter ':echo winwidth(1) &columns "first"' Enter
wait_for_text '^79 79 first *$' || fail "the first tab page is not 79 columns wide"
# separators would stand in the text rows (the tab line is row 0)
no_separator() { ! sed -n '2,22p' "$scratch/cap" | grep -q '|'; }
tmux -L "$sock" send-keys ':mksession! sess' Enter ':echo winwidth(1) &columns "saved"' Enter
wait_for_text '^79 79 saved *$' || fail ":mksession left the window narrower than the screen"
no_separator || fail ":mksession left a separator in the window"
tmux -L "$sock" send-keys ':tabnext 2 | tabnext 1' Enter ':echo winwidth(1) &columns "done"' Enter
wait_for_text '^79 79 done *$' || fail "going through the tab pages left the window narrower than the screen"
no_separator || fail "going through the tab pages left a separator in the window"
tmux -L "$sock" send-keys ':tabnext 2' Enter ':echo winwidth(1) winwidth(2) &columns "back"' Enter
wait_for_text '^ *39 38 78 back *$' || fail "the split tab page lost its widths"
tmux -L "$sock" send-keys ':qa!' Enter
echo ok
