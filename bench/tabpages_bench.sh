#!/usr/bin/env bash
# Tab pages by the thousand: n tab pages made one ":tabnew" a step from a
# script loop in batch ("-e -s"), for n = 2,000, 4,000, 8,000 and 32,800,
# and the same n then walked by number, moved, gone through backwards,
# each given a changed line, and closed. Each figure is processor time
# (user + system, best of three) net of an editor that only starts and
# quits; the goal is linear growth: 8,000 within five times the time of
# 2,000 (four times the steps). A third figure is the commands run once in
# each tab page: a line added by append() and by "normal! ox", the list
# of its buffers, every buffer visited by ":sbuffer" with 'switchbuf'
# "usetab", ":bufdo", and the tab pages closed one by one from the last.
# A fourth figure is ":tabnew" n times on the window system (headless back
# end, default menus). The exit with n tab pages is part of each run.
# Last, SIGTERM is sent to a run with 32,800 tab pages at two moments (while it makes them, and
# while it quits), and to runs with 8,000 during each of those loops; the
# time until the editor is gone is shown in milliseconds (the goal:
# within a second).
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
# each_loops [MARK]: the loops run once per tab page; with MARK, each
# writes the file MARK.N (N its place) when it begins
each_loops() {
  local m=${1:-} i=0 loop
  local loops=(
    "tabdo call append(0, 'x')"
    "tabdo normal! ox"
    "tabdo let x = tabpagebuflist()"
    "set switchbuf=usetab | for b in range(1, bufnr('\$')) | exe 'sbuffer' b | endfor"
    "set hidden | bufdo let y = 1"
    "tablast | while tabpagenr('\$') > 1 | tabclose! | endwhile")
  for loop in "${loops[@]}"; do
    i=$((i + 1))
    if [ -n "$m" ]; then echo "call writefile([1], '$m.$i')"; fi
    echo "$loop"
  done
}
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
  cat > "each$n.jub" <<J
for i in range($n) | tabnew | endfor
$(each_loops)
if tabpagenr('\$') != 1 | call writefile(['each left ' . tabpagenr('\$')], 'wrong') | endif
qa!
J
done
run() { "$jub" -N -u NONE -i NONE -n -e -s -S "$1" < /dev/null; }
# the same on the window system (headless back end): each window has its
# scroll bars, the default menus a Buffers menu item for each buffer
run_gui() { JUB_BACKEND=headless "$jub" -N -u NONE -i NONE -n -S "$1" < /dev/null > /dev/null; }
base=$(best_cpu_of_three run empty.jub)
gui_base=$(best_cpu_of_three run_gui empty.jub)
printf '%-8s %12s %12s %12s %16s\n' "tab pages" ":tabnew s" "walks s" "each s" "window sys. s"
declare -A made walked each gui
for n in "${sizes[@]}"; do
  made[$n]=$(echo "$(best_cpu_of_three run "make$n.jub") - $base" | bc -l)
  walked[$n]=$(echo "$(best_cpu_of_three run "walk$n.jub") - $base" | bc -l)
  each[$n]=$(echo "$(best_cpu_of_three run "each$n.jub") - $base" | bc -l)
  gui[$n]=$(echo "$(best_cpu_of_three run_gui "make$n.jub") - $gui_base" | bc -l)
  printf '%-8s %12.3f %12.3f %12.3f %16.3f\n' "$n" "${made[$n]}" "${walked[$n]}" "${each[$n]}" "${gui[$n]}"
done
printf '4x the tab pages (8,000 against 2,000): :tabnew %.1fx, walks %.1fx, each %.1fx, window system %.1fx the time\n' \
  "$(echo "${made[8000]} / ${made[2000]}" | bc -l)" "$(echo "${walked[8000]} / ${walked[2000]}" | bc -l)" \
  "$(echo "${each[8000]} / ${each[2000]}" | bc -l)" "$(echo "${gui[8000]} / ${gui[2000]}" | bc -l)"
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
# term_when FILE SCRIPT WHAT: runs SCRIPT, sends SIGTERM once it has
# written FILE and prints WHAT with the time until the editor was gone
term_when() {
  local pid
  rm -f "$1"
  # (the editor itself, not a shell waiting for it, gets the signal)
  (exec "$jub" -N -u NONE -i NONE -n -e -s -S "$2" < /dev/null > /dev/null 2>&1) &
  pid=$!
  while [ ! -e "$1" ] && kill -0 $pid 2>/dev/null; do sleep 0.01; done
  printf '%s: gone after %s ms\n' "$3" "$(ms_until_gone $pid)"
  wait $pid || true
}
printf 'for i in range(32800) | tabnew | if i == 16000 | call writefile([1], "half") | endif | endfor\ncall writefile([1], "made")\nsleep 100\nqa!\n' > term.jub
term_when half term.jub 'SIGTERM while making the 16,001st tab page'
term_when made term.jub 'SIGTERM with 32,800 tab pages made, waiting'

# SIGTERM during each loop run once per tab page, with 8,000 of them: sent
# as the loop begins (its mark written; some take a tenth of a second)
printf 'for i in range(8000) | tabnew | endfor\n%s\nqa!\n' "$(each_loops begun)" > eachterm.jub
for i in 1 2 3 4 5 6; do
  term_when "begun.$i" eachterm.jub "SIGTERM during loop $i with 8,000 tab pages"
done
