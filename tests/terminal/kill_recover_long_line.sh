#!/usr/bin/env bash
# A change in a line of 5 MB survives SIGKILL: the line lies alone in a
# wide block of the swap file; after the change and a wait past
# 'updatetime' the editor is killed, and "jub -r in" gives back the line
# with the change, byte for byte.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubkilllong
yes 0123456789 | head -n 500000 | tr -d '\n' > "$scratch/in"
echo >> "$scratch/in"
{ head -c 2500000 "$scratch/in"; printf M; tail -c +2500001 "$scratch/in"; } > "$scratch/expected"

start_with_swap in || fail "no swap file was made"

tmux -L "$sock" send-keys ':set updatetime=300' Enter '2500001|iM' Escape
wait_for_text 'M' || fail "the change is not on the screen"
# No key for longer than 'updatetime': the change goes into the swap file.
kill_after_updatetime "9M0"

run_headless recovered $'wait 100\nkeys <CR>\nwait 100\nkeys :w! recovered<CR>:q!<CR>' -r in
[ -f "$scratch/recovered" ] || fail "nothing was recovered: $(cat "$scratch/out.recovered")"
cmp "$scratch/expected" "$scratch/recovered" || fail "the recovered line differs: $(wc -lc < "$scratch/recovered")"
echo ok
