#!/usr/bin/env bash
# 'guioptions' in a real terminal: without "T" the toolbar's empty row goes
# to the text and comes back with it; without "r" the right scroll bar
# column goes to the text; the wheel (an SGR report) over the lower window,
# which is not the current one, scrolls that window.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubguiopt
seq 1 100 | sed 's/^/line /' > "$scratch/in"

start_in_terminal -N -u NONE --cmd "'set go+=r'" in
wait_for_text "100L" || fail "the file never showed"
row() { sed -n "$(($1 + 1))p" "$scratch/cap" | cut -c1-70 | sed 's/ *$//'; }   # without the bar column
[ -z "$(row 0)" ] || fail "no empty toolbar row at the top: '$(row 0)'"
tmux -L "$sock" send-keys ':set go-=T' Enter
wait_until '[ "$(row 0)" = "line 1" ]'
[ "$(row 0)" = "line 1" ] || fail "the toolbar row was not given back: row 0 is '$(row 0)'"
tmux -L "$sock" send-keys ':set go+=T' Enter
wait_until '[ -z "$(row 0)" ] && [ "$(row 1)" = "line 1" ]'
[ -z "$(row 0)" ] && [ "$(row 1)" = "line 1" ] || fail "the toolbar row did not come back"
# the right bar takes the last column; without "r" the text reaches it
tmux -L "$sock" send-keys ':set go-=r' Enter ':echo &columns' Enter
wait_for_text '^80 *$' || fail "'columns' did not grow to 80 without the right bar"
tmux -L "$sock" send-keys ':set go+=r' Enter ':split' Enter
wait_for_text '^in *$' || fail "no status line after :split"
# the lower window's first row (0-based): the row below the first status line
lower=$(grep -n '^in *$' "$scratch/cap" | head -1 | cut -d: -f1)
# wheel down (button 65) over the lower window, at its second row
tmux -L "$sock" send-keys -H $(printf '\033[<65;10;%dM' $((lower + 2)) | od -An -tx1)
wait_until '[ "$(row $lower)" = "line 4" ]'
[ "$(row $lower)" = "line 4" ] || fail "the wheel did not scroll the lower window: its first row is '$(row $lower)'"
[ "$(row 1)" = "line 1" ] || fail "the wheel scrolled the current window"
tmux -L "$sock" send-keys ':qa!' Enter
echo ok
