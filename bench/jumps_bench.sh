#!/usr/bin/env bash
# The cost of a jump does not grow with the number of jumps made before
# it: 4,000 and 16,000 jumps of each kind typed on the headless back end
# into a 20,000-line file, each net of the same run without the keys (best
# of three), and the time per jump of both counts side by side.
#   - "n" after "/xqzt", which is in every line;
#   - "]s" with 'spell' on and a spell file made by ":mkspell" from a word
#     list, "xqzt" the one bad word of every line;
#   - "{N}G" to lines spread over the file.
# Each jump sets the context mark and adds to the jump list, which keeps
# the last 100.
#
#   bench/jumps_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
work=$(mktemp -d "${TMPDIR:-/tmp}/jubjumps.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/dumps" "$work/home" "$work/tmp" "$work/spell"
cd "$work"
awk 'BEGIN { for (i = 1; i <= 20000; i++) printf "the quick brown fox xqzt jumps over %d lazy dogs\n", i }' > big
printf 'the\nquick\nbrown\nfox\njumps\nover\nlazy\ndogs\n' > words
"$jub" -u NONE -N -e -s -c 'mkspell! spell/en words' -c 'qa!' < /dev/null > /dev/null 2>&1
[ -f spell/en.latin1.spl ] || [ -n "$(ls spell)" ] || { echo "mkspell made no spell file"; exit 1; }

# script NAME N KEY...: N keys cycling through the KEYs, 1,000 a step
script() {
  local name=$1 n=$2
  shift 2
  awk -v n="$n" -v keys="$*" 'BEGIN {
    k = split(keys, ks, " ")
    print "wait 100"
    for (s = 0; s < n / 1000; s++) {
      line = "keys "
      for (i = 0; i < 1000; i++) line = line ks[(s * 1000 + i) % k + 1]
      print line
    }
    print "keys :q!<CR>"
  }' > "$name"
}
printf 'wait 100\nkeys :q!<CR>\n' > none
gs=""
for i in $(seq 0 96); do gs="$gs $(( (i * 7919) % 20000 + 1 ))G"; done
for n in 4000 16000; do
  script "n$n" "$n" n
  script "s$n" "$n" "]s"
  script "g$n" "$n" $gs
done
run() {
  env HOME="$work/home" TMPDIR="$work/tmp" JUB_BACKEND=headless JUB_SCRIPT="$work/$1" \
    JUB_DUMP_DIR="$work/dumps" "$jub" -u NONE -N -n -c "set rtp=$work spelllang=en" "${@:2}" big
}
run_n() { run "$1" -c '/xqzt'; }
run_s() { run "$1" -c 'set spell'; }
run_g() { run "$1"; }
# per_jump KIND N: microseconds per jump, net of the run without keys
per_jump() {
  local t t0
  t=$(best_of_three "run_$1" "$1$2")
  t0=$(best_of_three "run_$1" none)
  echo "($t - $t0) * 1000000 / $2" | bc -l
}
printf '%-8s %16s %16s %8s\n' jump "4,000 (us each)" "16,000 (us each)" ratio
for kind in n s g; do
  a=$(per_jump $kind 4000)
  b=$(per_jump $kind 16000)
  case $kind in n) label=n ;; s) label="]s" ;; g) label="{N}G" ;; esac
  printf '%-8s %16.1f %16.1f %8.2f\n' "$label" "$a" "$b" "$(echo "$b / $a" | bc -l)"
done
