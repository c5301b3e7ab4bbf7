#!/usr/bin/env bash
# Adding to the quickfix list one entry a call: a script loop of n calls
# of setqflist([{...}], 'a'), the same with the quickfix window open
# (":copen"), and a loop of n ":caddexpr" lines, for
# n = 8,000, 16,000 and 32,000, beside python3 appending the same entries
# (a dict each) to a list in the same run. The goal is linear growth: four
# times the calls in at most five times the time. The editor runs each
# loop with "-e -s -S" and its time is that run less a run of an empty
# script; every figure is processor time, the best of three. The loops end
# by checking the list's length.
#
#   bench/qfappend_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
bench_python3
work=$(mktemp -d "${TMPDIR:-/tmp}/jubqfappend.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/tmp"
cd "$work"
export HOME="$work/home" TMPDIR="$work/tmp"

printf 'qall!\n' > empty.jub
for n in 8000 16000 32000; do
  cat > "set$n.jub" <<J
call setqflist([])
let i = 0
while i < $n
  let i += 1
  call setqflist([{'filename': 'f.c', 'lnum': i, 'text': 'x'}], 'a')
endwhile
if len(getqflist()) != $n
  call writefile(['wrong count'], 'wrong')
endif
qall!
J
  { echo copen; echo 'wincmd p'; cat "set$n.jub"; } > "win$n.jub"
  cat > "cadd$n.jub" <<J
set efm=%f:%l:%m
cexpr []
let i = 0
while i < $n
  let i += 1
  caddexpr 'f.c:' . i . ':x'
endwhile
if len(getqflist()) != $n
  call writefile(['wrong count'], 'wrong')
endif
qall!
J
  cat > "py$n.py" <<P
entries = []
for i in range(1, $n + 1):
    entries.append({'filename': 'f.c', 'lnum': i, 'text': 'x'})
assert len(entries) == $n
P
done
run() { "$jub" -N -u NONE -i NONE -e -s -S "$1" < /dev/null; }
base=$(best_cpu_of_three run empty.jub)
printf '%-8s %12s %12s %12s %12s\n' calls "setqflist s" ":copen s" "caddexpr s" "python3 s"
first_set= first_win= first_cadd=
for n in 8000 16000 32000; do
  s=$(echo "$(best_cpu_of_three run "set$n.jub") - $base" | bc -l)
  w=$(echo "$(best_cpu_of_three run "win$n.jub") - $base" | bc -l)
  c=$(echo "$(best_cpu_of_three run "cadd$n.jub") - $base" | bc -l)
  p=$(best_cpu_of_three "$py" "py$n.py")
  printf '%-8s %12.3f %12.3f %12.3f %12.3f\n' "$n" "$s" "$w" "$c" "$p"
  [ -n "$first_set" ] || first_set=$s first_win=$w first_cadd=$c
done
printf '4x the calls (32,000 against 8,000): setqflist %.1fx, with :copen %.1fx, caddexpr %.1fx the time\n' \
  "$(echo "$s / $first_set" | bc -l)" "$(echo "$w / $first_win" | bc -l)" "$(echo "$c / $first_cadd" | bc -l)"
[ ! -e wrong ] || { echo "a loop left the wrong number of entries"; exit 1; }
