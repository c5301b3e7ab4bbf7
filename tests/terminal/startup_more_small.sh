#!/usr/bin/env bash
# Start-up messages on a terminal of fewer than 24 rows are paged by the
# terminal's own size: the first "-- More --" of an rc file that echoes 60
# lines at 40x8 shows its first line, also for "--cmd 'so rc'" and with
# "Error detected while processing" above the output of an rc file that
# has an error.
set -u
jub=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubstartmore

{ echo 'set nocp'; for i in $(seq 1 60); do echo "echo \"rc$i\""; done; } > "$scratch/rc"
{ printf 'set nocp\nnosuchcommand\n'; for i in $(seq 1 60); do echo "echo \"rc$i\""; done; } > "$scratch/bad"
echo text > "$scratch/f.txt"
# start_small ARGUMENTS...: the editor in a 40x8 terminal
start_small() {
  tmux -L "$sock" new-session -d -x 40 -y 8 \
    "cd '$scratch' && exec env HOME='$scratch/home' TMPDIR='$scratch/tmp' TERM=xterm-256color \
     ASAN_OPTIONS=detect_leaks=0 JUB_BACKEND=terminal '$jub' --cmd 'set go-=r go-=L go+=M' $*"
}
# check WHAT FIRST: the first page ends in "-- More --" and shows FIRST
check() {
  wait_for_text '^-- More --' || fail "$1: no more prompt"
  grep -q "^$2\$" "$scratch/cap" || fail "$1: the first page does not show '$2'"
  tmux -L "$sock" send-keys G
  wait_for_text '^Press ENTER' || fail "$1: no Enter prompt after G"
  grep -q '^rc60$' "$scratch/cap" || fail "$1: the last line is missing"
  tmux -L "$sock" send-keys Enter ':qa!' Enter
}

start_small -u rc f.txt
check "rc file" rc1
terminal_new_server
start_small -u NONE --cmd "'so rc'" f.txt
check "--cmd" rc1
terminal_new_server
start_small -u bad f.txt
check "rc error" 'Error detected while processing .*'
echo ok
