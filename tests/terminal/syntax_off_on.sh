#!/usr/bin/env bash
# ":syntax on" typed alone in a terminal colours a C file (it switches
# file-type detection on); ":syntax off" takes the colours away and
# ":syntax on" brings them back. The pane's escape sequences are read back:
# the comment's row has a colour before the comment only while syntax is on.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubsynoffon
printf 'int x; /* note */\nint y;\n' > "$scratch/f.c"

E=$'\033'
# The comment's row, with its escape sequences, into $scratch/cap.
comment_row() { tmux -L "$sock" capture-pane -e -p 2>/dev/null | grep "note" > "$scratch/cap"; }
# coloured: a colour escape comes right before the comment.
coloured() { comment_row; grep -q "${E}\[[0-9;]*m/\* note" "$scratch/cap"; }
plain() { comment_row; grep -q "int x; /\* note \*/" "$scratch/cap" && ! grep -q "${E}\[[0-9;]*m/\* note" "$scratch/cap"; }
wait_cond() { for _ in $(seq 300); do "$1" && return 0; sleep 0.1; done; return 1; }

start_in_terminal -u NONE -N f.c
wait_for_text 'int y;' || fail "the file is not shown"
wait_cond plain || fail "coloured before syntax was switched on"
tmux -L "$sock" send-keys ':syntax on' Enter
wait_cond coloured || fail "':syntax on' does not colour the comment"
tmux -L "$sock" send-keys ':syntax off' Enter
wait_cond plain || fail "':syntax off' leaves the colours"
tmux -L "$sock" send-keys ':syntax on' Enter
wait_cond coloured || fail "':syntax on' after ':syntax off' does not colour the comment again"
tmux -L "$sock" send-keys ':qa!' Enter
echo ok
