#!/usr/bin/env bash
# Searching a 1,000,000-line file (62 MB) beside GNU grep. Each pattern
# matches only the last line, so both read every line: the editor searches
# with "/" from the first line, and counts with ":%s/PAT//gn", on the
# headless back end; grep counts the matching lines of the same file with
# the equivalent extended pattern. The editor's time is its run with the
# search less the same run without it (start, load, first screen, end);
# each figure is the best of three.
#
#   literal          /zebra                 zebra
#   class            /\d\{4}-\d\{2}         [0-9]{4}-[0-9]{2}
#   alternation      /\(foxes\|dogs\)!      (foxes|dogs)!
#   back-reference   /\(\a\)\1\1            ([[:alpha:]])\1\1
#   ignoring case    /\cgpl                 -i gpl
#   word             /\<the\>               \<the\>
#   20 words         /\(alpha\|...\|tango\) (alpha|...|tango)
#   counted repeat   /[a-z]\{10,}           [a-z]{10,}
#   very magic       /\v(quick|lazy)\s+(cat|hen)   (quick|lazy)[[:blank:]]+(cat|hen)
#
#   bench/search_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
work=$(mktemp -d "${TMPDIR:-/tmp}/jubsearch.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Only the last line holds "zebra", a date-like "dddd-dd", "foxes" or
# "dogs" before a "!", a letter three times in a row, "gpl" in any case,
# "the" as a word, one of the 20 words, a word of ten letters, or "quick"
# or "lazy" before "cat" or "hen".
awk 'BEGIN { for (i = 1; i < 1000000; i++)
  printf "%07d then quick brown fox jumps over other lazy dogs 12:34\n", i
  print "9999999 zebra 2024-05 foxes! the GPL extraordinary lazy hen tango zzz" }' > "$work/big"
mkdir -p "$work/dumps" "$work/home" "$work/tmp"
cd "$work"

run_jub() {
  env HOME="$work/home" TMPDIR="$work/tmp" JUB_BACKEND=headless JUB_SCRIPT="$1" \
    JUB_DUMP_DIR="$work/dumps" "$jub" -n big
}
# The first step is taken by the start-up's short wait for the GUI.
printf 'wait 100\ndump screen\n' > script0
base=$(best_of_three run_jub "$work/script0")

printf '%-16s %8s %8s %8s %8s %8s\n' pattern "/ s" ":s s" "grep s" "/ ratio" ":s ratio"
# bench NAME PATTERN GREP-ARGS...
bench() {
  local name=$1 pat=$2
  shift 2
  # Escape ends the prompt a long pattern's echo may leave
  printf 'wait 100\nkeys /%s<CR><Esc>\ndump screen\n' "$pat" > "script-$name"
  printf 'wait 100\nkeys :%%s/%s//gn<CR>\ndump screen\n' "$pat" > "count-$name"
  local t c g
  t=$(best_of_three run_jub "$work/script-$name")
  if ! grep -q '9999999' "dumps/screen.text"; then
    echo "$name: the search did not reach the last line" >&2
  fi
  c=$(best_of_three run_jub "$work/count-$name")
  if ! grep -q '1 match' "dumps/screen.text"; then
    echo "$name: the count did not find the one match" >&2
  fi
  t=$(echo "$t - $base" | bc -l)
  c=$(echo "$c - $base" | bc -l)
  g=$(best_of_three grep -c "$@" big)
  printf '%-16s %8.3f %8.3f %8.3f %8.1f %8.1f\n' "$name" "$t" "$c" "$g" "$(echo "$t / $g" | bc -l)" \
    "$(echo "$c / $g" | bc -l)"
}
words='alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike november oscar papa quebec romeo sierra tango'
bench literal 'zebra' -E 'zebra'
bench class '\d\{4}-\d\{2}' -E '[0-9]{4}-[0-9]{2}'
bench alternation '\(foxes\|dogs\)!' -E '(foxes|dogs)!'
bench back-reference '\(\a\)\1\1' -E '([[:alpha:]])\1\1'
bench ignoring-case '\cgpl' -i -E 'gpl'
bench word '\<the\>' -E '\<the\>'
bench 20-words "\\($(echo $words | sed 's/ /\\|/g')\\)" -E "($(echo $words | tr ' ' '|'))"
bench counted '[a-z]\{10,}' -E '[a-z]{10,}'
bench very-magic '\v(quick|lazy)\s+(cat|hen)' -E '(quick|lazy)[[:blank:]]+(cat|hen)'
echo "start, load and end without a search: $(printf '%.3f' "$base") s"
