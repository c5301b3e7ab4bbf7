#!/usr/bin/env bash
# Loading grep output into the quickfix list: a tree of 3,000 C-like files
# with 15 matching lines each is searched with "grep -rn" (its output kept,
# 45,000 lines), and that output is read by ":cgetfile" with the grep
# format on the headless back end; the editor's start and end without the
# file is measured too, so the reading itself is the difference.
#
#   bench/quickfix_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
work=$(mktemp -d "${TMPDIR:-/tmp}/jubqf.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/dumps" "$work/home" "$work/tmp" "$work/tree"
cd "$work"
awk 'BEGIN { for (f = 0; f < 3000; f++) {
  name = sprintf("tree/d%02d/file%04d.c", f % 30, f)
  if (f < 30) system("mkdir -p tree/" sprintf("d%02d", f))
  for (i = 1; i <= 60; i++)
    printf (i % 4 == 0 ? "    needle(%d, %d);\n" : "    other(%d, %d);\n"), f, i > name
  close(name) } }'
printf 'wait 100\n' > "$work/script"
grep_time=$(best_of_three grep -rn needle tree)
grep -rn needle tree > "$work/out"
entries=$(wc -l < "$work/out")
qf_run() {   # ARGS...: the editor reading the commands after -c
  "$jub" -u NONE -i NONE -N -n "$@" -c 'qa!'
}
export HOME="$work/home" TMPDIR="$work/tmp" JUB_BACKEND=headless JUB_SCRIPT="$work/script" JUB_DUMP_DIR="$work/dumps"
base=$(best_of_three qf_run)
load=$(best_of_three qf_run -c 'set efm=%f:%l:%m' -c 'cgetfile out')
count=$("$jub" -u NONE -i NONE -N -n -c 'set efm=%f:%l:%m' -c 'cgetfile out' \
  -c 'call writefile([len(getqflist()), len(filter(range(1, bufnr("$")), "buflisted(v:val)"))], "count")' \
  -c 'qa!' >/dev/null 2>&1; cat count 2>/dev/null | tr '\n' ' ')
read_time=$(echo "$load - $base" | bc -l)
printf '%-44s %8s s\n' "grep -rn (3,000 files, $entries matches)" "$(printf %.3f "$grep_time")"
printf '%-44s %8s s\n' "jub start and end" "$(printf %.3f "$base")"
printf '%-44s %8s s\n' "jub :cgetfile of the grep output" "$(printf %.3f "$load")"
printf '%-44s %8s s\n' "  reading alone" "$(printf %.3f "$read_time")"
printf '%-44s %8s\n' "  ratio to grep" "$(printf %.1f "$(echo "$read_time / $grep_time" | bc -l)")"
echo "entries and listed buffers: $count"
