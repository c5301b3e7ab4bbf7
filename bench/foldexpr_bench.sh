#!/usr/bin/env bash
# Expression folds while editing: a 100,000-line file with 'foldmethod'
# expr ('foldexpr' gives 1 for an indented line, 0 otherwise: a fold every
# ten lines) on the headless back end gets 30 edits ("O  x<Esc>" at 30
# places down the file, each followed by the screen update), beside the
# same file and edits without folds ('foldmethod' manual); each also runs
# without the edits, so the edits' own cost is the difference.
#
#   bench/foldexpr_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
work=$(mktemp -d "${TMPDIR:-/tmp}/jubfdx.XXXXXX")
trap 'rm -rf "$work"' EXIT
awk 'BEGIN { for (i = 1; i <= 100000; i++)
  printf "%s%06d the quick brown fox jumps over the lazy dog\n", (i % 10 == 1 ? "" : "  "), i }' > "$work/big"
{ printf 'wait 100\n'
  for i in $(seq 1 30); do printf 'keys %dGO  x<Esc>\n' $((i * 3000)); done
  printf 'dump screen\n'; } > "$work/script"
printf 'wait 100\ndump screen\n' > "$work/script0"
mkdir -p "$work/dumps" "$work/home" "$work/tmp"
cd "$work"
expr="set fdm=expr fde=getline(v:lnum)=~'^\\\\s'?1:0"
run() {   # SCRIPT OPTIONS
  env HOME="$work/home" TMPDIR="$work/tmp" JUB_BACKEND=headless JUB_SCRIPT="$1" \
    JUB_DUMP_DIR="$work/dumps" "$jub" -u NONE -i NONE -N -n -c "$2" big
}
plain0=$(best_of_three run "$work/script0" "set fdm=manual")
plain=$(best_of_three run "$work/script" "set fdm=manual")
folded0=$(best_of_three run "$work/script0" "$expr")
folded=$(best_of_three run "$work/script" "$expr")
row() { printf '%-40s %8s s\n' "$1" "$(printf %.3f "$2")"; }
row "no folds, no edits" "$plain0"
row "no folds, 30 edits" "$plain"
row "expr folds, no edits" "$folded0"
row "expr folds, 30 edits" "$folded"
e_plain=$(echo "$plain - $plain0" | bc -l)
e_folded=$(echo "$folded - $folded0" | bc -l)
row "30 edits alone, no folds" "$e_plain"
row "30 edits alone, expr folds" "$e_folded"
echo "last screen, first row: $(head -1 "$work/dumps/screen.text" 2>/dev/null || echo none)"
