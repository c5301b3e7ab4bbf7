#!/usr/bin/env bash
# The terminal's title: the editor names the file, its flags and its
# directory there, follows 'titlestring', and gives the terminal back the
# title it had before when it ends (read through tmux's pane title).
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubtitle
echo hello > "$scratch/in"

tmux -L "$sock" new-session -d -x 80 -y 24 "sleep 600"
tmux -L "$sock" set-option -g remain-on-exit on
tmux -L "$sock" select-pane -T "shell title"
tmux -L "$sock" respawn-pane -k \
  "cd '$scratch' && exec env HOME='$scratch/home' TMPDIR='$scratch/tmp' TERM=xterm-256color \
   ASAN_OPTIONS=detect_leaks=0 JUB_BACKEND=terminal '$jub' --cmd 'set go+=M' -N -u NONE in"
# respawning keeps the pane's title
title() { tmux -L "$sock" display -p '#{pane_title}'; }
# wait_title TITLE...: waits until the title is one of them
wait_title() {
  local t want
  for _ in $(seq 300); do
    t=$(title)
    for want in "$@"; do [ "$t" = "$want" ] && return 0; done
    sleep 0.1
  done
  return 1
}
wait_for_text "hello" || fail "the file never showed"
wait_title "in (~) - JUB" "in ($scratch) - JUB" \
  || fail "title '$(title)', expected the file and its directory"
tmux -L "$sock" send-keys 'ix' Escape
wait_title "in + (~) - JUB" "in + ($scratch) - JUB" \
  || fail "title '$(title)' after a change"
tmux -L "$sock" send-keys ':set titlestring=%t%m\ here' Enter
wait_title "in[+] here" || fail "title '$(title)' with 'titlestring'"
tmux -L "$sock" send-keys ':q!' Enter
for _ in $(seq 300); do
  [ "$(tmux -L "$sock" display -p '#{pane_dead}')" = 1 ] && break
  sleep 0.1
done
[ "$(tmux -L "$sock" display -p '#{pane_dead}')" = 1 ] || fail "the editor did not end"
[ "$(title)" = "shell title" ] || fail "title '$(title)' after the end, expected the old one back"
echo ok
