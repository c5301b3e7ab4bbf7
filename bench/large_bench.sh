#!/usr/bin/env bash
# Large changes and their undo on a 1,000,000-line file (29 MB, an "x" in
# every line, the lines in a scrambled order) on the headless back end
# without a swap file ("-n"), each figure the best of three and net of the
# same run that only loads the file:
#   ":%s/x/y/g" beside ":%s/x/y/g" then "u" (the difference is the undo);
#   ":sort" beside GNU sort ("LC_ALL=C sort -s") of the same file, net
#   and as the editor's whole run (start, load, sort, write, end);
#   ":%!sort" then "u" beside GNU sort alone;
#   loading a 100 MB file of 10 lines beside bench/load_floor.c (a start
#   on an empty file subtracted).
# The sorted files are compared with GNU sort's.
#
#   bench/large_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
work=$(mktemp -d "${TMPDIR:-/tmp}/jublarge.XXXXXX")
trap 'rm -rf "$work"' EXIT
awk 'BEGIN { for (i = 1; i <= 1000000; i++)
  printf "%07d line x %07d\n", (i * 7919) % 1000003, i }' > "$work/orig"
mkdir -p "$work/dumps" "$work/home" "$work/tmp"
cd "$work"

bench_before_run() { cp orig big; }
run_jub() {
  local script=$1
  env HOME="$work/home" TMPDIR="$work/tmp" JUB_BACKEND=headless JUB_SCRIPT="$work/$script" \
    JUB_DUMP_DIR="$work/dumps" "$jub" -u NONE -N -n big
}
step() { printf 'wait 100\nkeys %s:q!<CR>\n' "$1" > "$2"; }
step '' load
step ':%s/x/y/g<CR>' subst
step ':%s/x/y/g<CR>u' subst_undo
step ':sort<CR>:w<CR>' sort
step ':%!sort<CR>u' filter_undo

b=$(best_of_three run_jub load)
net() { echo "$(best_of_three run_jub "$1") - $b" | bc -l; }
s=$(net subst)
su=$(net subst_undo)
so_whole=$(best_of_three run_jub sort)
so=$(echo "$so_whole - $b" | bc -l)
run_jub sort > /dev/null 2>&1 || true
LC_ALL=C sort -s orig | cmp -s - big || echo "the :sort result differs from GNU sort's" >&2
gs=$(best_of_three env LC_ALL=C sort -s -o sorted orig)
fu=$(net filter_undo)
g=$(best_of_three sort -o sorted orig)
printf 'load (subtracted below)      %6.2f s\n' "$b"
printf ':%%s/x/y/g                   %6.2f s\n' "$s"
printf '  its undo                   %6.2f s (ratio %.2f)\n' "$(echo "$su - $s" | bc -l)" "$(echo "($su - $s) / $s" | bc -l)"
printf ':sort                        %6.2f s, GNU sort %.2f s (ratio %.1f)\n' "$so" "$gs" "$(echo "$so / $gs" | bc -l)"
printf ':sort, the whole run          %6.2f s, GNU sort %.2f s (ratio %.1f)\n' "$so_whole" "$gs" "$(echo "$so_whole / $gs" | bc -l)"
printf ':%%!sort then u              %6.2f s, sort %.2f s (ratio %.1f)\n' "$fu" "$g" "$(echo "$fu / $g" | bc -l)"

# Ten lines of 10 MB each.
for i in 0 1 2 3 4 5 6 7 8 9; do head -c 10000000 /dev/zero | tr '\0' "$i"; echo; done > long
cc -O2 -o load_floor "$here/bench/load_floor.c"
: > empty
run_jub_on() {
  env HOME="$work/home" TMPDIR="$work/tmp" JUB_BACKEND=headless JUB_SCRIPT="$work/load" \
    JUB_DUMP_DIR="$work/dumps" "$jub" -u NONE -N -n "$1"
}
unset -f bench_before_run
ll=$(echo "$(best_of_three run_jub_on long) - $(best_of_three run_jub_on empty)" | bc -l)
lf=$(best_of_three ./load_floor long)
printf 'load, 100 MB in 10 lines     %6.2f s, floor %.2f s (ratio %.1f)\n' "$ll" "$lf" "$(echo "$ll / $lf" | bc -l)"
