#!/usr/bin/env bash
# Defining autocommands: a script of 10,000 and one of 100,000
# ":autocmd BufRead *.xN let g:a = N" (each a pattern of its own) and one
# of 100,000 definitions of one pattern, sourced by the editor in batch
# ("-e -s"), net of a run that sources nothing. The cost of a definition
# must not grow with the definitions before it: 100,000 within 10 times
# the time of 10,000. Each figure is the best of three runs in processor
# time (user + system).
#
#   bench/autocmd_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
work=$(mktemp -d "${TMPDIR:-/tmp}/jubautocmd.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
defs() { awk -v n="$1" -v same="$2" 'BEGIN {
  for (i = 1; i <= n; i++) printf "autocmd BufRead *.x%s let g:a = %d\n", same ? "" : i, i }' > "$3"; }
defs 10000 0 d10k.jub
defs 100000 0 d100k.jub
defs 100000 1 same100k.jub
: > none.jub
run() { printf 'source %s\nqa!\n' "$1" > "cmds_$1"; best_cpu_of_three sh -c 'exec "$0" -N -u NONE -i NONE -e -s < "$1"' "$jub" "cmds_$1"; }
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
base=$(run none.jub)
t10=$(echo "$(run d10k.jub) - $base" | bc -l)
t100=$(echo "$(run d100k.jub) - $base" | bc -l)
ts=$(echo "$(run same100k.jub) - $base" | bc -l)
printf '%-34s %8s %6s\n' run "net cpu" "x 10k"
printf '%-34s %8.3f %6.1f\n' "10,000 patterns" "$t10" 1
printf '%-34s %8.3f %6.1f\n' "100,000 patterns" "$t100" "$(echo "$t100 / $t10" | bc -l)"
printf '%-34s %8.3f %6.1f\n' "100,000 commands of one pattern" "$ts" "$(echo "$ts / $t10" | bc -l)"
