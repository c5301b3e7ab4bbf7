#!/usr/bin/env bash
# The editor in a real terminal (tmux) shows the same cells for a file's
# first lines and the "~" rows after it as the headless dump of the same
# file does.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubscreen
fail() { echo "FAIL: $*"; exit 1; }
printf 'first\tline\nbyte \001 here\n%s\nlast line\n' "$(printf '0123456789%.0s' $(seq 1 10))" > "$scratch/in"

printf 'keys <Esc>\ndump d\n' > "$scratch/script"
(cd "$scratch" && env -i PATH="$PATH" HOME="$scratch/home" TMPDIR="$scratch/tmp" \
  LANG=C LC_ALL=C TZ=UTC SHELL=/bin/sh TERM=dumb USER=tester \
  ASAN_OPTIONS=detect_leaks=0 JUB_BACKEND=headless \
  JUB_SCRIPT="$scratch/script" JUB_DUMP_DIR="$scratch/dumps" \
  timeout 30 "$jub" --cmd 'set go+=M' in > /dev/null 2>&1 < /dev/null) || fail "headless run failed"
[ -f "$scratch/dumps/d.text" ] || fail "no dump"

tmux -L "$sock" new-session -d -x 80 -y 24 \
  "cd '$scratch' && exec env HOME='$scratch/home' TMPDIR='$scratch/tmp' TERM=xterm-256color \
   ASAN_OPTIONS=detect_leaks=0 JUB_BACKEND=terminal '$jub' --cmd 'set go-=r go+=M' in"
wait_for_text '^first' || fail "the file never showed"
tmux -L "$sock" send-keys Escape

# The text rows from the first line on, as many as both show less the
# command line.
block() { awk '/^first/ {on = 1} on {print} ' "$1" | sed 's/ *$//' | head -12; }
block "$scratch/dumps/d.text" > "$scratch/a"
[ "$(wc -l < "$scratch/a")" -ge 8 ] || fail "the dump does not show the file"
# the rows reach the terminal one after the other
wait_until 'block "$scratch/cap" > "$scratch/b"; cmp -s "$scratch/a" "$scratch/b"'
diff -u "$scratch/a" "$scratch/b" || fail "the terminal and the dump differ"
echo ok
