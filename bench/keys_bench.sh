#!/usr/bin/env bash
# Keys per second through the typeahead and the Normal-mode dispatcher:
# 100,000 keys of cursor motions and scrolling (j k h l 0 $ ^ | G gg H M L
# and CTRL-F CTRL-B CTRL-D CTRL-U CTRL-E CTRL-Y, some with counts) typed on
# the headless back end into a 100,000-line file, each followed by the
# screen update as when typing; beside the same run with no keys (start,
# load, first screen, end). The rate counts the keys over the difference.
#
#   bench/keys_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
work=$(mktemp -d "${TMPDIR:-/tmp}/jubkeys.XXXXXX")
trap 'rm -rf "$work"' EXIT
awk 'BEGIN { for (i = 1; i <= 100000; i++)
  printf "%06d\tthe quick brown fox jumps over the lazy dog\n", i }' > "$work/big"
key_script 100 "j j j k l l h h $ 0 ^ 5 j 3 k 1 0 | <C-f> <C-b> <C-d> <C-u> <C-e> <C-y> H M L G g g 2 0 0 G" > "$work/script"
printf 'wait 100\ndump screen\n' > "$work/script0"
mkdir -p "$work/dumps" "$work/home" "$work/tmp"
cd "$work"
measure_headless none "$work/script0" -n big
measure_headless keys "$work/script" -n big
read -r s0 kb0 < none
read -r s1 kb1 < keys
printf '%-28s %8s %10s\n' run "wall s" "peak MB"
printf '%-28s %8s %10.1f\n' "no keys (start, load, end)" "$s0" "$(echo "$kb0 / 1024" | bc -l)"
printf '%-28s %8s %10.1f\n' "100,000 keys" "$s1" "$(echo "$kb1 / 1024" | bc -l)"
echo "keys per second: $(echo "100000 / ($s1 - $s0)" | bc)"
echo "last screen, first row: $(head -1 "$work/dumps/screen.text" 2>/dev/null || echo none)"
