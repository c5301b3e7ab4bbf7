#!/usr/bin/env bash
# An error given while the editor exits, or just before it, is seen: the
# exit waits for Enter (an error of a JubLeavePre autocommand, ":echoerr"
# before ":q"). Start-up errors show on the screen too: "-U" with a file
# that cannot be read (E230), "-q" with an error file that cannot be read
# (E40, then status 3 after Enter).
set -u
jub=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubexiterr

# Runs the editor with ARGUMENTS in a new session (on a socket of its
# own: the last one may still be going away) that says how it ended.
sock0=$sock
runs=0
run() {
  tmux -L "$sock" kill-server 2>/dev/null
  runs=$((runs + 1))
  sock=${sock0}_$runs
  tmux -L "$sock" new-session -d -x 80 -y 24 \
    "cd '$scratch' && env HOME='$scratch/home' TMPDIR='$scratch/tmp' TERM=xterm-256color \
     ASAN_OPTIONS=detect_leaks=0 JUB_BACKEND=terminal '$jub' --cmd 'set go-=r go-=L go+=M' -N -i NONE $*; \
     echo EXITED \$?; sleep 60"
}
# Types KEYS, then waits until the screen shows TEXT with the Enter prompt
# and the editor still running; Enter then ends it with STATUS.
exit_waits() {
  local what=$1 keys=$2 text=$3 status=$4
  [ -n "$keys" ] && tmux -L "$sock" send-keys "$keys" Enter
  want=$text
  wait_until 'grep -qF -- "$want" "$scratch/cap" && grep -q "Press ENTER" "$scratch/cap"' \
    || fail "$what: no '$text' with the Enter prompt"
  grep -q EXITED "$scratch/cap" && fail "$what: the editor did not wait"
  tmux -L "$sock" send-keys Enter
  wait_for "EXITED $status" || fail "$what: Enter did not end it with status $status"
}

run -u NONE --cmd "'au JubLeavePre * call Nosuch()'"
wait_for_text '^~' || fail "the editor did not start"
exit_waits "JubLeavePre error" ":q" "E117: Unknown function: Nosuch" 0

run -u NONE
wait_for_text '^~' || fail "the editor did not start"
exit_waits ":echoerr before :q" ':echoerr "boom" | q' "boom" 0

run -u NONE -U /nonexist/g
wait_until "grep -qF 'E230: Cannot read from \"/nonexist/g\"' \"\$scratch/cap\" && grep -q 'Press ENTER' \"\$scratch/cap\"" \
  || fail "-U: E230 is not on the screen"
tmux -L "$sock" send-keys Enter ':qa!' Enter
wait_for "EXITED 0" || fail "-U: the editor did not go on after Enter"

run -u NONE -q nosuch.err
exit_waits "-q unreadable" "" "E40: Can't open errorfile nosuch.err" 3
echo ok
