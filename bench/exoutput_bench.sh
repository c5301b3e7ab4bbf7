#!/usr/bin/env bash
# Ex output in batch ("-e -s", the commands on the editor's input) of a
# 1,000,000-line file of words (33 MB) beside the tool that prints the same
# lines: ":%p" and ":g/gamma/p" beside "sed -n p" and "sed -n /gamma/p",
# ":%l" beside "sed -n l", ":%nu" beside "nl -ba", ":echo" of a string of
# 1,000,000 lines of six words (with 'verbose' set, which silent mode needs
# to show it, on standard error; the editor starts on an empty file for it)
# beside "sed -n p" of a file of them, and ":redir" of ":%p" to a
# file beside "sed -n p" writing a file. The editor's time is its whole
# run (start, load, print, end). Each figure is the best of three runs in
# processor time (user + system, steadier on a shared machine); the
# printed lines of ":%p" must be byte for byte those of sed.
#
#   bench/exoutput_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
word_lines_batch exoutput ''
unset -f bench_before_run
cp orig big
jub_cmds() { printf '%s\n' "$@" 'qa!' > cmds; }
status=0
row() {
  local name=$1 peer=$2 c p
  c=$(best_cpu_of_three "${run_jub[@]}")
  p=$(best_cpu_of_three sh -c "$peer")
  printf '%-26s %8.2f %8.2f %6.1f\n' "$name" "$c" "$p" "$(echo "$c / $p" | bc -l)"
}
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
jub_cmds '%p'
"${run_jub[@]}" > printed 2> /dev/null || true
sed -n p big | cmp -s - printed || { echo ":%p printed other lines than sed"; status=1; }
printf '%-26s %8s %8s %6s\n' run "Jub cpu" "peer cpu" ratio
row ":%p / sed -n p" 'sed -n p big'
jub_cmds '%l'
row ":%l / sed -n l" 'sed -n l big'
jub_cmds '%nu'
row ":%nu / nl -ba" 'nl -ba big'
jub_cmds 'g/gamma/p'
row ":g/gamma/p / sed" 'sed -n /gamma/p big'
yes 'alpha beta gamma delta epsilon zeta' | head -n 1000000 > rep
# the ":echo" starts on an empty file: its peer reads no other file either
: > empty
big_run=("${run_jub[@]}")
run_jub=("${run_jub[@]/%big < cmds/empty < cmds}")
jub_cmds 'set verbose=1' 'echo repeat("alpha beta gamma delta epsilon zeta\n", 1000000)'
"${run_jub[@]}" 2> echoed > /dev/null || true
{ echo; sed -n p rep; } | cmp -s - echoed || { echo ":echo wrote other lines than sed (after the blank line that starts a message)"; status=1; }
row ":echo lines / sed -n p" 'sed -n p rep'
run_jub=("${big_run[@]}")
jub_cmds 'redir! > out' '%p' 'redir END'
row ":redir :%p / sed > file" 'sed -n p big > out'
exit $status
