#!/usr/bin/env bash
# Writes tools/hot_text.ld: the functions that a start of the editor on a
# file of 20,000 lines runs (start-up, the read, the first screen, the end),
# gathered by the link into one place at the front of the program text.
# The program's pages are mapped 64 KB at a time around each first touch,
# so code that a start runs, spread over the whole text, would make all of
# it resident; gathered, a start maps about a third. A function renamed or
# new since the list was made only lies elsewhere, nothing breaks; run this
# again after larger changes (needs valgrind).
#
#   tools/hot_text.sh [JUB]     (default: build/jub, a release build)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
jub=$(readlink -f "${1:-$here/build/jub}")
command -v valgrind > /dev/null || { echo "hot_text: needs valgrind" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/jubhot.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/tmp" "$work/dumps"
awk 'BEGIN { for (i = 1; i <= 20000; i++)
  printf "%07d the quick brown fox jumps over the lazy dog 0\n", i }' > "$work/file"
printf 'wait 100\ndump screen\n' > "$work/script"
(cd "$work" && env HOME="$work/home" TMPDIR="$work/tmp" JUB_BACKEND=headless \
  JUB_SCRIPT="$work/script" JUB_DUMP_DIR="$work/dumps" \
  valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/calls" "$jub" file \
  > /dev/null 2> "$work/log") || { cat "$work/log" >&2; exit 1; }

# The functions that ran ("fn=" records, a name given at its first use),
# kept when the program itself defines them; a function in a section of
# its own lies in ".text.NAME".
awk '/^c?fn=\(/ { n = substr($0, index($0, ")") + 2); if (n != "") { sub(/\047[0-9]+$/, "", n); print n } }' \
  "$work/calls" | grep -E '^[A-Za-z_][A-Za-z0-9_.$]*$' | grep -v '^_GLOBAL__' | LC_ALL=C sort -u > "$work/ran"
nm --defined-only "$jub" | awk '$2 ~ /^[tTwW]$/ { print $3 }' | LC_ALL=C sort -u > "$work/defined"
LC_ALL=C comm -12 "$work/ran" "$work/defined" > "$work/names"

{
  echo "/* Made by tools/hot_text.sh: the functions a start on a file runs, first. */"
  echo "SECTIONS"
  echo "{"
  echo "  .text.hot_start :"
  echo "  {"
  sed 's/.*/    *(.text.&)/' "$work/names"
  echo "  }"
  echo "}"
  echo "INSERT BEFORE .text;"
} > "$here/tools/hot_text.ld"
echo "hot_text: $(wc -l < "$work/names") functions in tools/hot_text.ld"
