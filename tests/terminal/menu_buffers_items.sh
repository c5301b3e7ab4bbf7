#!/usr/bin/env bash
# The Buffers menu's "Go To" items follow buffers wiped and added one by
# one (each change puts in or takes out its own entry): the wiped ones
# gone from their places, the added one last, and an item chosen goes to
# its buffer.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubmenubufs
for f in a b c d; do echo "text $f" > "$scratch/$f.txt"; done
keys() { tmux -L "$sock" send-keys "$@"; }
start_in_terminal -N -u NONE -i NONE --cmd "'set go-=M'" a.txt b.txt c.txt d.txt
wait_for_text "^text a" || fail "the first file is not shown"
keys ':bwipe b.txt | bwipe d.txt | badd e.txt | echo "changed"' Enter
wait_for_text "^changed" || fail "the buffers were not changed"
keys Escape b
wait_for_text " Refresh Menu" || fail "Alt-b did not open the Buffers menu"
keys Down Down Down Down Down Right
wait_until 'grep -q "Go To  *>  *1 a\.txt" "$scratch/cap"' || fail "Right did not open the Go To items"
items=$(sed -n 's/.*Go To  *>  *\(1 a\.txt\).*/\1/p; s/^~  *\([0-9] [a-e]\.txt\) *$/\1/p' "$scratch/cap" | tr '\n' ',')
[ "$items" = "1 a.txt,3 c.txt,5 e.txt," ] || fail "the Go To items are $items"
keys Down Enter
wait_for_text "^text c" || fail "the item chosen did not go to its buffer"
keys ':qa!' Enter
echo ok
