#!/usr/bin/env bash
# On a terminal, CTRL-@ sends a NUL byte: after CTRL-V it is the character
# itself (written as byte 0), never the name "<Nul>", in Insert mode, after
# r and on the command line; the lead bytes 0x80 and 0x9B typed after
# CTRL-V stay those bytes.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubliteralnul

# bytes sent (hex) | the file afterwards (printf format)
table=(
  '69 61 16 00 62 16 80 16 9b 1b|a\0b\200\233abc\n'
  '6c 72 16 00|a\0c\n'
  '3a 73 2f 63 2f 16 00 2f 0d|ab\0\n'
)
n=0
for row in "${table[@]}"; do
  n=$((n + 1))
  printf 'abc\n' > "$scratch/f.txt"
  start_in_terminal -N -u NONE -i NONE f.txt
  tmux -L "$sock" set-option -g remain-on-exit on
  wait_for_text '^abc' || fail "row $n: the editor did not start"
  tmux -L "$sock" send-keys -H ${row%%|*}
  tmux -L "$sock" send-keys -l ':wq'
  tmux -L "$sock" send-keys Enter
  for _ in $(seq 300); do
    [ "$(tmux -L "$sock" display -p '#{pane_dead}')" = 1 ] && break
    sleep 0.1
  done
  terminal_new_server
  printf "${row#*|}" > "$scratch/want"
  cmp -s "$scratch/want" "$scratch/f.txt" || fail "row $n: the file holds $(od -An -c "$scratch/f.txt")"
done
echo ok
