#!/usr/bin/env bash
# "gg=G" with the Python indenter over modules of Python's own library,
# against loading and writing the same file: each row is the processor
# time (best of three) of the editor's whole run with the rc file of the
# README, and the ratio of the two. The tree python3's ast module parses
# must come out the same (tests/runtime/python-library checks that).
#
#   bench/pyindent_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
work=$(mktemp -d "${TMPDIR:-/tmp}/jubpyindent.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
lib=$(/usr/bin/python3 -c 'import sysconfig; print(sysconfig.get_paths()["stdlib"])')
printf 'set nocompatible\nsyntax on\nfiletype plugin indent on\n' > rc
printf 'w! out.py\nqa!\n' > plain
printf 'normal! gg=G\nw! out.py\nqa!\n' > reindent
# $JUB names the editor's own directory to the editor
unset JUB
printf '%-12s %6s %10s %10s %6s\n' file lines "load+write" "gg=G" ratio
for m in textwrap shlex fnmatch glob queue bisect heapq string argparse; do
  cp "$lib/$m.py" in.py
  a=$(best_cpu_of_three sh -c "'$jub' -N -u rc -i NONE -e -s in.py < plain")
  b=$(best_cpu_of_three sh -c "'$jub' -N -u rc -i NONE -e -s in.py < reindent")
  printf '%-12s %6d %10.3f %10.3f %6.1f\n' "$m.py" "$(wc -l < in.py)" "$a" "$b" "$(echo "$b / $a" | bc -l)"
done
