#!/usr/bin/env bash
# Searching a 1,000,000-line file (57 MB) beside GNU grep. Each pattern
# matches only the last line, so both read every line: the editor searches
# with "/" from the first line on the headless back end, grep counts the
# matching lines of the same file with the equivalent extended pattern.
# The editor's time is its run with the search less the same run without
# it (start, load, first screen, end); each figure is the best of three.
#
#   literal          /zebra                 zebra
#   class            /\d\{4}-\d\{2}         [0-9]{4}-[0-9]{2}
#   alternation      /\(foxes\|dogs\)!      (foxes|dogs)!
#   back-reference   /\(\a\)\1\1            ([[:alpha:]])\1\1
#
#   bench/search_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
work=$(mktemp -d "${TMPDIR:-/tmp}/jubsearch.XXXXXX")
trap 'rm -rf "$work"' EXIT
# No line holds "zebra", a date-like "dddd-dd", "foxes" or "dogs" before
# a "!", or a letter three times in a row, except the last one.
awk 'BEGIN { for (i = 1; i < 1000000; i++)
  printf "%07d the quick brown fox jumps over the lazy dog 12:34\n", i
  print "9999999 zebra 2024-05 foxes! zzz" }' > "$work/big"
mkdir -p "$work/dumps" "$work/home" "$work/tmp"
cd "$work"

run_jub() {
  env HOME="$work/home" TMPDIR="$work/tmp" JUB_BACKEND=headless JUB_SCRIPT="$1" \
    JUB_DUMP_DIR="$work/dumps" "$jub" -n big
}
# The first step is taken by the start-up's short wait for the GUI.
printf 'wait 100\ndump screen\n' > script0
base=$(best_of_three run_jub "$work/script0")

printf '%-16s %10s %10s %8s\n' pattern "Jub s" "grep s" ratio
bench() {
  local name=$1 keys=$2 ere=$3
  printf 'wait 100\nkeys %s<CR>\ndump screen\n' "$keys" > "script-$name"
  local t g
  t=$(best_of_three run_jub "$work/script-$name")
  t=$(echo "$t - $base" | bc -l)
  g=$(best_of_three grep -c -E "$ere" big)
  if ! grep -q '9999999' "dumps/screen.text"; then
    echo "$name: the search did not reach the last line" >&2
  fi
  printf '%-16s %10.3f %10.3f %8.1f\n' "$name" "$t" "$g" "$(echo "$t / $g" | bc -l)"
}
bench literal '/zebra' 'zebra'
bench class '/\d\{4}-\d\{2}' '[0-9]{4}-[0-9]{2}'
bench alternation '/\(foxes\|dogs\)!' '(foxes|dogs)!'
bench back-reference '/\(\a\)\1\1' '([[:alpha:]])\1\1'
echo "start, load and end without a search: $(printf '%.3f' "$base") s"
