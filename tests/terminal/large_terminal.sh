#!/usr/bin/env bash
# A full-screen terminal of 400 x 100 cells (more than 64 KB of cells)
# shows the file: its lines fill the text rows and the file message stands
# on the last row, with no allocation error.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jublarge
fail() { echo "FAIL: $*"; cut -c1-120 "$scratch/cap" 2>/dev/null; exit 1; }
seq 1 300 > "$scratch/in"

tmux -L "$sock" new-session -d -x 400 -y 100 \
  "cd '$scratch' && exec env HOME='$scratch/home' TMPDIR='$scratch/tmp' TERM=xterm-256color \
   ASAN_OPTIONS=detect_leaks=0 JUB_BACKEND=terminal '$jub' --cmd 'set go-=r go+=M' -N in"
for _ in $(seq 300); do
  tmux -L "$sock" capture-pane -p > "$scratch/cap" 2>/dev/null
  # The file message can reach the terminal before the text rows do:
  # wait for both.
  grep -q '300L' "$scratch/cap" &&
    [ "$(sed -n 99p "$scratch/cap" | sed 's/ *$//')" = "98" ] && break
  sleep 0.1
done
[ "$(wc -l < "$scratch/cap")" -eq 100 ] || fail "the capture is not 100 rows"
grep -q 'farmalloc\|E342' "$scratch/cap" && fail "an allocation error is shown"
last=$(sed -n 100p "$scratch/cap" | sed 's/ *$//')
[ "$last" = '"in" 300L, 1092C' ] || fail "last row is '$last'"
[ "$(sed -n 2p "$scratch/cap" | sed 's/ *$//')" = "1" ] || fail "line 1 is not below the toolbar row"
[ "$(sed -n 99p "$scratch/cap" | sed 's/ *$//')" = "98" ] || fail "the text rows do not end at line 98"
echo ok
