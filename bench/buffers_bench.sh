#!/usr/bin/env bash
# Commands over buffers and windows by the thousand: each loop runs one
# command a step over n = 2,000 and 8,000 buffers (windows: n / 4 in one
# tab page, 'columns' 2002 and 'winminwidth' 0), in batch ("-e -s") and on
# the window system (headless back end with the default menus: each
# buffer has an item in the Buffers menu, each window its scroll bars).
# Each figure is the processor time of the loop alone (best of three), as
# the editor reads it from /proc/self/schedstat before and after it; a
# loop that takes a few hundredths of a second is run several times in one
# editor (its set-up made again between them, untimed) and the figure is
# their mean, since the kernel may count processor time in steps of 4 ms.
# The goal is linear growth: 8,000 within five times the time of 2,000
# (four times the steps). With JUB_BENCH_INSTRUCTIONS=1 each figure is
# instead the instructions the loop runs, in millions, as valgrind counts
# them (one run; exact, so the ratio shows the growth without the swing
# of a shared machine's caches). Then SIGTERM and SIGINT are sent to loops that run as
# one command (a range of buffers wiped out, the buffers listed, a command
# in each buffer); the time until the editor is gone is shown in
# milliseconds (the goal: within a second).
#
#   bench/buffers_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
work=$(mktemp -d "${TMPDIR:-/tmp}/jubbuffers.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/tmp"
cd "$work"
export HOME="$work/home" TMPDIR="$work/tmp" JUBRUNTIME="$here/runtime"

sizes=(2000 8000)
badd='for i in range(N) | exe "badd f".i | endfor'
# name@set-up@loop@check[@batch[@runs[@between]]] (N is the size, W a
# quarter of it); the check is an expression that is true when the loop
# did its work; "batch" marks a loop the window system cannot run (its
# screen is at most 398 columns wide, too narrow for thousands of windows
# side by side); runs is how many times the set-up and the loop are run
# (1 when not given), between what undoes the loop's work between runs
cases=(
  "tabnew NAME@@for i in range(N) | exe 'tabnew f'.i | endfor@tabpagenr('\$') == N + 1"
  "bwipe NAME@$badd@for i in range(N) | exe 'bwipe f'.i | endfor@bufnr('\$') == 1@@10"
  "bwipe! NAME in tab pages@for i in range(N) | exe 'tabnew f'.i | endfor@for i in range(N) | exe 'bwipe! f'.i | endfor@tabpagenr('\$') == 1 && bufnr('\$') == 1@@5"
  "buffer NAME@set hidden | $badd@for i in range(N) | exe 'buffer f'.i | endfor@bufname('%') == 'f'.(N - 1)"
  "sbuffer NAME, close@set hidden | $badd@for i in range(N) | exe 'sbuffer f'.i | close | endfor@winnr('\$') == 1"
  "bufnr() bufexists() buflisted()@$badd@for i in range(N) | let x = bufnr('f'.i) + bufexists('f'.i) + buflisted('g'.i) | endfor@x == i + 3@@10"
  "edit NAME, loaded@set hidden | for i in range(N) | exe 'edit f'.i | endfor@for i in range(N) | exe 'edit f'.i | endfor@bufnr('\$') == N@@10"
  "badd NAME, there@$badd@for i in range(N) | exe 'badd f'.i | endfor@bufnr('\$') == N + 1@@25"
  "file NAME (rename)@set hidden | $badd@for i in range(N) | exe 'buffer f'.i | exe 'silent file g'.i | endfor@bufname(2) ==# 'g0'"
  "2,\$bwipe (one command)@$badd@exe '2,' . bufnr('\$') . 'bwipe'@bufnr('\$') == 1@@25"
  "vnew (W windows)@set wmw=0 columns=2002@for i in range(W) | vnew | endfor@winnr('\$') == W + 1@batch@4@only"
  "close (W windows)@set wmw=0 columns=2002 | for i in range(W) | vnew | endfor@for i in range(W) | close | endfor@winnr('\$') == 1@batch@25"
)
# script FILE CASE N: the set-up, the loop between two readings of the
# processor time, as many times as the case says (the mean of the loop's
# microseconds is written to the file "cpu"), the check (a file "wrong"
# names a case that failed) and the exit
script() {
  local name setup loop check only runs between
  IFS='@' read -r name setup loop check only runs between <<< "$2"
  runs=${runs:-1}
  if [ -n "${JUB_BENCH_INSTRUCTIONS:-}" ]; then
    # the loop alone in a function, counted from its call to its end
    {
      echo "set nomore"
      echo "${setup//N/$3}"
      echo "function! Loop()"
      echo "${loop//N/$3}"
      echo "endfunction"
      echo "call Loop()"
      echo 'qa!'
    } | sed "s/\bW\b/$(($3 / 4))/g" > "$1"
    return
  fi
  {
    # (the runs' messages are not to stop them at a more-prompt)
    echo "set nomore"
    echo "function! Cpu()"
    echo "  return str2nr(matchstr(readfile('/proc/self/schedstat')[0], '^\\d*\\ze\\d\\d\\d '))"
    echo "endfunction"
    echo "let g:spent = 0"
    echo "for g:run in range($runs)"
    echo "${setup//N/$3}"
    echo "let g:cpu = Cpu()"
    echo "${loop//N/$3}"
    echo "let g:spent += Cpu() - g:cpu"
    echo "if g:run < $runs - 1"
    echo "$between"
    echo "endif"
    echo "endfor"
    echo "call writefile([g:spent / $runs], 'cpu')"
    echo "if !(${check//N/$3}) | call writefile(['$name ($3)'], 'wrong') | endif"
    echo 'qa!'
  } | sed "s/\bW\b/$(($3 / 4))/g" > "$1"
}
# (wrap: what the editor is run under, nothing but for the instructions)
wrap=()
run() { "${wrap[@]}" "$jub" -N -u NONE -i NONE -n -e -s -S "$1" < /dev/null; }
run_gui() { JUB_BACKEND=headless "${wrap[@]}" "$jub" -N -u NONE -i NONE -n -S "$1" < /dev/null > /dev/null; }
# loop_instructions RUNNER SCRIPT: the instructions from the call of the
# function Loop to its end, in millions
loop_instructions() {
  local n
  rm -f vg.log
  wrap=(valgrind --tool=callgrind --callgrind-out-file=/dev/null --log-file=vg.log
    '--toggle-collect=ex_call(excmd_arg_rec*)')
  "$1" "$2" > /dev/null 2>&1 || true
  wrap=()
  n=$(sed -n 's/.*I *refs: *//p' vg.log | tr -d ,)
  echo "${n:-999999999999} / 1000000" | bc -l
}
# loop_seconds RUNNER SCRIPT: the least processor time of the loop over
# three runs, in seconds
loop_seconds() {
  local best= t
  for _ in 1 2 3; do
    rm -f cpu
    "$1" "$2" > /dev/null 2>&1 || true
    t=$(cat cpu 2>/dev/null || echo 999999999)
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  echo "$best / 1000000" | bc -l
}

# batch_only CASE: "batch" when the case runs in batch only
batch_only() {
  local name setup loop check only
  IFS='@' read -r name setup loop check only _ <<< "$1"
  echo "$only"
}

measure=loop_seconds
if [ -n "${JUB_BENCH_INSTRUCTIONS:-}" ]; then
  command -v valgrind > /dev/null || { echo "JUB_BENCH_INSTRUCTIONS needs valgrind"; exit 1; }
  measure=loop_instructions
  echo "millions of instructions of each loop"
fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-30s %9s %9s %6s %9s %9s %6s\n' "loop (batch | window system)" 2000 8000 ratio 2000 8000 ratio
c=0
for case in "${cases[@]}"; do
  c=$((c + 1))
  declare -A t=()
  for n in "${sizes[@]}"; do
    script "loop$c.$n.jub" "$case" "$n"
    t[b$n]=$($measure run "loop$c.$n.jub")
    [ "$(batch_only "$case")" = batch ] || t[g$n]=$($measure run_gui "loop$c.$n.jub")
  done
  printf '%-30s %9.3f %9.3f %5.1fx' "${case%%@*}" "${t[b2000]}" "${t[b8000]}" \
    "$(echo "${t[b8000]} / (${t[b2000]} + 0.0001)" | bc -l)"
  if [ "$(batch_only "$case")" = batch ]; then
    printf ' %9s %9s %6s\n' - - -
  else
    printf ' %9.3f %9.3f %5.1fx\n' "${t[g2000]}" "${t[g8000]}" \
      "$(echo "${t[g8000]} / (${t[g2000]} + 0.0001)" | bc -l)"
  fi
  unset t
done
[ ! -e wrong ] || { echo "a loop went wrong: $(cat wrong)"; exit 1; }

# ms_until_gone PID SIGNAL: milliseconds from now until PID is gone
ms_until_gone() {
  local t0 pid=$1
  t0=$(date +%s%N)
  kill "-$2" "$pid"
  while kill -0 "$pid" 2>/dev/null; do sleep 0.005; done
  echo $((($(date +%s%N) - t0) / 1000000))
}
# signal_when SIGNAL WHAT SET-UP COMMAND: runs SET-UP, then COMMAND after
# writing the file "begun", and sends SIGNAL once that is there; with INT
# the editor goes on to quit (the time until it is gone includes that)
signal_when() {
  local pid
  rm -f begun
  printf '%s\ncall writefile([1], "begun")\n%s\nqa!\n' "$3" "$4" > sig.jub
  # (the editor itself, not a shell waiting for it, gets the signal)
  (exec "$jub" -N -u NONE -i NONE -n -e -s -S sig.jub < /dev/null > /dev/null 2>&1) &
  pid=$!
  while [ ! -e begun ] && kill -0 $pid 2>/dev/null; do sleep 0.01; done
  sleep 0.05
  printf '%s during %s: gone after %s ms\n' "SIG$1" "$2" "$(ms_until_gone $pid "$1")"
  wait $pid || true
}
for sig in TERM INT; do
  signal_when $sig "2,\$bwipe of 32,000 buffers" "${badd//N/32000}" "exe '2,' . bufnr('\$') . 'bwipe'"
  signal_when $sig "ls! of 32,000 buffers" "${badd//N/32000}" "for i in range(100) | silent ls! | endfor"
  signal_when $sig "bufdo over 32,000 buffers" "set hidden | ${badd//N/32000}" "bufdo let x = 1"
done
