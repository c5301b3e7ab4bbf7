#!/usr/bin/env bash
# The choice dialog as a person meets it in tmux: the existing-swap-file
# question is a dialog box drawn over the text, with the default button in
# brackets; a hot key answers it ("d": Delete it, the old swap file goes) and so
# does a mouse click on a button ("Quit": the editor ends with status 1).
set -u
jub=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubdialog
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }

screen_text() { tmux -L "$sock" capture-pane -p; }

# The screen row (1-based) that shows the dialog's buttons; empty when none.
button_row() { screen_text | grep -n "\[Open Read-Only\]" | head -1 | cut -d: -f1; }

# Starts the editor on a file whose swap file exists and waits for the
# dialog; 1 when it never comes. Each session has a directory and a tmux
# server of its own: the editor of the last one, ending, still removes its
# swap file there.
session=0
start_session() {
  tmux -L "$sock" kill-server 2>/dev/null
  session=$((session + 1))
  sock="jubdialog$$-$session"
  work="$scratch/work$session"
  mkdir -p "$work/home"
  printf 'hello\n' > "$work/f.txt"
  printf 'not a swap file\n' > "$work/f.txt.swp"
  tmux -L "$sock" new-session -d -x 80 -y 24 \
    "cd '$work'; HOME='$work/home' ASAN_OPTIONS=detect_leaks=0 '$jub' --cmd 'set go+=M' f.txt; echo \$? > status.tmp; mv status.tmp status; sleep 30"
  for _ in $(seq 300); do
    [ -n "$(button_row)" ] && return 0
    sleep 0.1
  done
  echo "FAIL: the dialog never came"; screen_text; fail=1
  return 1
}

wait_for_file() {
  for _ in $(seq 300); do [ -f "$1" ] && return 0; sleep 0.1; done
  return 1
}

# A hot key.
if start_session; then
  check "the dialog has its title" 'screen_text | grep -q "JUB - ATTENTION"'
  check "the dialog shows the question" 'screen_text | grep -q "Swap file \"f.txt.swp\" already exists!"'
  tmux -L "$sock" send-keys d
  # the old swap file goes; the editor then takes the free name for its own
  for _ in $(seq 300); do grep -qs "not a swap file" "$work/f.txt.swp" || break; sleep 0.1; done
  check "d deletes the swap file" '! grep -qs "not a swap file" "$work/f.txt.swp"'
  check "no other swap name was needed" '[ ! -e "$work/f.txt.swo" ]'
  for _ in $(seq 300); do [ -z "$(button_row)" ] && break; sleep 0.1; done
  check "the dialog is gone after the key" '[ -z "$(button_row)" ]'
fi

# A mouse click (SGR report, press and release) on the Quit button.
if start_session; then
  row=$(button_row)
  line=$(screen_text | sed -n "${row}p")
  before=${line%%Quit*}
  col=$(( ${#before} + 2 ))
  tmux -L "$sock" send-keys -l $'\e[<0;'"$col;$row"'M'
  sleep 0.2
  tmux -L "$sock" send-keys -l $'\e[<0;'"$col;$row"'m'
  for _ in $(seq 300); do [ -z "$(button_row)" ] && break; sleep 0.1; done
  check "the dialog is gone after the click" '[ -z "$(button_row)" ]'
  # the attention message waits for Enter before the editor quits
  tmux -L "$sock" send-keys Enter
  check "the editor ended" 'wait_for_file "$work/status"'
  check "Quit ends the editor with status 1" '[ "$(cat "$work/status" 2>/dev/null)" = 1 ]'
  check "Quit keeps the swap file" '[ -f "$work/f.txt.swp" ]'
fi

[ $fail = 0 ] && echo "ok choice_dialog"
exit $fail
