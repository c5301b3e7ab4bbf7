#!/usr/bin/env bash
# Loading a 1,000,000-line file of 54 MB, one run each, side by side:
#   floor  bench/load_floor.c: 64 KB reads, lines copied into fresh 4 KB
#          blocks with a 3-byte index entry per line (the least any block
#          store can do);
#   python a program that holds the file's lines in memory
#          (python3 -c 'open(f).readlines()');
#   jub    the editor on the headless back end: open the file, dump the
#          first screen, end.
# Prints wall time and peak memory of each and the ratios; the editor's
# memory is also given as a share of the file, whole and net of an editor
# started on an empty file. Then the same for a file of 10,000,000 short
# lines (8 digits each, 90 MB).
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

awk 'BEGIN { for (i = 1; i <= 10000000; i++) printf "%08d\n", i }' > "$work/short"
python_load='import sys; lines = open(sys.argv[1], "rb").readlines()'

measure floor "$work/load_floor" big
measure python python3 -c "$python_load" big
measure jub_empty "${jub_env[@]}" "$jub" empty
measure jub "${jub_env[@]}" "$jub" big
measure floor_short "$work/load_floor" short
measure python_short python3 -c "$python_load" short
measure jub_short "${jub_env[@]}" "$jub" short
short_size=$(wc -c < short)

echo "file: $size bytes, $(wc -l < big) lines"
printf '%-22s %8s %10s\n' program "wall s" "peak MB"
row() { read -r s kb < "$work/$2"; printf '%-22s %8s %10.1f\n' "$1" "$s" "$(echo "$kb / 1024" | bc -l)"; }
row "floor" floor
row "python readlines" python
row "jub, empty file" jub_empty
row "jub" jub
read -r fs fkb < floor; read -r js jkb < jub; read -r es ekb < jub_empty
echo "jub / floor, time: $(echo "scale=2; $js / $fs" | bc -l)"
echo "jub peak memory / file size: $(echo "scale=3; $jkb * 1024 / $size" | bc -l)"
echo "jub memory net of the empty editor / file size: $(echo "scale=3; ($jkb - $ekb) * 1024 / $size" | bc -l)"
echo
echo "file: $short_size bytes, $(wc -l < short) lines"
row "floor" floor_short
row "python readlines" python_short
row "jub" jub_short
read -r fs fkb < floor_short; read -r js jkb < jub_short
echo "jub / floor, time: $(echo "scale=2; $js / $fs" | bc -l)"
echo "jub peak memory / file size: $(echo "scale=3; $jkb * 1024 / $short_size" | bc -l)"
echo "jub memory net of the empty editor / file size: $(echo "scale=3; ($jkb - $ekb) * 1024 / $short_size" | bc -l)"
if [ -f "$work/dumps/screen.text" ]; then
  echo "first row of the last dump (the short lines): $(head -1 "$work/dumps/screen.text")"
else
  echo "no dump was made"
fi
