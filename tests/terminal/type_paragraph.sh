#!/usr/bin/env bash
# Typing in a real terminal: a short paragraph with 'autoindent', a line
# opened below, a typo taken back with Backspace, then ":wq" writes it.
set -u
jub=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubtype
fail() { echo "FAIL: $*"; tmux -L "$sock" capture-pane -p; exit 1; }
printf 'notes:\n' > "$scratch/in"

tmux -L "$sock" new-session -d -x 80 -y 24 \
  "cd '$scratch' && env HOME='$scratch/home' TMPDIR='$scratch/tmp' TERM=xterm-256color \
   ASAN_OPTIONS=detect_leaks=0 JUB_BACKEND=terminal '$jub' --cmd 'set go+=M' -N in; echo \$? > status; sleep 30"
wait_for '"in"' || fail "the editor did not start"
tmux -L "$sock" send-keys ':set ai bs=2' Enter
tmux -L "$sock" send-keys o '    The first line,' Enter 'the second linx' BSpace 'e.' Enter Enter 'After a blank one.' Escape
# an Esc followed at once by ':' would read as one Alt key
sleep 1.5
tmux -L "$sock" send-keys ':wq' Enter
for _ in $(seq 300); do [ -s "$scratch/status" ] && break; sleep 0.1; done
[ "$(cat "$scratch/status" 2>/dev/null)" = 0 ] || fail "the editor did not end with status 0"
printf 'notes:\n    The first line,\n    the second line.\n\n    After a blank one.\n' > "$scratch/want"
cmp -s "$scratch/want" "$scratch/in" || { diff "$scratch/want" "$scratch/in"; fail "the file differs"; }
echo ok
