#!/usr/bin/env bash
# A resize made while the editor is suspended is taken when it continues:
# after CTRL-Z, a resize of the terminal and "fg", the text fills the new
# height.
set -u
jub=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubsusp
seq 1 100 > "$scratch/in"
tmux -L "$sock" new-session -d -x 80 -y 24 "env -i PATH='$PATH' HOME='$scratch/home' TERM=xterm-256color PS1='$ ' bash --norc --noprofile"
tmux -L "$sock" send-keys "cd '$scratch' && ASAN_OPTIONS=detect_leaks=0 JUB_BACKEND=terminal '$jub' --cmd 'set go-=r go+=M' -u NONE -N in" Enter
wait_for_text '^22$' || fail "the editor did not start"
tmux -L "$sock" send-keys C-z
wait_for_text 'Stopped' || fail "CTRL-Z did not suspend the editor"
tmux -L "$sock" resize-window -x 60 -y 30
sleep 0.3
tmux -L "$sock" send-keys fg Enter
wait_for_text '^28$' || fail "the text does not fill the 30 rows after fg"
grep -q '^29$' "$scratch/cap" && fail "more text rows than the screen has"
echo "ok resize_suspended"
