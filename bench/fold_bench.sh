#!/usr/bin/env bash
# Marker folds on a large file: a 100,000-line file with a fold every ten
# lines ("{{{" on the first line of each ten, "}}}" on the last) opened on
# the headless back end with 'foldmethod' marker and scrolled with 10,000
# keys (j k CTRL-F CTRL-B CTRL-D CTRL-U G gg, each followed by the screen
# update), beside the same file and keys without folds ('foldmethod'
# manual), and beside both with no keys (start, load, first screen, end).
#
#   bench/fold_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
work=$(mktemp -d "${TMPDIR:-/tmp}/jubfold.XXXXXX")
trap 'rm -rf "$work"' EXIT
awk 'BEGIN { for (i = 1; i <= 100000; i++) {
  m = i % 10 == 1 ? " {{{" : i % 10 == 0 ? " }}}" : ""
  printf "%06d\tthe quick brown fox jumps over the lazy dog%s\n", i, m } }' > "$work/big"
key_script 10 "j j j k <C-f> <C-f> <C-b> <C-d> <C-u> j 5 j G g g <C-f> k" > "$work/script"
printf 'wait 100\ndump screen\n' > "$work/script0"
mkdir -p "$work/dumps" "$work/home" "$work/tmp"
cd "$work"
measure_headless plain0 "$work/script0" -n -c "set fdm=manual" big
measure_headless plain "$work/script" -n -c "set fdm=manual" big
measure_headless folded0 "$work/script0" -n -c "set fdm=marker" big
measure_headless folded "$work/script" -n -c "set fdm=marker" big
print_runs 36 plain0 "no folds, no keys" plain "no folds, 10,000 keys" \
  folded0 "marker folds, no keys" folded "marker folds, 10,000 keys"
echo "last screen, first row: $(head -1 "$work/dumps/screen.text" 2>/dev/null || echo none)"
