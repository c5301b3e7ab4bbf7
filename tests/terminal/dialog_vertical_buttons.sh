#!/usr/bin/env bash
# 'guioptions' "v" stacks the buttons of a dialog one under the other;
# without it they stand in one row.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubdlgv
printf 'text\n' > "$scratch/in"

start_in_terminal -N -u NONE in
wait_for_text '^text' || fail "the file is not shown"
tmux -L "$sock" send-keys ':call confirm("Pick one", "&Alpha\n&Beta\n&Gamma")' Enter
wait_for_text '\[Alpha\]' || fail "no dialog"
# the buttons can reach the terminal one after the other
wait_for_text '\[Alpha\]  *Beta  *Gamma' || fail "the buttons are not in one row"
tmux -L "$sock" send-keys Escape
tmux -L "$sock" send-keys ':set go+=v' Enter ':call confirm("Pick one", "&Alpha\n&Beta\n&Gamma")' Enter
# the rows of the buttons; the first dialog may still show for a moment
rows() {
  a=$(grep -n '\[Alpha\]' "$scratch/cap" | head -1 | cut -d: -f1)
  b=$(grep -n ' Beta *$' "$scratch/cap" | head -1 | cut -d: -f1)
  c=$(grep -n ' Gamma *$' "$scratch/cap" | head -1 | cut -d: -f1)
  [ -n "$a" ] && [ "$b" = $((a + 1)) ] && [ "$c" = $((a + 2)) ]
}
wait_until rows || fail "the buttons are not stacked ($a $b $c)"
tmux -L "$sock" send-keys Escape
echo ok
