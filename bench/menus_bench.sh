#!/usr/bin/env bash
# Buffers added with the default menus: ":badd" of 2,000, 8,000 and 32,000
# buffers from a script loop on the headless back end, where the default
# menus are loaded and the Buffers menu gets an item for each buffer added.
# Each figure is processor time (user + system, best of three) net of an
# editor that only starts (menus loaded) and quits; beside it the same run
# without the menus ('guioptions' "M"). The goal is linear growth: 8,000
# buffers within five times the time of 2,000.
#
#   bench/menus_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
work=$(mktemp -d "${TMPDIR:-/tmp}/jubmenus.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/tmp"
cd "$work"
export HOME="$work/home" TMPDIR="$work/tmp" JUB_BACKEND=headless JUBRUNTIME="$here/runtime"

sizes=(2000 8000 32000)
printf 'qa!\n' > empty.jub
for n in "${sizes[@]}"; do
  printf 'set hidden | for i in range(%d) | exe "badd zb".i | endfor\n' "$n" > "badd$n.jub"
  printf 'if bufnr("$") != %d | call writefile([bufnr("$")], "wrong") | endif\nqa!\n' "$((n + 1))" >> "badd$n.jub"
done
# run SCRIPT [EXTRA ARGS]
run() { "$jub" -N -u NONE -i NONE "${@:2}" -S "$1" < /dev/null; }
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
base=$(best_cpu_of_three run empty.jub)
base_m=$(best_cpu_of_three run empty.jub --cmd 'set go+=M')
printf '%-8s %12s %14s\n' buffers "menus s" "no menus s"
declare -A with
for n in "${sizes[@]}"; do
  with[$n]=$(echo "$(best_cpu_of_three run "badd$n.jub") - $base" | bc -l)
  without=$(echo "$(best_cpu_of_three run "badd$n.jub" --cmd 'set go+=M') - $base_m" | bc -l)
  printf '%-8s %12.3f %14.3f\n' "$n" "${with[$n]}" "$without"
done
printf '4x the buffers (8,000 against 2,000): %.1fx the time with the menus\n' \
  "$(echo "${with[8000]} / ${with[2000]}" | bc -l)"
[ ! -e wrong ] || { echo "a run went wrong: $(cat wrong) buffers"; exit 1; }
