#!/usr/bin/env bash
# Loading a 1,000,000-line file of 54 MB, one run each, side by side:
#   floor  bench/load_floor.c: 64 KB reads, lines copied into fresh 4 KB
#          blocks with a 3-byte index entry per line (the least any block
#          store can do);
#   jub    the editor on the headless back end: open the file, dump the
#          first screen, end.
# Prints wall time and peak memory of each and the ratios; the editor's
# memory is also given net of an editor started on an empty file.
#
#   bench/load_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
work=$(mktemp -d "${TMPDIR:-/tmp}/jubbench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/load_floor" "$here/bench/load_floor.c"
awk 'BEGIN { for (i = 1; i <= 1000000; i++)
  printf "%07d the quick brown fox jumps over the lazy dog 0\n", i }' > "$work/big"
: > "$work/empty"
# The first step is taken by the start-up's short wait for the GUI.
printf 'wait 100\ndump screen\n' > "$work/script"
mkdir -p "$work/dumps" "$work/home" "$work/tmp"
cd "$work"
size=$(wc -c < big)

# measure NAME command...: one run; leaves "SECONDS KB" in $work/NAME.
measure() {
  local name=$1; shift
  /usr/bin/time -o "$work/$name" -f "%e %M" "$@" > /dev/null 2>&1 || true
  tail -1 "$work/$name" > "$work/$name.last" && mv "$work/$name.last" "$work/$name"
}
jub_env=(env HOME="$work/home" TMPDIR="$work/tmp" JUB_BACKEND=headless
  JUB_SCRIPT="$work/script" JUB_DUMP_DIR="$work/dumps")

measure floor "$work/load_floor" big
measure jub_empty "${jub_env[@]}" "$jub" empty
measure jub "${jub_env[@]}" "$jub" big

echo "file: $size bytes, $(wc -l < big) lines"
printf '%-22s %8s %10s\n' program "wall s" "peak MB"
row() { read -r s kb < "$work/$2"; printf '%-22s %8s %10.1f\n' "$1" "$s" "$(echo "$kb / 1024" | bc -l)"; }
row "floor" floor
row "jub, empty file" jub_empty
row "jub" jub
read -r fs fkb < floor; read -r js jkb < jub; read -r es ekb < jub_empty
echo "jub / floor, time: $(echo "scale=2; $js / $fs" | bc -l)"
echo "jub memory net of the empty editor / file size: $(echo "scale=2; ($jkb - $ekb) * 1024 / $size" | bc -l)"
if [ -f "$work/dumps/screen.text" ]; then
  echo "first row of the dump: $(head -1 "$work/dumps/screen.text")"
else
  echo "no dump was made"
fi
