#!/usr/bin/env bash
# Typing speed of Insert mode: 100,000 typed characters (words, a line
# break every 60 or so, now and then a Backspace) into an empty buffer on
# the headless back end, each key followed by the screen update as when
# typing, beside the same run with no keys; the rate counts the keys over
# the difference. Then, in a real terminal (tmux, terminal back end), the
# bytes the editor sends for 2,000 typed characters, per character.
#
#   bench/insert_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
work=$(mktemp -d "${TMPDIR:-/tmp}/jubinsert.XXXXXX")
sock="jubinsertbench$$"
trap 'tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT
# keys N: N typed keys, a line break every 60 keys and a Backspace every 97
keys() {
  awk -v n="$1" 'BEGIN {
    w = "the quick brown fox jumps over the lazy dog "
    for (i = 0; i < n; i++) {
      if (i % 60 == 59) printf "<CR>"
      else if (i % 97 == 96) printf "<BS>"
      else printf "%s", substr(w, i % length(w) + 1, 1)
    }
  }'
}
{
  printf 'wait 100\n'
  for s in $(seq 100); do printf 'keys %s\n' "$( [ "$s" = 1 ] && printf i)$(keys 1000)"; done
  printf 'keys <Esc>\ndump screen\n'
} > "$work/script"
printf 'wait 100\ndump screen\n' > "$work/script0"
mkdir -p "$work/dumps" "$work/home" "$work/tmp"
cd "$work"
measure_headless none "$work/script0" -n
measure_headless keys "$work/script" -n
read -r s0 kb0 < none
read -r s1 kb1 < keys
printf '%-28s %8s %10s\n' run "wall s" "peak MB"
printf '%-28s %8s %10.1f\n' "no keys (start, end)" "$s0" "$(echo "$kb0 / 1024" | bc -l)"
printf '%-28s %8s %10.1f\n' "100,000 typed keys" "$s1" "$(echo "$kb1 / 1024" | bc -l)"
echo "keys per second: $(echo "100000 / ($s1 - $s0)" | bc)"

command -v tmux > /dev/null || { echo "no tmux: terminal bytes not measured"; exit 0; }
tmux -L "$sock" new-session -d -x 80 -y 24 \
  "cd '$work' && exec env HOME='$work/home' TMPDIR='$work/tmp' TERM=xterm-256color JUB_BACKEND=terminal '$jub' -n"
sleep 1
tmux -L "$sock" send-keys i
sleep 0.5
text=$(awk 'BEGIN { w = "the quick brown fox jumps over the lazy dog "
  for (i = 0; i < 2000; i++) printf "%s", substr(w, i % length(w) + 1, 1) }')
type_counting_bytes "$sock" "$work/out" "$text"
bytes=$(wc -c < "$work/out")
echo "terminal: $bytes bytes for 2,000 typed characters, $(echo "scale=1; $bytes / 2000" | bc) bytes per character"
