#!/usr/bin/env bash
# CTRL-C stops a sourced ":while" loop that calls no function; inside
# ":try" the interrupt is caught as "Jub:Interrupt".
set -u
jub=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubloopint
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }
screen_text() { tmux -L "$sock" capture-pane -p; }
wait_for() {
  for _ in $(seq 300); do screen_text | grep -q "$1" && return 0; sleep 0.1; done
  return 1
}

mkdir -p "$scratch/home"
# each makes a file as its loop starts
printf 'let g:n = 0\ncall writefile([], "looping")\nwhile 1\n  let g:n += 1\nendwhile\n' > "$scratch/loop.jub"
printf 'let g:m = 0\ntry\n  call writefile([], "trying")\n  while 1\n    let g:m += 1\n  endwhile\ncatch /^Jub:Interrupt$/\n  let g:caught = "caught"\nendtry\n' > "$scratch/tryloop.jub"
# Waits until the file is made; 1 when it never is.
wait_for_file() {
  for _ in $(seq 300); do [ -e "$scratch/$1" ] && return 0; sleep 0.1; done
  return 1
}
tmux -L "$sock" new-session -d -x 80 -y 24 \
  "cd '$scratch'; HOME='$scratch/home' ASAN_OPTIONS=detect_leaks=0 '$jub' -N -u NONE -i NONE; sleep 30"
wait_for '^~' || { echo "FAIL: the editor did not start"; screen_text; exit 1; }
tmux -L "$sock" send-keys ':source loop.jub' Enter
wait_for_file looping || { echo "FAIL: the loop did not start"; screen_text; exit 1; }
tmux -L "$sock" send-keys C-c
# (keys that come before the interrupt is taken are dropped with it)
wait_for 'Press ENTER' || { echo "FAIL: CTRL-C did not stop the loop"; screen_text; exit 1; }
tmux -L "$sock" send-keys ':echo "passes" (g:n > 0)' Enter
check "CTRL-C stops the loop" 'wait_for "^passes 1"'
tmux -L "$sock" send-keys ':source tryloop.jub' Enter
wait_for_file trying || { echo "FAIL: the loop inside :try did not start"; screen_text; exit 1; }
tmux -L "$sock" send-keys C-c
tmux -L "$sock" send-keys ':echo g:caught' Enter
check "inside :try the interrupt is caught" 'wait_for "^caught"'
tmux -L "$sock" send-keys ':qa!' Enter
[ $fail = 0 ] || screen_text
exit $fail
