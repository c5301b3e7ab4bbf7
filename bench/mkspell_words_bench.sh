#!/usr/bin/env bash
# :mkspell of word lists of 62,500, 125,000, 250,000 and 500,000 distinct
# random words (3 to 12 letters, fixed seed), as given and sorted, in batch
# mode: wall time (best of three) and peak memory beside the word count.
# The compression of the word tree must stay near linear: four times the
# words within five times the time.
#
#   bench/mkspell_words_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
work=$(mktemp -d "${TMPDIR:-/tmp}/jubmkwords.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
awk 'BEGIN {
  srand(7); n = 0
  while (n < 500000) {
    len = 3 + int(rand() * 10); w = ""
    for (i = 0; i < len; i++) w = w sprintf("%c", 97 + int(rand() * 26))
    if (!(w in seen)) { seen[w] = 1; words[n++] = w }
  }
  for (i = 0; i < n; i++) print words[i] > "all"
}'
printf '| words | order | wall | peak memory | .spl bytes |\n|---|---|---|---|---|\n'
for n in 62500 125000 250000 500000; do
  head -n "$n" all > "w$n"
  sort "w$n" > "s$n"
  for order in given sorted; do
    in=w$n; [ $order = sorted ] && in=s$n
    run() { "$jub" -u NONE -i NONE -N -e -s -c "mkspell! out $in" -c 'qa!' < /dev/null; }
    wall=$(best_of_three run)
    /usr/bin/time -o time -f "%M" "$jub" -u NONE -i NONE -N -e -s -c "mkspell! out $in" -c 'qa!' < /dev/null > /dev/null 2>&1 || true
    peak=$(tail -1 time | awk '{ printf "%.1f", $1 / 1024 }')
    printf '| %s | %s | %.2f s | %s MB | %s |\n' "$n" "$order" "$wall" "$peak" "$(stat -c %s out.latin1.spl)"
  done
done
