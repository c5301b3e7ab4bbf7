#!/usr/bin/env bash
# A click whose press and release are written together: when the press
# closes a dialog (a confirm() button) or a menu (outside it, nothing
# chosen), its release is harmless: the keys typed next are taken as they
# are, none swallowed (":echo 40+1" echoes 41 and changes no text).
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubovlclick
keys() { tmux -L "$sock" send-keys "$@"; }
# press and release of the left button at a cell (from 0), in one write
click() {
  tmux -L "$sock" send-keys -H $(printf '\033[<0;%d;%dM\033[<0;%d;%dm' $(($2 + 1)) $(($1 + 1)) $(($2 + 1)) $(($1 + 1)) \
    | od -An -tx1)
}
# the row and column (from 0) of the first match of a text on the screen
where() {
  tmux -L "$sock" capture-pane -p | awk -v t="$1" '{ i = index($0, t); if (i) { print NR - 1, i - 1; exit } }'
}
printf 'line one\n' > "$scratch/f.txt"
start_in_terminal -N -u NONE -i NONE --cmd "'set go+=M'" -c "'nmenu 10.10 &Test.&Plain :let g:plain = 1<CR>'" -c "'call writefile([], \"started\")'" f.txt
wait_for_text '^line one' || fail "the file is not shown"
wait_for_file started || fail "the start-up commands did not all run"
n=0
for how in dialog menu; do
  n=$((n + 1))
  if [ $how = dialog ]; then
    keys ':let g:r = confirm("Keep it?", "&Yes\n&No")' Enter
    wait_for_text 'Keep it?' || fail "no dialog"
    set -- $(where 'No')
  else
    keys Escape t
    wait_for_text '^ Plain' || fail "the menu did not open"
    set -- 10 60
  fi
  click "$1" "$2"
  wait_until '! grep -q "Keep it?\|^ Plain" "$scratch/cap"' || fail "$how: the click did not close it"
  keys ":echo 40+$n" Enter
  wait_for_text "^4$n *\$" || fail "$how: the keys after the click were not taken as typed"
done
keys ':echo g:r' Enter
wait_for_text '^2 *$' || fail "the dialog's answer was not No"
keys ':w' Enter
wait_until '[ "$(cat "$scratch/f.txt" 2>/dev/null)" = "line one" ]' || fail "the text changed: $(cat "$scratch/f.txt")"
keys ':q' Enter
echo ok
