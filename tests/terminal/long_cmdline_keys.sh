#!/usr/bin/env bash
# A command line longer than the whole terminal, typed in one write: <Home>
# shows its start with the cursor after the ":", <End> its end, keys typed
# after <End> go in at the end, and the command that runs is the one typed.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jublongcmd
text=''
for i in $(seq 1 300); do text+="w$(printf %04d "$i")-x"; done   # 2,100 bytes
start_in_terminal -N -u NONE -i NONE
wait_for_text '^~' || fail "the editor did not start"
tmux -L "$sock" send-keys -l ":let g:v = '$text"
wait_for_text "w0300-x" || fail "the end of the typed line is not shown"
tmux -L "$sock" send-keys Home
wait_for_text "^:let g:v = 'w0001-x" || fail "<Home> does not show the start of the line"
row=$(grep -n "^:let g:v = 'w0001-x" "$scratch/cap" | cut -d: -f1)
cursor=$(tmux -L "$sock" display -p '#{cursor_y} #{cursor_x}')
[ "$cursor" = "$((row - 1)) 1" ] || fail "after <Home> the cursor is at '$cursor', not after the ':' in row $((row - 1))"
tmux -L "$sock" send-keys End
wait_for_text "w0300-x" || fail "<End> does not show the end of the line"
tmux -L "$sock" send-keys -l "END'"
tmux -L "$sock" send-keys Enter
tmux -L "$sock" send-keys -l ":call writefile([g:v], 'out')"
tmux -L "$sock" send-keys Enter
wait_until '[ -f "$scratch/out" ]' || fail "the command after the long line did not run"
[ "$(cat "$scratch/out")" = "${text}END" ] || fail "the line that ran is not the one typed: $(tail -c 40 "$scratch/out")"
echo ok
