#!/usr/bin/env bash
# With 'clipboard' "unnamed" a yank in a real terminal also goes to the
# terminal's clipboard: an OSC 52 sequence whose base64 text is the yanked
# line (with its line break); a yank without it sends nothing. Text a
# script puts in "* goes there too.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubosc52
printf 'first line\nsecond line caf\xe9\n' > "$scratch/in"

start_in_terminal -N -u NONE in
tmux -L "$sock" pipe-pane -o "cat > '$scratch/raw'"
wait_for_text "first line" || fail "the file never showed"
payloads() { grep -ao $'\e\]52;c;[A-Za-z0-9+/=]*\a' "$scratch/raw" | sed 's/^.*;c;//; s/.$//'; }
tmux -L "$sock" send-keys yy ':set clipboard=unnamed' Enter j yy
for _ in $(seq 300); do
  [ -n "$(payloads)" ] && break
  sleep 0.1
done
# the keys are taken in order: a payload of the first yank would come first
[ "$(payloads | wc -l)" = 1 ] || fail "a yank without 'clipboard' sent '$(payloads | head -1)'"
got=$(payloads | tail -1 | base64 -d | od -c | head -3)
want=$(printf 'second line caf\xc3\xa9\n' | od -c | head -3)
[ "$got" = "$want" ] || fail "the OSC 52 text is
$got
expected
$want"
tmux -L "$sock" send-keys ':let @* = "from a script"' Enter
for _ in $(seq 300); do
  [ "$(payloads | wc -l)" -ge 2 ] && break
  sleep 0.1
done
[ "$(payloads | sed -n 2p | base64 -d)" = "from a script" ] || fail "the OSC 52 text after :let @* is '$(payloads | sed -n 2p | base64 -d)'"
tmux -L "$sock" send-keys ':q!' Enter
echo ok
