#!/usr/bin/env bash
# Keys reach the editor as typed whatever their timing: each row's keys go
# to the terminal in one write (as from a fast typist, a paste or keys
# queued while the editor is busy), and the file must hold what those keys
# make. An Escape followed by keys is the Escape key, never Alt with the
# next key; a typed character the editor's code page cannot hold goes in
# as its UTF-8 bytes, with no bell.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubastyped

# keys (shell $'' quoting) | the file afterwards | bells rung
table=(
  $'A // D\033x:wq\r|abc // |0'
  $'A // D\033qaA!\033q@a:wq\r|abc // D!!|0'
  $'Ax\x0f:bogus\r\033lx:wq\r|abc|1'
  $'A\xe2\x9c\x93y\033:wq\r|abc\xe2\x9c\x93y|0'
  $'A\033[120;3u\033:wq\r|abc\xf8|0'
)
n=0
for row in "${table[@]}"; do
  n=$((n + 1))
  keys=${row%%|*}
  rest=${row#*|}
  want=${rest%|*}
  bells=${rest##*|}
  printf 'abc\n' > "$scratch/f.txt"
  : > "$scratch/bells"
  start_in_terminal -N f.txt
  # the pane stays after the editor ends, so that tmux still tells of its bells
  tmux -L "$sock" set-option -g remain-on-exit on
  tmux -L "$sock" set-hook -g alert-bell "run-shell 'echo >> $scratch/bells'"
  wait_for_text '^abc' || fail "row $n: the editor did not start"
  tmux -L "$sock" send-keys -l "$keys"
  for _ in $(seq 300); do
    [ "$(tmux -L "$sock" display -p '#{pane_dead}')" = 1 ] && break
    sleep 0.1
  done
  for _ in $(seq 300); do
    [ "$(wc -l < "$scratch/bells")" -ge "$bells" ] && break
    sleep 0.1
  done
  # a new start meeting this server while it goes away fails
  terminal_new_server
  got=$(cat "$scratch/f.txt")
  [ "$got" = "$want" ] || fail "row $n: the file holds '$got', not '$want'"
  [ "$(wc -l < "$scratch/bells")" = "$bells" ] || fail "row $n: $(wc -l < "$scratch/bells") bells, not $bells"
done
echo ok
