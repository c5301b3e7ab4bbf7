#!/usr/bin/env bash
# A completion search can be stopped. On a long buffer CTRL-N shows
# "Searching..." while it searches; CTRL-C then stops the search, the
# matches found so far are offered and Insert mode goes on (the CTRL-C is
# eaten: "abc" typed after it is text, not Normal commands, and it is
# kept when it comes in the same write as the CTRL-C). A key typed while
# searching stops it too and is then taken: <Down> moves through the few
# matches found before it; it comes in the same write as the CTRL-N, so
# that it is there before the search can end however slow the machine is
# (the search looks for it as it goes).
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubcomplint
keys() { tmux -L "$sock" send-keys "$@"; }
# ten matches at the top, then one in a thousand lines of eight million
# (a search through all of them takes seconds)
awk 'BEGIN { for (i = 1; i <= 10; i++) print "qz" i;
             for (i = 1; i <= 8000000; i++) print (i % 1000 ? "x" : "qz" i + 100) }' > "$scratch/f.txt"
start_in_terminal -N -u NONE -i NONE --cmd "'set go+=M'" f.txt
wait_for_text '^qz1 *$' || fail "the file is not shown"
keys G o q z C-n
wait_for_text 'Searching\.\.\.' || fail "no Searching message"
# (in one write, as typed fast: the keys after the CTRL-C are kept)
keys -l "$(printf '\003abc')"
keys Escape
keys ':w' Enter
wait_until '[ "$(tail -1 "$scratch/f.txt" 2>/dev/null)" = "qz1abc" ]' || fail "the last line is '$(tail -1 "$scratch/f.txt")'"
keys G o q z
keys C-n Down
wait_for_text 'match 2 of [0-9]' || fail "Down did not move to the second match"
n=$(sed -n 's/.*match 2 of \([0-9]*\).*/\1/p' "$scratch/cap" | tail -1)
[ "$n" -lt 8010 ] || fail "the search was not stopped by the key: $n matches"
keys Escape ':q!' Enter
echo ok
