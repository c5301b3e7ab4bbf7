#!/usr/bin/env bash
# Windows in a real terminal: ":split" shows two windows with their status
# lines, CTRL-W v a separator column, CTRL-W j moves the cursor down into
# the lower window, and ":close" and CTRL-W o give the rows back.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubsplit
seq 1 100 | sed 's/^/line /' > "$scratch/in"

start_in_terminal -N in
wait_for_text "100L" || fail "the file never showed"
tmux -L "$sock" send-keys ':split' Enter
# two status lines naming the file: one per window
wait_until '[ "$(grep -c "^in *$" "$scratch/cap")" = 2 ]'
[ "$(grep -c '^in *$' "$scratch/cap")" = 2 ] || fail "no two status lines after :split"
tmux -L "$sock" send-keys C-w v
wait_for_text '^line 1 *|line 1' || fail "no separator after CTRL-W v"
# the lower window starts below the first status line
upper_status=$(grep -n '^in' "$scratch/cap" | head -1 | cut -d: -f1)
tmux -L "$sock" send-keys C-w j
for _ in $(seq 300); do
  y=$(tmux -L "$sock" display -p '#{cursor_y}')
  [ "$y" -ge "$upper_status" ] && break
  sleep 0.1
done
[ "$y" -ge "$upper_status" ] || fail "CTRL-W j left the cursor on row $y"
tmux -L "$sock" send-keys ':close' Enter
tmux -L "$sock" send-keys C-w o
wait_until '! grep -q "|" "$scratch/cap" && [ "$(grep -c "^in *$" "$scratch/cap")" = 0 ] && grep -q "^line 20$" "$scratch/cap"'
grep -q '|' "$scratch/cap" && fail "the separator stayed after CTRL-W o"
[ "$(grep -c '^in *$' "$scratch/cap")" = 0 ] || fail "a status line stayed with one window"
grep -q '^line 20$' "$scratch/cap" || fail "the one window does not fill the screen"
echo ok
