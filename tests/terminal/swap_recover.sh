#!/usr/bin/env bash
# A crash and its recovery: an editor in a terminal opens a file and writes
# its swap file; a second editor on the same file gets the ATTENTION
# question (answered Quit: exit status 1); the first is killed with
# SIGKILL and its swap file stays; "jub -r in" finds that swap file and
# recovers from it. The killed editor neither changed its buffer nor waited
# long enough for the idle sync, so its swap file holds only the first block:
# the recovery names the swap file and the original file, and the text itself
# cannot come back from it yet.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubswap
printf 'first line\nsecond line\nthird line\n' > "$scratch/in"
fail() { echo "FAIL: $*"; exit 1; }

start_with_swap in || fail "no swap file was made"

# The question's fifth button is Quit.
run_headless second $'dialog 5\nkeys <CR>' in
status=$?
[ "$status" = 1 ] || fail "the second editor was not asked about the swap file (status $status)"
# Closed without an answer, the message stands on the screen above the Enter
# prompt (an answer redraws the screen over it).
run_headless third $'dialog 0\nwait 100\ndump third\nkeys <CR>' in
grep -q 'E325: ATTENTION' "$scratch/dumps/third.text" || fail "no E325 message"

kill_keeping_swap

# The first step goes to the start-up's short wait, before the recovery.
run_headless recovered $'wait 100\ndump recovered\nkeys <CR>' -r in
status=$?
[ "$status" = 0 ] || fail "the recovering editor did not end well (status $status)"
[ -f "$scratch/dumps/recovered.text" ] || fail "no dump after recovery"
grep -q "^Using swap file \"$swap\"" "$scratch/dumps/recovered.text" \
  || fail "the recovery does not name the swap file: $(cat "$scratch/dumps/recovered.text")"
grep -q "^Original file \"$scratch/in\"" "$scratch/dumps/recovered.text" \
  || fail "the recovery does not name the original file"
echo ok
