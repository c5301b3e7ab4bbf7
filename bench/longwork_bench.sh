#!/usr/bin/env bash
# Long work grows linearly: :copy of all lines to the end, :move of all
# but the last line below it, :join and :join! of all lines, and sourcing
# a script of one line (a String literal, and a List literal of Numbers),
# each at 1x and 4x its input. Batch mode, no swap file; processor time
# (user and system) net of starting on the same file, best of three, and
# the ratio of the 4x run to the 1x run (linear: about 4).
#
#   bench/longwork_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
work=$(mktemp -d "${TMPDIR:-/tmp}/jublongwork.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/tmp"
cd "$work"
seq 500000 > lines1
seq 2000000 > lines4
# string N / list N: a script of one line holding N bytes of String, or a
# List literal of N/2 Numbers
string() { head -c "$1" /dev/zero | tr '\0' a | { printf 'let x = "'; cat; printf '"\n'; }; }
list() { printf 'let x = ['; yes 1, | head -n "$(($1 / 2))" | tr -d '\n'; printf ']\n'; }
string 2000000 > string1.jub
string 8000000 > string4.jub
list 2000000 > list1.jub
list 8000000 > list4.jub
: > empty
# cpu FILE CMD: processor seconds of the editor running CMD on FILE
cpu() {
  best_cpu_of_three env HOME="$work/home" TMPDIR="$work/tmp" "$jub" -N -u NONE -i NONE -n -e -s \
    -c "$2" -c 'qa!' "$1"
}
# row LABEL FILE1 FILE4 CMD1 [CMD4]: net seconds at 1x and 4x, and their ratio
row() {
  local base t1 t4
  base=$(cpu "$2" '')
  t1=$(echo "$(cpu "$2" "$4") - $base" | bc -l)
  base=$(cpu "$3" '')
  t4=$(echo "$(cpu "$3" "${5:-$4}") - $base" | bc -l)
  printf '%-34s %8.3f %8.3f %6.1f\n' "$1" "$t1" "$t4" "$(echo "$t4 / $t1" | bc -l)"
}
printf '%-34s %8s %8s %6s\n' run "1x s" "4x s" ratio
row ":%t\$ (500,000 lines)" lines1 lines4 '%t$'
row ":1,\$-1m\$ (500,000 lines)" lines1 lines4 '1,$-1m$'
row ":%j (500,000 lines)" lines1 lines4 '%j'
row ":%j! (500,000 lines)" lines1 lines4 '%j!'
row ":so a String of 2 MB" empty empty 'so string1.jub' 'so string4.jub'
row ":so a List of 1,000,000" empty empty 'so list1.jub' 'so list4.jub'
