#!/usr/bin/env bash
# Folds from levels while editing: a 100,000-line file (a fold every ten
# lines: an unindented line with a start marker, nine indented lines, the
# last with an end marker) on the headless back end gets 300 edits ("O  x<Esc>"
# at 300 places down the file, each followed by the screen update) with
# 'foldmethod' expr ('foldexpr' gives 1 for an indented line, 0 otherwise),
# indent and marker, beside the same file and edits without folds
# ('foldmethod' manual); each also runs without the edits, so the edits' own
# cost is the difference, shown for 30 edits (a tenth). Processor time (user
# and system), best of three: on a loaded machine it varies far less than
# the time on the clock.
#
#   bench/foldexpr_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
work=$(mktemp -d "${TMPDIR:-/tmp}/jubfdx.XXXXXX")
trap 'rm -rf "$work"' EXIT
awk 'BEGIN { for (i = 1; i <= 100000; i++)
  printf "%s%06d the quick brown fox jumps over the lazy dog%s\n", (i % 10 == 1 ? "" : "  "), i,
    (i % 10 == 1 ? " {{{" : i % 10 == 0 ? " }}}" : "") }' > "$work/big"
{ printf 'wait 100\n'
  for i in $(seq 1 300); do printf 'keys %dGO  x<Esc>\n' $((i * 300)); done
  printf 'dump screen\n'; } > "$work/script"
printf 'wait 100\ndump screen\n' > "$work/script0"
mkdir -p "$work/dumps" "$work/home" "$work/tmp"
cd "$work"
cpu_best_of_three() {   # SCRIPT OPTIONS: the least user + system seconds
  local best= t
  for _ in 1 2 3; do
    /usr/bin/time -o "$work/time" -f '%U %S' env HOME="$work/home" TMPDIR="$work/tmp" \
      JUB_BACKEND=headless JUB_SCRIPT="$1" JUB_DUMP_DIR="$work/dumps" \
      "$jub" -u NONE -i NONE -N -n -c "$2" big > /dev/null 2>&1 || true
    t=$(tail -1 "$work/time" | awk '{ print $1 + $2 }')
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}
row() { printf '%-34s %8s s\n' "$1" "$(printf %.3f "$2")"; }
plain0=$(cpu_best_of_three "$work/script0" "set fdm=manual")
plain=$(cpu_best_of_three "$work/script" "set fdm=manual")
e_plain=$(echo "($plain - $plain0) / 10" | bc -l)
row "30 edits alone, no folds" "$e_plain"
for method in expr indent marker; do
  case $method in
    expr) opts="set fdm=expr fde=getline(v:lnum)=~'^\\\\s'?1:0" ;;
    indent) opts="set fdm=indent sw=2" ;;
    marker) opts="set fdm=marker" ;;
  esac
  f0=$(cpu_best_of_three "$work/script0" "$opts")
  f=$(cpu_best_of_three "$work/script" "$opts")
  row "30 edits alone, $method folds" "$(echo "($f - $f0) / 10" | bc -l)"
  row "  (start, load and end alone)" "$f0"
done
echo "last screen, first row: $(head -1 "$work/dumps/screen.text" 2>/dev/null || echo none)"
