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
row() { sed -n "$1p" "$scratch/cap" | sed 's/ *$//'; }
# the file message can reach the terminal before the text rows do
wait_until 'grep -q 300L "$scratch/cap" && [ "$(row 2)" = 1 ] && [ "$(row 23)" = 22 ]'
[ "$(wc -l < "$scratch/cap")" -eq 24 ] || fail "the capture is not 24 rows"
[ "$(row 24)" = '"in" 300L, 1092C' ] || fail "last row is '$(row 24)'"
[ "$(row 2)" = "1" ] || fail "line 1 is not below the toolbar row"
[ "$(row 23)" = "22" ] || fail "the text rows do not end at line 22"
echo ok
