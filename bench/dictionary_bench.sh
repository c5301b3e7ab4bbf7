#!/usr/bin/env bash
# Dictionary completion: CTRL-X CTRL-K with nothing typed before the cursor
# on a 'dictionary' of 79,000 distinct words (every word is a match), beside
# the same words read into a buffer with ":read" and the same start and end
# with no completion; the figures net of that.
#
#   bench/dictionary_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
work=$(mktemp -d "${TMPDIR:-/tmp}/jubdict.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/dumps" "$work/home" "$work/tmp"
# 79,000 distinct words of 4 to 9 letters
awk 'BEGIN { srand(7)
  for (i = 0; i < 79000; i++) {
    w = ""; n = i
    do { w = w sprintf("%c", 97 + n % 26); n = int(n / 26) } while (n > 0)
    k = 3 + int(rand() * 5)
    for (j = 0; j < k; j++) w = w sprintf("%c", 97 + int(rand() * 26))
    print w
  } }' > "$work/words"
cd "$work"
printf 'wait 100\nkeys :set dictionary=words<CR>\ndump screen\n' > none
printf 'wait 100\nkeys :set dictionary=words<CR>:read words<CR>\ndump screen\n' > read
printf 'wait 100\nkeys :set dictionary=words<CR>i<C-x><C-k><C-n><Esc>\ndump screen\n' > complete
measure_headless r0 "$work/none" -n -u NONE
measure_headless r1 "$work/read" -n -u NONE
measure_headless r2 "$work/complete" -n -u NONE
read -r s0 kb0 < r0
read -r s1 kb1 < r1
read -r s2 kb2 < r2
printf '%-36s %8s %10s %12s\n' run "wall s" "peak MB" "net s"
printf '%-36s %8s %10.1f %12s\n' "start and end" "$s0" "$(echo "$kb0 / 1024" | bc -l)" -
printf '%-36s %8s %10.1f %12.2f\n' ":read of the 79,000 words" "$s1" "$(echo "$kb1 / 1024" | bc -l)" "$(echo "$s1 - $s0" | bc -l)"
printf '%-36s %8s %10.1f %12.2f\n' "CTRL-X CTRL-K over the 79,000 words" "$s2" "$(echo "$kb2 / 1024" | bc -l)" "$(echo "$s2 - $s0" | bc -l)"
