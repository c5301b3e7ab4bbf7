#!/usr/bin/env bash
# A paste is text whatever flag is set: after a typed CTRL-C on a screen
# too small for its message (10x1, 1x1, 2x2, 1x10: the more prompt opens
# with the interrupt still set) a paste holding a command is dropped
# whole; so is one that comes in two writes after a CTRL-C, and one that
# an interrupt (SIGINT) breaks into while it is read. None of the pasted
# commands runs, and the editor takes typed commands afterwards.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubpasteintr
keys() { tmux -L "$sock" send-keys "$@"; }
start=$(printf '\033[200~') end=$(printf '\033[201~')
cmd=':call writefile([1], "PW")'$'\r'

# the editor must take a typed command: it writes the file NAME
alive() {
  tmux -L "$sock" resize-window -x 80 -y 24
  keys -l "$(printf '\033:call writefile(["ok"], "%s")\r' "$1")"
  for i in $(seq 300); do
    [ -f "$scratch/$1" ] && return 0
    # a prompt left open takes the Escape sent again
    ((i % 30 == 0)) && keys -l "$(printf '\033:call writefile(["ok"], "%s")\r' "$1")"
    sleep 0.1
  done
  return 1
}

printf 'text\n' > "$scratch/t.txt"
start_in_terminal -n -N -u NONE -i NONE t.txt
wait_for_text '^text' || fail "the editor did not start"
for size in 10x1 1x1 2x2 1x10; do
  tmux -L "$sock" resize-window -x "${size%x*}" -y "${size#*x}"
  sleep 0.3
  keys -H 03
  sleep 0.3
  keys -l "$start$cmd$end"
  alive "a$size" || fail "$size: the editor does not take commands after CTRL-C and a paste"
  [ ! -e "$scratch/PW" ] || fail "$size: a pasted command ran after CTRL-C"
done

# after a CTRL-C, a paste whose end comes in a later write
tmux -L "$sock" resize-window -x 10 -y 1
keys -H 03
keys -l "$start:echo"
sleep 0.5
keys -l "$(printf '\r')$cmd$cmd$end"
alive split || fail "the editor does not take commands after a paste in two writes"
[ ! -e "$scratch/PW" ] || fail "the rest of a paste after CTRL-C ran"

# an interrupt while a paste is read: the rest of it is dropped
pid=$(tmux -L "$sock" display -p '#{pane_pid}')
keys -l "$start"'text '
sleep 0.5
kill -INT "$pid"
sleep 0.5
# (the editor sees the interrupt when the next bytes wake it)
keys -l 'more '
sleep 0.5
keys -l "$(printf '\033')$cmd$end"
alive sigint || fail "the editor does not take commands after an interrupted paste"
[ ! -e "$scratch/PW" ] || fail "the rest of an interrupted paste ran"
keys -l "$(printf '\033:qa!\r')"
echo ok
