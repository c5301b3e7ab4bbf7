#!/usr/bin/env bash
# Signals at every wait of batch work ("-e -s", lines from a pipe): the
# next input line, a line of ":append", the answers to ":s///c" and to
# "Do you really want to write to it", a shell command (":!", ":r !", ":w !",
# system(), ":make", ":grep", a filter, 'printexpr'), the info file's lock
# held by another editor, ":sleep" and a script loop. Each run changes the file ("HELLO"
# above its first line), reaches the state, then sends the signal (once,
# or twice 0.1 s or 3 s apart).
#
# A deadly signal (TERM, HUP, QUIT, USR1, ...) ends the editor within
# seconds with status 1 and "Jub: Caught deadly signal NAME", the swap file
# kept (recovering it gives HELLO back), the info file written (not when
# another editor holds its lock: then the exit does not wait for it) and
# the shell command ended. SIGINT interrupts what runs and the editor goes
# on: the lines sent afterwards write HELLO out.
#
#   signal-waits.sh SHARD SHARDS
#
# Runs in the current directory with the editor $JUB. CI runs a sample of
# the states x signals x timings; JUB_SIGNAL_FULL=1 runs the whole table.
set -u
shard=$1 shards=$2
here="$(cd "$(dirname "$0")" && pwd)"
fail=0
report() { echo "FAIL $*"; fail=1; }

# NAME|KIND|LINES: the lines run after the change; KIND says how the run
# knows the state is reached: "child" when the command wrote "ready",
# "wait" when the editor wrote "ready" and sleeps, "busy" when it wrote
# "ready" and works. Every command sleeps "sleep 61.RUN" (a name of its
# own, to find what is left of it).
states=(
  "input|wait|call writefile(['x'], 'ready')"
  "append|wait|call writefile(['x'], 'ready') | append"
  "question|wait|call writefile(['x'], 'ready') | %s/b/X/c"
  "yes-no|wait|call system('touch -d \"+1 hour\" f.txt') | call writefile(['x'], 'ready') | w"
  "bang|child|!touch ready; exec sleep 61.RUN"
  "read|child|r !touch ready; exec sleep 61.RUN"
  "write|child|w !touch ready; exec sleep 61.RUN"
  "system|child|call system('touch ready; exec sleep 61.RUN')"
  "make|child|set makeprg=touch\\ ready;\\ exec\\ sleep shellpipe=>%s\\ 2>&1 | make 61.RUN"
  "grep|child|set grepprg=touch\\ ready;\\ exec\\ sleep shellpipe=>%s\\ 2>&1 | grep 61.RUN"
  "filter|child|2,3!touch ready; exec sleep 61.RUN"
  "print|child|let &printexpr = \"system('touch ready; exec sleep 61.RUN')\" | hardcopy"
  "lock|wait|call writefile(['x'], 'ready') | wjubinfo"
  "sleep|wait|call writefile(['x'], 'ready') | sleep 61"
  "loop|busy|call writefile(['x'], 'ready') | while 1 | endwhile"
)
timings=(once 0.1 3)

# The runs "STATE SIGNAL TIMING": with JUB_SIGNAL_FULL set every state
# with TERM, HUP, INT and QUIT at each timing, and the other deadly
# signals once, each on another state; else for every state SIGINT once
# and one deadly signal and timing, taken in turn.
runs=()
for ((i = 0; i < ${#states[@]}; i++)); do
  if [ -n "${JUB_SIGNAL_FULL:-}" ]; then
    for sig in TERM HUP INT QUIT; do for t in "${timings[@]}"; do runs+=("$i $sig $t"); done; done
  else
    deadly=(TERM HUP QUIT USR1 TERM USR2 ALRM)
    runs+=("$i ${deadly[i % 7]} ${timings[i % 3]}" "$i INT once")
  fi
done
if [ -n "${JUB_SIGNAL_FULL:-}" ]; then
  i=0
  for sig in USR1 USR2 ALRM XCPU VTALRM PROF PWR RTMIN; do runs+=("$i $sig once"); i=$((i + 1)); done
fi

flock_ok=1
command -v flock > /dev/null || flock_ok=0

# The state of process $1 ("S" sleeping, "R" running), "" when it is gone.
proc_state() { sed 's/.*) //; s/ .*//' "/proc/$1/stat" 2>/dev/null; }

# run N STATE-INDEX SIGNAL TIMING
run() {
  local n=$1 i=$2 sig=$3 timing=$4
  local name kind lines
  IFS='|' read -r name kind lines <<< "${states[i]}"
  local what="$name/$sig/$timing"
  if [ "$name" = lock ] && [ $flock_ok = 0 ]; then return; fi
  local d="$PWD/run$n"
  mkdir -p "$d/home" "$d/tmp"
  printf 'a\nb\nc\n' > "$d/f.txt"
  lines=${lines//RUN/$n$$}
  mkfifo "$d/cmds"
  local holder=""
  if [ "$name" = lock ]; then
    # another editor writes the info file: it holds the lock
    (flock 9 && touch "$d/locked" && exec sleep 61) 9> "$d/info.lock" &
    holder=$!
    for _ in $(seq 300); do [ -f "$d/locked" ] && break; sleep 0.05; done
  fi
  (cd "$d" && exec env -i PATH="$PATH" HOME="$d/home" TMPDIR="$d/tmp" LANG=C LC_ALL=C TZ=UTC \
    SHELL=/bin/sh TERM=dumb ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    "$JUB" -N -u NONE -i info -e -s f.txt < cmds > out 2> err) &
  local pid=$!
  exec 3> "$d/cmds"
  printf '%s\n' 'normal! ggOHELLO' "$lines" >&3
  local seen=0 second=0 start=$SECONDS
  while [ $((SECONDS - start)) -le 60 ]; do
    if [ -f "$d/ready" ]; then
      case $kind in
        wait) [ "$(proc_state $pid)" = S ] && { seen=1; break; } ;;
        *) seen=1; break ;;
      esac
    fi
    kill -0 $pid 2>/dev/null || break
    sleep 0.05
  done
  if [ $seen = 0 ]; then
    report "$what: the state was not reached"; cat "$d/err"
    kill -KILL $pid 2>/dev/null
  else
    kill -"$sig" $pid
    local sent=$SECONDS
    if [ "$timing" != once ]; then
      # the second comes after the pause, unless the editor ended before
      local steps=$(awk "BEGIN { print int($timing * 20) }")
      for _ in $(seq "$steps"); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
      kill -"$sig" $pid 2>/dev/null && second=1
    fi
    if [ "$sig" = INT ]; then
      # (the exit writes the info file: the other editor lets it go)
      [ -n "$holder" ] && kill $holder && wait $holder 2>/dev/null && holder=""
      printf '%s\n' 'w! out.txt' 'qa!' >&3
    fi
    # a second on a quiet machine; the commands and waits last a minute
    while kill -0 $pid 2>/dev/null && [ $((SECONDS - sent)) -le 20 ]; do sleep 0.05; done
    if kill -0 $pid 2>/dev/null; then
      report "$what: the editor did not end"
      kill -KILL $pid 2>/dev/null
    fi
    # the exit does not wait 10 s for the info file's lock either
    [ "$name" != lock ] || [ $sig = INT ] || [ $((SECONDS - sent)) -le 8 ] \
      || report "$what: ended $((SECONDS - sent)) s after the signal"
  fi
  wait $pid
  local status=$?
  exec 3>&-
  [ -n "$holder" ] && kill $holder 2>/dev/null && wait $holder 2>/dev/null
  local left
  left=$(pgrep -f "sleep 61.$n$$" || true)
  if [ -n "$left" ]; then
    report "$what: the shell command was left running"
    kill $left 2>/dev/null
  fi
  [ $seen = 1 ] || return
  if [ "$sig" = INT ]; then
    [ $status -le 1 ] || report "$what: status $status after SIGINT: $(cat "$d/err")"
    [ "$(head -1 "$d/out.txt" 2>/dev/null)" = HELLO ] || report "$what: the editor did not go on after SIGINT: $(cat "$d/err")"
    [ "$(sed -n 2,4p "$d/out.txt" 2>/dev/null | tr '\n' ' ')" = "a b c " ] \
      || report "$what: the text changed: $(cat "$d/out.txt")"
    return
  fi
  [ "$(grep -c "Jub: Caught deadly signal $sig\$" "$d/err")" = 1 ] || report "$what: message: $(cat "$d/err")"
  [ -f "$d/f.txt.swp" ] || { report "$what: no swap file was kept"; return; }
  recover+=("$d")
  # A second signal two seconds after the first, once the swap files are
  # safe, ends an exit that takes that long (a loaded machine) at once.
  [ $second = 1 ] && [ $status = $((128 + $(kill -l "$sig"))) ] && return
  [ $status = 1 ] || report "$what: status $status"
  if [ "$name" = lock ]; then
    [ ! -f "$d/info" ] || report "$what: the info file was written past the lock"
  else
    grep -q '^# This jubinfo file' "$d/info" 2>/dev/null || report "$what: the exit did not write the info file"
  fi
}

# Every swap file kept is recovered by one editor (":recover" on each file
# in turn); each must give HELLO and the lines after it.
recover_all() {
  [ ${#recover[@]} = 0 ] && return
  local d
  for d in "${recover[@]}"; do
    printf 'recover %s/f.txt\nw! %s/rec.txt\nbwipe!\n' "$d" "$d"
  done > recover.cmds
  printf 'qa!\n' >> recover.cmds
  env -i PATH="$PATH" HOME="$PWD" TMPDIR="$PWD" LANG=C LC_ALL=C TERM=dumb ASAN_OPTIONS="${ASAN_OPTIONS:-}" \
    UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" timeout 300 "$JUB" -N -u NONE -i NONE -e -s < recover.cmds > recover.out 2>&1
  for d in "${recover[@]}"; do
    [ "$(tr '\n' ' ' < "$d/rec.txt" 2>/dev/null)" = "HELLO a b c " ] \
      || report "${d##*/}: the swap file gives back: $(cat "$d/rec.txt" 2>&1)"
  done
}

recover=()
n=0
for r in "${runs[@]}"; do
  n=$((n + 1))
  [ $(((n - 1) % shards + 1)) = "$shard" ] || continue
  # shellcheck disable=SC2086
  run $n $r
done
recover_all
[ $fail = 0 ] && echo "ok: shard $shard of $shards, ${#recover[@]} swap files recovered"
exit $fail
