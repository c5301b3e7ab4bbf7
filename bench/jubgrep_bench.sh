#!/usr/bin/env bash
# ":jubgrep /x/jg" on a file of one line of n x's (n matches, all in one
# line) for n = 5,000, 10,000 and 20,000, beside "grep -o x" on the same
# file; the goal is linear growth: four times the matches in at most 4.5
# times the editor's time and peak memory. The editor runs the command
# from -c on the headless back end and writes the positions of its
# entries, which must be those grep -ob gives; each time is the least
# processor time of three runs, the peak memory that of the last.
# Then the same 320,000 matches on one line and on 40,000 short lines of
# eight x's: the goal is the long line within twice the short lines' time
# and peak memory.
#
#   bench/jubgrep_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
work=$(mktemp -d "${TMPDIR:-/tmp}/jubjubgrep.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/dumps" "$work/home" "$work/tmp"
cd "$work"
export HOME="$work/home" TMPDIR="$work/tmp" JUB_BACKEND=headless JUB_DUMP_DIR="$work/dumps"
printf 'wait 100\n' > script
export JUB_SCRIPT="$work/script"

printf '%-8s %8s %10s %8s %8s\n' matches "jub s" "jub MB" "grep s" "same"
first_s= first_kb=
for n in 5000 10000 20000; do
  { head -c "$n" /dev/zero | tr '\0' x; echo; } > in
  js=$(best_cpu_of_three "$jub" -u NONE -i NONE -N -n -c 'jubgrep /x/jg in' -c 'qa!')
  /usr/bin/time -o mem -f %M "$jub" -u NONE -i NONE -N -n -c 'jubgrep /x/jg in' -c 'qa!' > /dev/null 2>&1 || true
  kb=$(tail -1 mem)
  gs=$(best_cpu_of_three grep -o x in)
  "$jub" -u NONE -i NONE -N -n -c 'jubgrep /x/jg in' \
    -c 'call writefile(map(getqflist(), "(v:val.col - 1)"), "cols")' -c 'qa!' > /dev/null 2>&1 || true
  same=no
  grep -ob x in | cut -d: -f1 | cmp -s - cols && same=yes
  printf '%-8s %8.2f %10.1f %8.2f %8s\n' "$n" "$js" "$(echo "$kb / 1024" | bc -l)" "$gs" "$same"
  [ -n "$first_s" ] || first_s=$js first_kb=$kb
done
printf '4x the matches (20,000 against 5,000): %.1fx the time, %.1fx the memory\n' \
  "$(echo "$js / $first_s" | bc -l)" "$(echo "$kb / $first_kb" | bc -l)"

# time_and_memory FILE: "SECONDS KB" of ":jubgrep /x/jg FILE"
time_and_memory() {
  local t
  t=$(best_cpu_of_three "$jub" -u NONE -i NONE -N -n -c "jubgrep /x/jg $1" -c 'qa!')
  /usr/bin/time -o mem -f %M "$jub" -u NONE -i NONE -N -n -c "jubgrep /x/jg $1" -c 'qa!' > /dev/null 2>&1 || true
  echo "$t $(tail -1 mem)"
}
{ head -c 320000 /dev/zero | tr '\0' x; echo; } > long
awk 'BEGIN { for (i = 0; i < 40000; i++) print "xxxxxxxx" }' > short
read -r ls lkb <<< "$(time_and_memory long)"
read -r ss skb <<< "$(time_and_memory short)"
"$jub" -u NONE -i NONE -N -n -c 'jubgrep /x/jg long' -c 'let n = len(getqflist())' -c 'jubgrep /x/jg short' \
  -c 'call writefile([n, len(getqflist())], "counts")' -c 'qa!' > /dev/null 2>&1 || true
echo
printf '%-34s %8s %10s\n' "320,000 matches" "jub s" "jub MB"
printf '%-34s %8.2f %10.1f\n' "one line of 320,000 x's" "$ls" "$(echo "$lkb / 1024" | bc -l)"
printf '%-34s %8.2f %10.1f\n' "40,000 lines of 8 x's" "$ss" "$(echo "$skb / 1024" | bc -l)"
printf 'one line against short lines: %.1fx the time, %.1fx the memory (entries: %s)\n' \
  "$(echo "$ls / $ss" | bc -l)" "$(echo "$lkb / $skb" | bc -l)" "$(tr '\n' ' ' < counts 2>/dev/null)"
