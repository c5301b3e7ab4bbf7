#!/usr/bin/env bash
# Writing one long line beside writing the same bytes as short lines: a
# 40 MB line and 40 MB in lines of 80, each written with ":w" on the
# headless back end without a swap file ("-n"), the editor's processor
# time for the write alone, best of three; then "cat" of the same file
# into another (wall time) as the floor.
#
#   bench/write_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
work=$(mktemp -d "${TMPDIR:-/tmp}/jubwrite.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/dumps" "$work/home" "$work/tmp"
cd "$work"
awk 'BEGIN { w = "the quick brown fox jumps over the lazy dog "
  s = w; while (length(s) < 40000000) s = s s; printf "%s\n", substr(s, 1, 40000000) }' > one
fold -w 80 one > short
# The editor reads its own processor time (/proc/self/stat, in clock
# ticks) before and after the ":w" and writes the ticks between to "ticks".
cat > ticks.jub <<'EOF2'
function! BenchTicks()
  let f = split(readfile('/proc/self/stat')[0])
  return str2nr(f[13]) + str2nr(f[14])
endfunction
EOF2
printf 'wait 100\nkeys :source ticks.jub<CR>:let g:t0 = BenchTicks()<CR>:w! out<CR>:call writefile([string(BenchTicks() - g:t0)], "ticks")<CR>:q!<CR>\n' > write
hz=$(getconf CLK_TCK)
# row LABEL FILE: the least processor time of three writes of FILE
row() {
  local label=$1 file=$2 b= t
  for _ in 1 2 3; do
    rm -f ticks out
    env HOME="$work/home" TMPDIR="$work/tmp" JUB_BACKEND=headless JUB_SCRIPT="$work/write" \
      JUB_DUMP_DIR="$work/dumps" "$jub" -u NONE -N -n "$file" > /dev/null 2>&1 || true
    t=$(cat ticks 2>/dev/null || echo)
    [ -n "$t" ] || { echo "$label: the run gave no time" >&2; continue; }
    if [ -z "$b" ] || [ "$t" -lt "$b" ]; then b=$t; fi
  done
  cmp -s "$file" out || echo "$label: the file written differs" >&2
  [ -n "$b" ] && printf '%-28s %6.2f s\n' "$label" "$(echo "$b / $hz" | bc -l)"
}
row ":w, one line of 40 MB" one
row ":w, 40 MB in lines of 80" short
printf '%-28s %6.2f s\n' "cat of 40 MB" "$(best_of_three sh -c 'cat one > out')"
