#!/usr/bin/env bash
# Tab pages by the thousand: n tab pages made one ":tabnew" a step from a
# script loop in batch ("-e -s"), for n = 2,000, 4,000, 8,000 and 32,800,
# and the same n then walked by number, moved, gone through backwards,
# each given a changed line, and closed. Each figure is processor time
# (user + system, best of three) net of an editor that only starts and
# quits; the goal is linear growth: 8,000 within five times the time of
# 2,000 (four times the steps). The exit with n tab pages is part of each
# run. Last, SIGTERM is sent to a run with 32,800 tab pages at two moments
# (while it makes them, and while it quits); the time until the editor is
# gone is shown in milliseconds (the goal: within a second).
#
#   bench/tabpages_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
work=$(mktemp -d "${TMPDIR:-/tmp}/jubtabpages.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/tmp"
cd "$work"
export HOME="$work/home" TMPDIR="$work/tmp"

sizes=(2000 4000 8000 32800)
printf 'qa!\n' > empty.jub
for n in "${sizes[@]}"; do
  printf 'for i in range(%d) | tabnew | endfor\nqa!\n' "$n" > "make$n.jub"
  # every step asks for or acts on one tab page by its number
  cat > "walk$n.jub" <<J
for i in range($n) | tabnew | endfor
for i in range(1, tabpagenr('\$')) | call settabwinvar(i, 1, 'n', i) | endfor
for i in range(1, tabpagenr('\$')) | exe 'tabnext' i | if tabpagenr() != i | call writefile(['tabnext ' . i], 'wrong') | endif | endfor
for i in range($n) | tabprevious | endfor
for i in range($n / 2) | tabmove 0 | tabnext | endfor
for i in range($n) | call setline(1, 'x') | tabnext | endfor
for i in range($n) | \$tabclose! | endfor
if tabpagenr('\$') != 1 | call writefile(['left ' . tabpagenr('\$')], 'wrong') | endif
qa!
J
done
run() { "$jub" -N -u NONE -i NONE -n -e -s -S "$1" < /dev/null; }
base=$(best_cpu_of_three run empty.jub)
printf '%-8s %12s %12s\n' "tab pages" ":tabnew s" "walks s"
declare -A made walked
for n in "${sizes[@]}"; do
  made[$n]=$(echo "$(best_cpu_of_three run "make$n.jub") - $base" | bc -l)
  walked[$n]=$(echo "$(best_cpu_of_three run "walk$n.jub") - $base" | bc -l)
  printf '%-8s %12.3f %12.3f\n' "$n" "${made[$n]}" "${walked[$n]}"
done
printf '4x the tab pages (8,000 against 2,000): :tabnew %.1fx, walks %.1fx the time\n' \
  "$(echo "${made[8000]} / ${made[2000]}" | bc -l)" "$(echo "${walked[8000]} / ${walked[2000]}" | bc -l)"
[ ! -e wrong ] || { echo "a walk went wrong: $(cat wrong)"; exit 1; }

# ms_until_gone PID: milliseconds from now until PID is gone (SIGTERM
# sent first)
ms_until_gone() {
  local t0 pid=$1
  t0=$(date +%s%N)
  kill -TERM "$pid"
  while kill -0 "$pid" 2>/dev/null; do sleep 0.005; done
  echo $((($(date +%s%N) - t0) / 1000000))
}
printf 'for i in range(32800) | tabnew | if i == 16000 | call writefile([1], "half") | endif | endfor\ncall writefile([1], "made")\nsleep 100\nqa!\n' > term.jub
rm -f half made
run term.jub > /dev/null 2>&1 &
pid=$!
while [ ! -e half ]; do sleep 0.01; done
printf 'SIGTERM while making the 16,001st tab page: gone after %s ms\n' "$(ms_until_gone $pid)"
wait $pid || true
rm -f half made
run term.jub > /dev/null 2>&1 &
pid=$!
while [ ! -e made ]; do sleep 0.01; done
printf 'SIGTERM with 32,800 tab pages made, waiting: gone after %s ms\n' "$(ms_until_gone $pid)"
wait $pid || true
