#!/usr/bin/env bash
# An editor killed before its swap file held any text (only its first block
# was written) cannot be recovered, and the failed recovery must not cost
# the file: answered Recover, the buffer keeps the file's own text, says
# that the swap file held no text yet, and ":wq" does not write over the
# file without "!".
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubnotext
printf 'first line\nsecond line\n' > "$scratch/in"

# a long 'updatetime': no idle sync writes the text before the kill, however
# long the screen takes to show the change
start_with_swap --cmd "'set updatetime=30000'" in || fail "no swap file was made"
tmux -L "$sock" send-keys ggOx Escape
wait_for_text '^x$' || fail "the change was not made"
pid=$(tmux -L "$sock" list-panes -F '#{pane_pid}' | head -1)
kill -KILL "$pid"
sleep 0.2
[ -f "$scratch/$swap" ] || fail "the swap file went away with the editor"

# The dialog's third button is Recover.
run_headless again $'dialog 3\nwait 100\ndump recovered\nkeys <CR>:wq<CR>\nwait 100\ndump written\nkeys :q!<CR>' in
grep -q 'E309' "$scratch/dumps/recovered.text" || fail "no E309: $(cat "$scratch/dumps/recovered.text")"
grep -q 'swap file holds no text yet' "$scratch/dumps/recovered.text" \
  || fail "the recovery does not say why nothing came back: $(cat "$scratch/dumps/recovered.text")"
grep -q 'E13' "$scratch/dumps/written.text" \
  || fail ":wq wrote over the file without !: $(cat "$scratch/dumps/written.text")"
[ "$(cat "$scratch/in")" = "$(printf 'first line\nsecond line')" ] \
  || fail "the file lost its text: $(cat "$scratch/in")"
grep -q '^first line' "$scratch/dumps/written.text" || fail "the buffer lost the file's text"

# "jub -r" loads the file's own text instead, marked the same way.
run_headless direct $'wait 100\nkeys <CR>\ndump direct\nkeys :w<CR>\nwait 50\ndump direct_w\nkeys :q!<CR>' -r in
[ "$(sed -n '1,3p' "$scratch/dumps/direct.text")" = "$(printf 'first line\nsecond line\n~')" ] \
  || fail "jub -r did not load the file: $(cat "$scratch/dumps/direct.text")"
grep -q 'E13' "$scratch/dumps/direct_w.text" || fail "jub -r: :w wrote over the file without !"
echo ok
