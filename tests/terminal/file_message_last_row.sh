#!/usr/bin/env bash
# In a real terminal the text area fits the terminal: with the toolbar row
# above it, a long file's lines fill the rows below and the file message
# stands on the terminal's last row.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jublastrow
seq 1 300 > "$scratch/in"

start_in_terminal -N in
wait_for_text 300L
[ "$(wc -l < "$scratch/cap")" -eq 24 ] || fail "the capture is not 24 rows"
last=$(sed -n 24p "$scratch/cap" | sed 's/ *$//')
[ "$last" = '"in" 300L, 1092C' ] || fail "last row is '$last'"
[ "$(sed -n 2p "$scratch/cap" | sed 's/ *$//')" = "1" ] || fail "line 1 is not below the toolbar row"
[ "$(sed -n 23p "$scratch/cap" | sed 's/ *$//')" = "22" ] || fail "the text rows do not end at line 22"
echo ok
