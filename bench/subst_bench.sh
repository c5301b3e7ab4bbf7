#!/usr/bin/env bash
# ":%s/gamma/GAMMA/g" then ":w" on a 1,000,000-line file of words (33 MB,
# "gamma" in about one line in seven) beside GNU sed doing the same
# substitution to a copy of the same file in place. The editor runs in
# batch ("-e -s", commands on its input) with undo kept (the default
# 'undolevels'), once without a swap file ("-n") and once with one; its
# time is the whole run (start, load, substitute, write, end). Each figure
# is the best of three runs on a fresh copy: processor time (user +
# system, steadier on a shared machine) and wall time. The written files
# must be byte for byte those of sed. The next row does the same on one
# line of 5 MB made of the same words; the last two run ":s/abc/X/g" on one
# line of 10 MB with a match every 4 bytes (many) and every 100,000 bytes
# (few).
#
#   bench/subst_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
word_lines_batch subst ':%%s/gamma/GAMMA/g\n:w\n:q\n'

sc=$(best_cpu_of_three sed -i 's/gamma/GAMMA/g' big)
sw=$(best_of_three sed -i 's/gamma/GAMMA/g' big)
cp big sed_result
status=0
row() {
  local name=$1; shift
  local c w same=yes
  c=$(best_cpu_of_three "${run_jub[@]}" "$@")
  w=$(best_of_three "${run_jub[@]}" "$@")
  cmp -s big sed_result || { same=NO; status=1; }
  printf '%-22s %7.2f %7.2f %6.1f %7.2f %7.2f %6.1f %5s\n' "$name" "$c" "$sc" "$(echo "$c / $sc" | bc -l)" \
    "$w" "$sw" "$(echo "$w / $sw" | bc -l)" "$same"
}
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-22s %7s %7s %6s %7s %7s %6s %5s\n' run "Jub cpu" "sed cpu" ratio "Jub s" "sed s" ratio same
row "jub -n (no swap file)" -n
row "jub (swap file)"

# The same words as one line of 5 MB: every match of the line is one
# substitution in the same line, which must not cost the line's length.
tr '\n' ' ' < orig | head -c 5000000 > one_line && echo >> one_line
mv one_line orig
cp orig big
sc=$(best_cpu_of_three sed -i 's/gamma/GAMMA/g' big)
sw=$(best_of_three sed -i 's/gamma/GAMMA/g' big)
cp big sed_result
row "jub -n (one 5 MB line)" -n

# One line of 10 MB: the matches of a line cost what they make, not the
# line's length each (a match every 4 bytes, then every 100,000).
printf ':s/abc/X/g\n:w\n:q\n' > cmds
long_line_row() {
  awk -v n="$2" -v gap="$3" 'BEGIN { s = ""; while (length(s) < gap - 4) s = s "x"; for (i = 0; i < n; i++) printf "%s", s "abc."; print "" }' > orig
  cp orig big
  sc=$(best_cpu_of_three sed -i 's/abc/X/g' big)
  sw=$(best_of_three sed -i 's/abc/X/g' big)
  cp big sed_result
  row "$1" -n
}
long_line_row "jub -n (10 MB, many)" 2500000 4
long_line_row "jub -n (10 MB, few)" 100 100000
exit $status
