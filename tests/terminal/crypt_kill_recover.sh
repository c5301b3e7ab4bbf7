#!/usr/bin/env bash
# An encrypted buffer survives SIGKILL without its text on disk in the
# clear: a line added before ":X" and one after it reach the swap file
# enciphered (the one before at once when the key is set, the one after
# with the sync after 'updatetime'); a second editor on the file still gets
# E325; after the kill "jub -r in" asks for the key and gives back both
# lines (written encrypted again), while a wrong key gives back none of
# their text.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubcryptkill
printf 'first line\nsecond line\n' > "$scratch/in"

start_with_swap in || fail "no swap file was made"
tmux -L "$sock" send-keys ':set updatetime=300' Enter 'OZEBRA before the key' Escape
wait_for "ZEBRA before the key" || fail "the first line was not typed"
tmux -L "$sock" send-keys ':X' Enter
wait_for "Enter encryption key:" || fail "no key prompt"
tmux -L "$sock" send-keys 'sesame' Enter
wait_for "Enter same key again:" || fail "no second key prompt"
tmux -L "$sock" send-keys 'sesame' Enter
# Setting the key writes the swap file again, enciphered (block 0 flags).
crypted() { [ "$(od -An -tu1 -j1006 -N1 "$scratch/$swap" | tr -d ' ')" -ge 16 ] 2>/dev/null; }
wait_until 'crypted && editor_sleeps' || fail "the swap file was not enciphered"
before=$(md5sum < "$scratch/$swap")
tmux -L "$sock" send-keys 'GoZEBRA after the key' Escape
wait_for "ZEBRA after the key" || fail "the second line was not typed"
# No key for longer than 'updatetime': the change goes into the swap file.
wait_until '[ "$(md5sum < "$scratch/$swap")" != "$before" ] && editor_sleeps' \
  || fail "the change did not reach the swap file"
grep -aq ZEBRA "$scratch/$swap" && fail "clear text in the swap file"
grep -aq sesame "$scratch/$swap" && fail "the key in the swap file"

run_headless second $'dialog 0\nwait 100\ndump second\nkeys <CR>' in
grep -q 'E325: ATTENTION' "$scratch/dumps/second.text" || fail "no E325 for the second editor"

kill_keeping_swap

run_headless recovered $'wait 100\nkeys sesame<CR>\nwait 100\nkeys <CR>\nwait 100\ndump text\nkeys :w<CR>:q!<CR>' -r in
[ -f "$scratch/dumps/text.text" ] || fail "no dump after recovery: $(cat "$scratch/out.recovered")"
grep -q "^ZEBRA before the key" "$scratch/dumps/text.text" \
  || fail "the line typed before :X is lost: $(cat "$scratch/dumps/text.text")"
grep -q "^ZEBRA after the key" "$scratch/dumps/text.text" || fail "the line typed after :X is lost"
# The recovered buffer keeps the key: it is written encrypted.
[ "$(head -c 12 "$scratch/in")" = "JubCrypt~01!" ] || fail "the recovered text was written in the clear"
grep -aq ZEBRA "$scratch/in" && fail "clear text in the written file"

run_headless wrong $'wait 100\nkeys guess<CR>\nwait 100\nkeys <CR>\nwait 100\ndump wrong\nkeys :q!<CR>' -r in
[ -f "$scratch/dumps/wrong.text" ] || fail "no dump after recovery with a wrong key"
grep -aq "ZEBRA" "$scratch/dumps/wrong.text" && fail "a wrong key showed the text"
echo ok
