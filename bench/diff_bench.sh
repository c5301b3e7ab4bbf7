#!/usr/bin/env bash
# Diff mode beside GNU diff: two 100,000-line files that differ in one
# line of every hundred (changed, added or deleted in turn), opened with
# "-d" on the headless back end (the diff is made, the first screen drawn,
# then ":qa!"), beside `diff` on the same two files alone. Each figure is
# processor time (user + system, of the editor and the diff it runs; best
# of three); the editor's is net of a run on two empty files, so that the
# start-up is not counted.
#
#   bench/diff_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
command -v diff > /dev/null || { echo "needs diff"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/jubdiff.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/dumps" "$work/home" "$work/tmp"
cd "$work"
awk 'BEGIN { for (i = 1; i <= 100000; i++) printf "line %d of the first file, some text to compare\n", i }' > a
awk 'BEGIN { for (i = 1; i <= 100000; i++) {
  if (i % 300 == 0) continue
  if (i % 300 == 100) { printf "line %d changed in the second file\n", i; continue }
  printf "line %d of the first file, some text to compare\n", i
  if (i % 300 == 200) printf "a line added after %d\n", i } }' > b
: > e1
: > e2
printf 'wait 100\ndump screen\nkeys :qa!<CR>\n' > script
tj=$(best_cpu_of_three env HOME="$work/home" TMPDIR="$work/tmp" JUB_BACKEND=headless JUB_SCRIPT="$work/script" \
  JUB_DUMP_DIR="$work/dumps" "$jub" -u NONE -N -n -d a b)
grep -q "line 1 of the first" dumps/screen.text 2>/dev/null || echo "the diff windows did not show the files" >&2
t0=$(best_cpu_of_three env HOME="$work/home" TMPDIR="$work/tmp" JUB_BACKEND=headless JUB_SCRIPT="$work/script" \
  JUB_DUMP_DIR="$work/dumps" "$jub" -u NONE -N -n -d e1 e2)
td=$(best_cpu_of_three diff a b)
net=$(echo "$tj - $t0" | bc -l)
printf '%-34s %8s\n' run "cpu s"
printf '%-34s %8.2f\n' "jub -d, two empty files" "$t0"
printf '%-34s %8.2f\n' "jub -d, two 100,000-line files" "$tj"
printf '%-34s %8.2f\n' "  net of the start" "$net"
printf '%-34s %8.2f\n' "GNU diff alone" "$td"
printf 'ratio (net / diff): %.2f\n' "$(echo "$net / $td" | bc -l)"
