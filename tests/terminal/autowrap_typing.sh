#!/usr/bin/env bash
# Typing a paragraph on a real terminal with 'textwidth' 30: each line
# breaks at the last blank that fits as the words arrive, the screen shows
# the broken lines while typing goes on, and the file written holds the
# same greedy wrap as the text formatted at once.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubwrap
fail() { echo "FAIL: $*"; tmux -L "$sock" capture-pane -p | sed 's/^/  | /'; exit 1; }

mkdir -p "$scratch/home"
text="The editor breaks each line at the last blank before the text width while the user types, so a paragraph comes out wrapped."
tmux -L "$sock" new-session -d -x 80 -y 24 \
  "cd '$scratch' && env HOME='$scratch/home' TERM=xterm-256color \
   ASAN_OPTIONS=detect_leaks=0 JUB_BACKEND=terminal '$jub' --cmd 'set go+=M' -u NONE -N new.txt; echo EXITED; sleep 60"
wait_for "new.txt" || fail "the editor did not start"
tmux -L "$sock" send-keys ':set tw=30 fo=t nojs' Enter i
# type the first half, look at the screen, then the rest
tmux -L "$sock" send-keys -l "${text:0:60}"
wait_for "The editor breaks each line at" || fail "the first line was not broken while typing"
tmux -L "$sock" send-keys -l "${text:60}"
tmux -L "$sock" send-keys Escape
wait_for "a paragraph comes out wrapped." || fail "the last words did not arrive"
tmux -L "$sock" send-keys ':wq' Enter
wait_for "EXITED" || fail "the editor did not end"
python3 -c 'import sys, textwrap; print(textwrap.fill(sys.argv[1], width=30))' "$text" > "$scratch/want"
diff "$scratch/want" "$scratch/new.txt" || fail "the typed paragraph differs from the greedy wrap"
echo ok
