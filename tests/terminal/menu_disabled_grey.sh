#!/usr/bin/env bash
# A disabled item inside an open menu is drawn greyed, as the menu bar and
# the toolbar draw theirs; the keyboard passes over it.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubmenugrey
keys() { tmux -L "$sock" send-keys "$@"; }
start_in_terminal -N -u NONE -i NONE --cmd "'set go+=M'" \
  -c "'nmenu 10.10 &Test.&Plain :let g:plain = 1<CR>'" -c "'nmenu 10.20 &Test.&Off :let g:off = 1<CR>'" \
  -c "'nmenu 10.30 &Test.&Last :let g:last = 1<CR>'" -c "'nmenu disable &Test.&Off'" -c "'call writefile([], \"started\")'"
wait_for_text "^ Test" || fail "no menu bar"
wait_for_file started || fail "the start-up commands did not all run"
keys Escape t
wait_for_text "^ Last" || fail "Alt-t did not open the Test menu"
# the colours of an item's text after its underlined letter ("Off" and
# "Last": "Plain" is the one selected)
colours_of() {
  tmux -L "$sock" capture-pane -pe | grep -o $'\033\\[38;5;[0-9]*m\033\\[48;5;[0-9]*m'"$1" | head -1
}
off=$(colours_of 'ff ') last=$(colours_of 'ast ')
[ -n "$off" ] && [ -n "$last" ] || fail "the items are not drawn"
[ "${off%ff }" != "${last%ast }" ] || fail "the disabled item is drawn like an enabled one"
keys Down Enter
wait_for_text "^:let g:last = 1" || fail "Down and Enter did not run the item after the disabled one"
keys ':echo exists("g:off") . exists("g:last")' Enter
wait_for_text "^01" || fail "Down did not pass over the disabled item"
keys ':q!' Enter
echo ok
