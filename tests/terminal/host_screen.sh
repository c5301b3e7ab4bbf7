#!/usr/bin/env bash
# The terminal back end as a person meets it in tmux: the whole terminal is
# painted in the alternate screen, a resize repaints at the new size, the
# terminal comes back as it was when the session ends (SIGTERM) and when
# the program crashes (SIGSEGV), and suspending and "fg" give the terminal
# away and take it back.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../scratch.bash"
jub=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
command -v tmux >/dev/null || { echo "skip: no tmux"; exit 0; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/jubterm.XXXXXX")
sock="jubhost$$"
trap 'tmux -L "$sock" kill-server 2>/dev/null; scratch_remove "$scratch"' EXIT
mkdir -p "$scratch/home"
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }

# Waits until a tmux format has the value; 1 when it never does.
wait_for() {
  for _ in $(seq 300); do
    [ "$(tmux -L "$sock" display -p "$1")" = "$2" ] && return 0
    sleep 0.1
  done
  return 1
}

# Waits until the shell condition holds; 1 when it never does.
wait_until() {
  for _ in $(seq 300); do
    eval "$1" && return 0
    sleep 0.1
  done
  return 1
}

# One row of the pane: its cells without colour codes, and its colour codes.
row_text() { tmux -L "$sock" capture-pane -p -N -S "$1" -E "$1"; }
row_codes() { tmux -L "$sock" capture-pane -p -e -N -S "$1" -E "$1" | grep -o $'\e\[[0-9;]*m' | tr -d '\n'; }
# 0 when the row carries a background colour of the editor's; with
# "all", also nowhere the terminal's own.
painted() { [[ "$(row_codes "$1")" == *"48;"* ]] && { [ -z "${2:-}" ] || [[ "$(row_codes "$1")" != *"49m"* ]]; }; }

# Runs the editor in a fresh pane; SIG ends it. Leaves the exit status in
# $scratch/status and the terminal settings before and after.
run_session() {
  local sig=$1
  # each session has a server of its own
  tmux -L "$sock" kill-server 2>/dev/null
  sock="jubhost$$$sig"
  rm -f "$scratch/status"
  tmux -L "$sock" new-session -d -x 60 -y 15 \
    "cd '$scratch'; stty -a > before; HOME='$scratch/home' ASAN_OPTIONS=detect_leaks=0:handle_segv=0 '$jub' --cmd 'set go+=M'; echo \$? > status.tmp; stty -a > after; mv status.tmp status; sleep 30"
  wait_for '#{alternate_on}' 1 || { echo "FAIL: the alternate screen never came"; fail=1; return; }
  wait_until 'painted 14'
  if [ "$sig" = TERM ]; then
    # the whole screen is painted: every row carries a background colour
    for r in 0 7 14; do
      check "row $r painted across the width" '[ "$(row_text $r | wc -L)" -ge 60 ] || [[ "$(row_codes $r)" == *"48;"* ]]'
      check "row $r has a background" '[[ "$(row_codes $r)" == *"48;"* ]]'
    done
    tmux -L "$sock" resize-window -x 90 -y 20
    wait_until 'painted 0 all && painted 19 all'
    check "the pane is 90x20" '[ "$(tmux -L "$sock" display -p "#{pane_width}x#{pane_height}")" = 90x20 ]'
    for r in 0 19; do
      check "row $r repainted at the new size" 'painted $r all'
    done
  fi
  local pane_pid editor
  pane_pid=$(tmux -L "$sock" display -p '#{pane_pid}')
  editor=$(pgrep -P "$pane_pid" | head -1)
  [ -n "$editor" ] || { echo "FAIL: no editor process"; fail=1; return; }
  kill -"$sig" "$editor"
  for _ in $(seq 300); do [ -f "$scratch/status" ] && break; sleep 0.1; done
  check "the editor ended after SIG$sig" '[ -f "$scratch/status" ]'
  check "the alternate screen is left after SIG$sig" 'wait_for "#{alternate_on}" 0'
  # the settings, apart from the size that the resize changed
  check "the terminal settings are restored after SIG$sig" \
    'diff <(sed "s/rows [0-9]*; columns [0-9]*;//" "$scratch/before") <(sed "s/rows [0-9]*; columns [0-9]*;//" "$scratch/after") >/dev/null'
}

run_session TERM
check "the end of the session keeps the swap files and exits 1" '[ "$(cat "$scratch/status" 2>/dev/null)" = 1 ]'
run_session SEGV
check "a crash still dies of its signal" '[ "$(cat "$scratch/status" 2>/dev/null)" = 139 ]'

# Suspending (SIGTSTP) gives the terminal back to the shell; "fg" takes it
# again and repaints.
tmux -L "$sock" kill-server 2>/dev/null
sock="jubhost$$"
tmux -L "$sock" new-session -d -x 60 -y 15 "HOME='$scratch/home' bash --norc --noprofile -i"
sleep 0.5
tmux -L "$sock" send-keys "ASAN_OPTIONS=detect_leaks=0 '$jub' --cmd 'set go+=M'" Enter
if wait_for '#{alternate_on}' 1; then
  # painted: the editor has taken over the terminal
  wait_until 'painted 7'
  pane_pid=$(tmux -L "$sock" display -p '#{pane_pid}')
  editor=$(pgrep -P "$pane_pid" | head -1)
  kill -TSTP "$editor"
  check "a suspended editor leaves the alternate screen" 'wait_for "#{alternate_on}" 0'
  tmux -L "$sock" send-keys "fg" Enter
  check "fg takes the terminal again" 'wait_for "#{alternate_on}" 1'
  check "fg repaints the screen" 'wait_until "painted 7"'
  kill -TERM "$editor"
  check "the terminal is restored at the end" 'wait_for "#{alternate_on}" 0'
else
  echo "FAIL: the alternate screen never came in the interactive shell"; fail=1
fi

[ $fail = 0 ] && echo "ok host_screen"
exit $fail
