#!/usr/bin/env bash
# A dialog box or an open menu hears an interrupt: CTRL-C typed in it or
# SIGINT sent to the editor closes it as Esc would, and the interrupt goes
# on to what runs under it (a menu opened during ":sleep" ends the sleep).
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubovlint
keys() { tmux -L "$sock" send-keys "$@"; }
start_in_terminal -N -u NONE -i NONE --cmd "'set go-=M'"
wait_for_text "^ File  Edit" || fail "no menu bar"
pid=$(tmux -L "$sock" list-panes -F '#{pane_pid}')
n=0
for how in key signal; do
  for what in dialog menu; do
    n=$((n + 1))
    if [ $what = dialog ]; then
      keys ":let g:r$n = confirm('Sure$n?', \"&Yes\\n&No\")" Enter
      wait_for_text "Sure$n?" || fail "no dialog ($how)"
    else
      # the menu opens while ":sleep" runs, inside it
      keys ':sleep 1000' Enter
      wait_for_text '^:sleep 1000' || fail "the sleep did not start ($how)"
      keys Escape f
      wait_for_text "Open\.\.\. *:e " || fail "Alt-f did not open the File menu ($how)"
      keys Down Right
      wait_for_text " Redo  *^R" || fail "Right did not open the next menu ($how)"
    fi
    if [ $how = key ]; then keys C-c; else kill -INT "$pid"; fi
    wait_until "! grep -q 'Sure$n?\|Redo  *^R' \"\$scratch/cap\"" || fail "the $what stayed open after the $how"
    # the editor takes commands again (the sleep was interrupted)
    keys ":echo 'back$n'" Enter
    wait_for_text "^back$n" || fail "the editor did not come back after the $how in the $what"
  done
done
keys ':q!' Enter
echo ok
