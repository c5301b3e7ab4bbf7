#!/usr/bin/env bash
# Badly spelled words are marked on a real terminal: with a word list made
# by :mkspell and 'spell' on, "wrold" is drawn underlined (undercurl where
# the terminal has none), the good words around it plain; after Insert mode
# ends the word typed last is marked too.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubspell
fail() { echo "FAIL: $*"; tmux -L "$sock" capture-pane -e -p | cat -v | sed 's/^/  | /' | head -8; exit 1; }

mkdir -p "$scratch/home" "$scratch/spell"
printf 'hello\nworld\nthe\nfox\n' > "$scratch/words"
printf 'Hello wrold the fox\n' > "$scratch/in.txt"
tmux -L "$sock" new-session -d -x 80 -y 24 \
  "cd '$scratch' && env HOME='$scratch/home' TERM=xterm-256color \
   ASAN_OPTIONS=detect_leaks=0 JUB_BACKEND=terminal '$jub' --cmd 'set go+=M' -u NONE -N in.txt; echo EXITED; sleep 60"
wait_for "in.txt" || fail "the editor did not start"
tmux -L "$sock" send-keys ':silent mkspell! spell/en words' Enter
tmux -L "$sock" send-keys ':set rtp=. spl=en spell' Enter
wait_for ":set rtp=. spl=en spell" || fail "the command was not typed"
E=$'\033'
# underlined WORD: waits until WORD in the line of the text is drawn
# underlined; the line with its escapes stays in $line
underlined() {
  for _ in $(seq 300); do
    line=$(tmux -L "$sock" capture-pane -e -p | grep -m1 "fox")
    echo "$line" | grep -Eq "${E}\[4(:3)?m(${E}\[[0-9;:]*m)*$1" && return 0
    sleep 0.1
  done
  return 1
}
underlined wrold || fail "wrold is not underlined"
echo "$line" | grep -Eq "${E}\[4(:3)?m(${E}\[[0-9;:]*m)*(Hello|the|fox)" && fail "a good word is underlined"
tmux -L "$sock" send-keys 'A brwn' Escape
wait_for "fox brwn" || fail "the typed word did not arrive"
underlined brwn || fail "the typed word is not marked after Insert mode"
tmux -L "$sock" send-keys ':qa!' Enter
wait_for "EXITED" || fail "the editor did not end"
echo ok
