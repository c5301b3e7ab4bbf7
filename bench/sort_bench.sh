#!/usr/bin/env bash
# ":sort" then ":w" on a 1,000,000-line file of words (33 MB, many lines
# alike at their start) beside GNU sort ("LC_ALL=C sort -o") of the same
# file. The editor runs in batch ("-e -s", commands on its input) without
# a swap file ("-n"), undo kept (the default 'undolevels'); its time is the
# whole run (start, load, sort, save for undo, write, end). Each figure is
# the best of three runs on a fresh copy: processor time (user + system,
# steadier on a shared machine; GNU sort's counts all its threads) and
# wall time. The written file must be byte for byte GNU sort's.
#
#   bench/sort_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
word_lines_batch sort ':sort\n:w\n:q\n'
run_sort=(env LC_ALL=C sort -o sorted orig)

gc=$(best_cpu_of_three "${run_sort[@]}")
gw=$(best_of_three "${run_sort[@]}")
jc=$(best_cpu_of_three "${run_jub[@]}" -n)
jw=$(best_of_three "${run_jub[@]}" -n)
status=0 same=yes
cmp -s big sorted || { same=NO; status=1; }
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-8s %8s %8s %6s %8s %8s %6s %5s\n' run "Jub cpu" "sort cpu" ratio "Jub s" "sort s" ratio same
printf '%-8s %8.2f %8.2f %6.1f %8.2f %8.2f %6.1f %5s\n' ":sort" "$jc" "$gc" "$(echo "$jc / $gc" | bc -l)" \
  "$jw" "$gw" "$(echo "$jw / $gw" | bc -l)" "$same"
exit $status
