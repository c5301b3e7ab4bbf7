#!/usr/bin/env bash
# A key code split between two reads (as over a slow line) is put together
# again: the rest is waited for up to 'ttimeoutlen', so Esc O and, a moment
# later, "A" are the <Up> key in Insert mode, not Esc, "O" and "A". (An Esc
# alone waits only for bytes sent with it: see esc_then_keys.sh.)
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubsplitcode
printf 'line1\nline2\n' > "$scratch/f.txt"
start_in_terminal -N f.txt
wait_for_text '^line1' || fail "the editor did not start"
tmux -L "$sock" send-keys -l ':set ttimeout ttm=5000 showmode'
tmux -L "$sock" send-keys Enter
tmux -L "$sock" send-keys -l 'jA'
wait_for_text -- '-- INSERT --' || fail "no Insert mode"
tmux -L "$sock" send-keys -l $'\033O'
sleep 0.2   # the code's last byte comes in a later read
tmux -L "$sock" send-keys -l 'AZ'
wait_for_text '^line1Z' || fail "Esc and OA were not the <Up> key"
tmux -L "$sock" send-keys -l $'\033:wq\r'
wait_until '[ "$(cat "$scratch/f.txt")" = "$(printf "line1Z\nline2")" ]' || fail "the file holds '$(cat "$scratch/f.txt")'"
echo ok
