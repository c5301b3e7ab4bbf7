#!/usr/bin/env bash
# A file name in a shell command reaches the shell as the name whatever
# quotes the user wrote around it: "%" bare, inside double quotes, inside
# single quotes, inside a longer word of each kind and in a command
# substitution inside double quotes. Names hold the
# shell's special characters (' " ` $ \ ; & and a line break); none may
# run anything.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubquote
cat > "$scratch/args.sh" <<'SH'
#!/bin/sh
for a in "$@"; do printf '[%s]\n' "$a"; done > res
SH
chmod +x "$scratch/args.sh"

names=(
  'x&y;$(touch PWNED).txt'
  "it's"
  'say "hi"'
  'back`touch PWNED`tick'
  'cost $ 5'
  'back\slash\'
  $'new\nline'
)
n=0
for name in "${names[@]}"; do
  n=$((n + 1))
  printf '%s' "$name" > "$scratch/name"
  printf 'text\n' > "$scratch/$name"
  rm -f "$scratch/res"
  sock="jubquote$$-$n"
  tmux -L "$sock" new-session -d -x 80 -y 24 \
    "cd '$scratch' && exec env HOME='$scratch/home' TMPDIR='$scratch/tmp' TERM=xterm-256color SHELL=/bin/sh \
     ASAN_OPTIONS=detect_leaks=0 JUB_BACKEND=terminal '$jub' --cmd 'set go+=M' -u NONE -N \"\$(cat name)\""
  wait_for_text '^text' || fail "name $n: the editor did not start"
  tmux -L "$sock" send-keys -l ":!./args.sh % \"%\" '%' a%b \"a%b\" 'a%b' \"\$(basename %)\" \"\`basename %\`\""
  tmux -L "$sock" send-keys Enter
  want=$(printf '[%s]\n[%s]\n[%s]\n[a%sb]\n[a%sb]\n[a%sb]\n[%s]\n[%s]' \
    "$name" "$name" "$name" "$name" "$name" "$name" "$name" "$name")
  # the script writes its lines one by one: wait for all of them
  for _ in $(seq 300); do
    [ "$(cat "$scratch/res" 2>/dev/null)" = "$want" ] && break
    sleep 0.1
  done
  tmux -L "$sock" kill-server 2>/dev/null
  [ "$(cat "$scratch/res" 2>/dev/null)" = "$want" ] \
    || fail "name $n: the shell got $(cat "$scratch/res" 2>/dev/null), not $want"
  [ ! -e "$scratch/PWNED" ] || fail "name $n: a command in the name ran"
  rm -f "$scratch/$name"
done
echo ok
