#!/usr/bin/env bash
# The Enter prompt after ":!cmd" in a real terminal: a key other than Enter
# starts the next command (what follows it is not echoed and thrown away),
# and ":silent !cmd" comes straight back without the prompt.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubshkeys
printf 'one two\nthree\n' > "$scratch/in"
start_in_terminal -N in
wait_for_text 'one two' || fail "the file is not shown"

tmux -L "$sock" send-keys ':!echo from the shell' Enter
wait_for_text 'Press ENTER' || fail "no Enter prompt after the command"
tmux -L "$sock" send-keys ':s/one/ONE/' Enter
wait_for_text '^ONE two' || fail "the command typed at the prompt did not run"

tmux -L "$sock" send-keys ':silent !echo quiet >marker' Enter
for _ in $(seq 300); do [ -f "$scratch/marker" ] && break; sleep 0.1; done
[ -f "$scratch/marker" ] || fail "the silent command did not run"
tmux -L "$sock" send-keys ':%s/three/THREE/' Enter
wait_for_text '^THREE' || fail "the editor did not come back after ':silent !cmd'"
grep -q 'Press ENTER' "$scratch/cap" && fail "':silent !cmd' stopped at the Enter prompt"

tmux -L "$sock" send-keys ':wq' Enter
for _ in $(seq 300); do [ "$(cat "$scratch/in")" = "$(printf 'ONE two\nTHREE')" ] && break; sleep 0.1; done
[ "$(cat "$scratch/in")" = "$(printf 'ONE two\nTHREE')" ] || fail "the file holds: $(cat "$scratch/in")"
echo ok
