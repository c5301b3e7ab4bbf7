#!/usr/bin/env bash
# Opening a FIFO waits as for any slow input, and CTRL-C ends the wait:
# without a writer (the open itself must not block) and with a writer that
# keeps it open and sends nothing.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
command -v tmux >/dev/null || { echo "skip: no tmux"; exit 0; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/jubfifo.XXXXXX")
sock=""
writer=""
trap '[ -n "$writer" ] && kill "$writer" 2>/dev/null; [ -n "$sock" ] && tmux -L "$sock" kill-server 2>/dev/null; scratch_remove "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/tmp"
mkfifo "$scratch/pipe"

for kind in nowriter silentwriter; do
  if [ "$kind" = silentwriter ]; then
    (exec 3>"$scratch/pipe"; sleep 60) &
    writer=$!
  fi
  sock="jubfifo$kind$$"
  tmux -L "$sock" new-session -d -x 80 -y 24 \
    "cd '$scratch' && exec env HOME='$scratch/home' TMPDIR='$scratch/tmp' TERM=xterm-256color \
     ASAN_OPTIONS=detect_leaks=0 JUB_BACKEND=terminal '$jub' --cmd 'set go+=M' -N -n pipe"
  # the file message starts as the reading starts
  wait_for_text '^"pipe"' || fail "$kind: the reading did not start"
  tmux -L "$sock" send-keys C-c
  wait_for_text 'Interrupted'
  grep -q '"pipe" Interrupted' "$scratch/cap" || fail "$kind: CTRL-C does not end the wait for the FIFO"
  tmux -L "$sock" kill-server 2>/dev/null
done
echo ok
