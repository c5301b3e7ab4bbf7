#!/usr/bin/env bash
# ":%s/gamma/GAMMA/g" then ":w" on a 1,000,000-line file (57 MB, "gamma"
# twice in every line) beside GNU sed doing the same substitution to a copy
# of the same file in place. The editor runs on the headless back end with
# undo kept (the default 'undolevels'), once without a swap file ("-n") and
# once with one; its time is the whole run (start, load, substitute, write,
# end) and, net of the same run without the substitution, the substitution
# and write alone. Each figure is the best of three. The written files are
# compared with sed's.
#
#   bench/subst_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
work=$(mktemp -d "${TMPDIR:-/tmp}/jubsubst.XXXXXX")
trap 'rm -rf "$work"' EXIT
awk 'BEGIN { for (i = 1; i <= 1000000; i++)
  printf "%07d alpha beta gamma delta gamma epsilon zeta eta theta\n", i }' > "$work/orig"
mkdir -p "$work/dumps" "$work/home" "$work/tmp"
cd "$work"

# Each run works on a fresh copy of the file.
bench_before_run() { cp orig big; }
run_jub() {
  local script=$1; shift
  env HOME="$work/home" TMPDIR="$work/tmp" JUB_BACKEND=headless JUB_SCRIPT="$work/$script" \
    JUB_DUMP_DIR="$work/dumps" "$jub" "$@" big
}
# The first step is taken by the start-up's short wait for the GUI.
printf 'wait 100\nkeys :q<CR>\n' > script0
printf 'wait 100\nkeys :%%s/gamma/GAMMA/g<CR>:w<CR>:q<CR>\n' > script1

s=$(best_of_three sed -i 's/gamma/GAMMA/g' big)
cp big sed_result
row() {
  local name=$1; shift
  local b t
  b=$(best_of_three run_jub script0 "$@")
  t=$(best_of_three run_jub script1 "$@")
  if ! cmp -s big sed_result; then echo "$name: the file differs from sed's" >&2; fi
  printf '%-22s %8.2f %8.2f %8.2f %8.1f %8.1f\n' "$name" "$t" "$(echo "$t - $b" | bc -l)" "$s" \
    "$(echo "$t / $s" | bc -l)" "$(echo "($t - $b) / $s" | bc -l)"
}
printf '%-22s %8s %8s %8s %8s %8s\n' run "Jub s" "net s" "sed s" ratio "net"
row "jub -n (no swap file)" -n
row "jub (swap file)"
