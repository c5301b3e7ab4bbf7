#!/usr/bin/env bash
# Message lines that must stay readable on a terminal: W15 of a sourced
# file whose lines switch from CR LF to LF is not written over by the
# output of the lines after it; a function typed at the command line
# keeps each ":" line, the output scrolling before the next one.
set -u
jub=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubmsglines

printf 'echo "crlf1"\r\necho "crlf2"\r\necho "lf3"\necho "lf4"\n' > "$scratch/mixed.jub"
start_in_terminal -N -u NONE -i NONE
wait_for_text '^~' || fail "the editor did not start"
tmux -L "$sock" send-keys ':source mixed.jub' Enter
wait_until 'grep -q "Press ENTER" "$scratch/cap"' || fail "no Enter prompt after the sourced file"
grep -q '^W15: Warning: Wrong line separator, ^M may be missing$' "$scratch/cap" \
  || fail "W15 is not on a line of its own"
grep -q '^lf3$' "$scratch/cap" || fail "the output after W15 is missing"

tmux -L "$sock" send-keys Enter ':function! F(x)' Enter 'if a:x' Enter 'return 5' Enter 'endif' Enter
wait_until 'grep -q "^:    endif" "$scratch/cap"' || fail "the typed lines did not arrive"
for line in ':function! F(x)' ':  if a:x' ':    return 5'; do
  grep -qxF -- "$line" "$scratch/cap" || fail "the line '$line' was written over"
done
tmux -L "$sock" send-keys 'endfunction' Enter ':echo "F gives" F(1)' Enter
wait_for 'F gives 5' || fail "the typed function does not work"
tmux -L "$sock" send-keys ':qa!' Enter
echo ok
