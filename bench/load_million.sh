#!/usr/bin/env bash
# Loads a generated file of 1,000,000 lines (about 60 MB) into the editor on
# the headless back end, dumps the screen and ends; reports the wall time
# and peak memory beside "wc -l" on the same file, which is the floor.
#
#   bench/load_million.sh [JUB]     (default: build/jub, built if missing)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
jub=${1:-$here/build/jub}
case $jub in /*) ;; *) jub=$PWD/$jub ;; esac
if [ ! -x "$jub" ]; then
  cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release -DJUB_TESTS=OFF >/dev/null
  cmake --build "$here/build" -j4 >/dev/null
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/jubbench.XXXXXX")
trap 'rm -rf "$work"' EXIT
awk 'BEGIN { for (i = 1; i <= 1000000; i++)
  printf "%07d the quick brown fox jumps over the lazy dog 0123456789\n", i }' > "$work/big"
# The first step is taken by the start-up's short wait for the GUI.
printf 'wait 100\ndump screen\n' > "$work/script"
mkdir -p "$work/dumps" "$work/home" "$work/tmp"

measure() {  # label, command...
  local label=$1; shift
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -o "$work/time" -f "$label: %e s wall, %M KB peak" "$@" > /dev/null 2>&1 || true
    tail -1 "$work/time"
  else
    local t0 t1
    t0=$(date +%s.%N); "$@" > /dev/null 2>&1 || true; t1=$(date +%s.%N)
    echo "$label: $(echo "$t1 - $t0" | bc) s wall"
  fi
}

echo "file: $(wc -c < "$work/big") bytes, $(wc -l < "$work/big") lines"
measure "wc -l" wc -l "$work/big"
cd "$work"
measure "jub" env HOME="$work/home" TMPDIR="$work/tmp" JUB_BACKEND=headless \
  JUB_SCRIPT="$work/script" JUB_DUMP_DIR="$work/dumps" "$jub" big
if [ -f "$work/dumps/screen.text" ]; then
  echo "first rows of the dump:"; head -3 "$work/dumps/screen.text"
  echo "last row:"; tail -1 "$work/dumps/screen.text"
else
  echo "no dump was made"
fi
