#!/usr/bin/env bash
# The end of the session never waits for a key: after an error was shown
# (E325 here, answered Edit anyway), SIGTERM and SIGHUP end the editor at
# once, with exit status 1, where the exit would otherwise wait for Enter.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
command -v tmux >/dev/null || { echo "skip: no tmux"; exit 0; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/jubend.XXXXXX")
sock=""
trap '[ -n "$sock" ] && tmux -L "$sock" kill-server 2>/dev/null; scratch_remove "$scratch"' EXIT
fail() { echo "FAIL: $*"; tmux -L "$sock" capture-pane -p | sed 's/^/  | /'; exit 1; }

for sig in TERM HUP; do
  rm -rf "$scratch/$sig"; mkdir -p "$scratch/$sig/home"
  printf 'hello\n' > "$scratch/$sig/in"
  printf 'not a swap file\n' > "$scratch/$sig/in.swp"
  [ -n "$sock" ] && tmux -L "$sock" kill-server 2>/dev/null
  sock="jubend$sig$$"
  tmux -L "$sock" new-session -d -x 80 -y 24 \
    "cd '$scratch/$sig' && env HOME='$scratch/$sig/home' TERM=xterm-256color \
     ASAN_OPTIONS=detect_leaks=0 JUB_BACKEND=terminal '$jub' --cmd 'set go+=M' in; echo \"EXITED \$?\"; sleep 60"
  wait_for "Edit anyway" || fail "$sig: no swap question"
  tmux -L "$sock" send-keys e
  wait_for '"in" 1 line' || fail "$sig: the file is not shown after E325"
  shell=$(tmux -L "$sock" list-panes -F '#{pane_pid}' | head -1)
  editor=$(pgrep -P "$shell" | head -1)
  [ -n "$editor" ] || fail "$sig: no editor process"
  kill -"$sig" "$editor"
  wait_for "EXITED 1" || fail "SIG$sig: the editor did not end"
done
echo ok
