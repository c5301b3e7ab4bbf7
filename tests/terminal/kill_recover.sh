#!/usr/bin/env bash
# A change survives SIGKILL: an editor in a terminal deletes a line, then
# waits for keys longer than 'updatetime', which writes the change into the
# swap file; killed with SIGKILL, its swap file is recovered by "jub -r in"
# with the change in it.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubkill
printf 'first line\nsecond line\nthird line\n' > "$scratch/in"
fail() { echo "FAIL: $*"; exit 1; }

start_with_swap in || fail "no swap file was made"

# in one write: no wait for keys, and so no sync, comes before the change
tmux -L "$sock" send-keys ':set updatetime=300' Enter dd
wait_until 'sed -n 2p "$scratch/cap" | grep -q "^second line"' || fail "dd did not delete the first line"
# No key for longer than 'updatetime': the change goes into the swap file
# (the lines moved up over the deleted one).
kill_after_updatetime "third line" "first line"

run_headless recovered $'wait 100\ndump recovered\nkeys <CR>\nwait 100\ndump text\nkeys :q!<CR>' -r in
[ -f "$scratch/dumps/text.text" ] || fail "no dump after recovery: $(cat "$scratch/out.recovered")"
[ "$(sed -n 1p "$scratch/dumps/text.text")" = "second line" ] \
  || fail "the recovered text lacks the change: $(cat "$scratch/dumps/text.text")"
[ "$(sed -n 2p "$scratch/dumps/text.text")" = "third line" ] || fail "the recovered text is not whole"
echo ok
