#!/usr/bin/env bash
# A pattern whose repeats nest in repeats that can match empty, with a
# look-behind, searched on the first 10, 15 and 20 bytes of a line of
# prose: a plain backtracking walk is exponential in the length of such a
# text. The editor searches with search() from a script on the headless
# back end. The goal is a bound, not a ratio: at most 1 s on 20 bytes
# (beyond its bound of steps the search ends with E363). Each figure is
# the least processor time of three runs, in seconds, the editor's start
# and end included; "start" is the same run on an empty file.
#
#   bench/backtrack_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
work=$(mktemp -d "${TMPDIR:-/tmp}/jubbacktrack.XXXXXX")
trap 'rm -rf "$work"' EXIT
cat > "$work/pat" <<'PAT'
\V\(\%(\[^[:print:][:alpha:]-]\{0,}\|\[\t\t]\{,3}\|\<\)\<\.\{2}\(\%d99\)\|\.\(\%(=1\)\@!\(\%(aBB\)\{,4}\%[cx]\)\{-0,4}\)\{,3}\%(]c<a:\)\@<=\)\{-}\(\%(\.\(\%(@bb\)\{}$.\)\{-1,}\){+c^\{1,}\>\|?\Ua\h\{}\)\[b]\%(\h\%(x<\)\{,4}\|\[d-zb-xc-d]\=\%(\[[:digit:][:punct:]\t]\{-1,}\)\{2,})*\|\<\%(a_[\)\{-2,}\)
PAT
line="Jub is a modal, programmable text editor."
printf 'let p = readfile("%s")[0]\ncall search(p, "cW")\nqa!\n' "$work/pat" > "$work/cmds"

run_jub=(sh -c '"$0" -N -u NONE -i NONE -e -s "$1" < "$2"' "$jub" "$work/text" "$work/cmds")
printf '%-6s %8s\n' bytes "jub s"
: > "$work/text"
printf '%-6s %8.2f\n' start "$(best_cpu_of_three "${run_jub[@]}")"
for n in 10 15 20; do
  printf '%s\n' "${line:0:$n}" > "$work/text"
  printf '%-6s %8.2f\n' "$n" "$(best_cpu_of_three "${run_jub[@]}")"
done
