#!/usr/bin/env bash
# Signals at the waits only a terminal has: the Enter prompt after ":!true"
# and after ":make", a shell command running on the terminal, the editor
# suspended with CTRL-Z and signalled from the shell ("kill %1" sends
# SIGCONT after the signal), the terminal closed while a command runs, and
# the wait for a key. Each run changes the file ("HELLO" above its first
# line), reaches the state, then sends the signal (once, or twice 0.1 s or
# 3 s apart).
#
# A deadly signal ends the editor at once with status 1 and "Jub: Caught
# deadly signal NAME": the terminal is back in its modes (canonical input,
# echo), off the alternate screen (also after SIGHUP), the info file is
# written, the shell command is ended, and the swap file kept gives HELLO
# back. SIGINT interrupts what runs (the command) and the editor goes on.
#
# CI runs a sample of the states x signals x timings (the batch waits are
# tests/robust/signal-waits.sh); JUB_SIGNAL_FULL=1 runs the whole table.
set -u
jub=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubdeadly
failed=0
report() { echo "FAIL $*"; failed=1; }

# Kills the editor of the run if it is still there and waits until it is
# gone: none may outlive its directory (it would keep its swap file in
# another one). Also on the way out, before the scratch directory goes.
editor=""
end_editor() {
  kill_editor "$editor"
  editor=""
}
trap 'end_editor; tmux -L "$sock" kill-server 2>/dev/null; scratch_remove "$scratch"' EXIT

# The runs "STATE SIGNAL TIMING": with JUB_SIGNAL_FULL set every state
# with TERM, HUP, INT and QUIT at each timing, and the other deadly
# signals once, each on another state; else a sample.
if [ -n "${JUB_SIGNAL_FULL:-}" ]; then
  runs=()
  states=(enter-bang enter-make child suspended keys more hit-enter confirm input insert cmdline pending)
  for state in "${states[@]}"; do
    for sig in TERM HUP INT QUIT; do
      # (the shell continues a stopped job after SIGTERM and SIGHUP only)
      [ "$state" = suspended ] && [ $sig != TERM ] && [ $sig != HUP ] && continue
      for t in once 0.1 3; do runs+=("$state $sig $t"); done
    done
  done
  i=0
  for sig in USR1 USR2 ALRM XCPU VTALRM PROF PWR RTMIN; do
    [ "${states[i]}" = suspended ] && i=$((i + 1))
    runs+=("${states[i]} $sig once")
    i=$((i + 1))
  done
  runs+=("closed HUP once")
else
  runs=("enter-bang TERM once" "enter-bang HUP once" "enter-bang INT once" "enter-bang QUIT 3"
        "enter-make USR1 once" "child TERM once" "child INT once" "child HUP 0.1"
        "suspended TERM once" "closed HUP once" "keys HUP once" "more TERM once" "confirm HUP once")
fi

recover=()
n=0
# run STATE SIGNAL TIMING
run() {
  local state=$1 sig=$2 timing=$3 what="$1/$2/$3"
  end_editor
  n=$((n + 1))
  local d="$scratch/r$n" tag="61.$n$$" second=0
  mkdir -p "$d/home" "$d/tmp"
  printf 'a\nb\nc\n' > "$d/f.txt"
  terminal_new_server
  tmux -L "$sock" new-session -d -x 80 -y 24 \
    "env -i PATH='$PATH' HOME='$d/home' TERM=xterm-256color PS1='$ ' bash --norc --noprofile"
  tmux -L "$sock" send-keys "cd '$d' && TMPDIR='$d/tmp' ASAN_OPTIONS=detect_leaks=0 JUB_BACKEND=terminal \
'$jub' -N -u NONE --cmd 'set go-=r go-=L go+=M' f.txt 2>err; echo \"EXITED \$?\"; stty -a > modes" Enter
  local started=1 bash_pid
  wait_for '"f.txt"' || started=0
  bash_pid=$(tmux -L "$sock" list-panes -F '#{pane_pid}' | head -1)
  editor=$(pgrep -P "$bash_pid" | head -1)
  [ $started = 1 ] || { report "$what: the editor did not start"; return; }
  tmux -L "$sock" send-keys ggOHELLO Escape
  wait_for_text '^HELLO' || { report "$what: the change was not made"; return; }
  case $state in
    enter-bang) tmux -L "$sock" send-keys ':!true' Enter; wait_for 'Press ENTER' ;;
    enter-make) tmux -L "$sock" send-keys ':set makeprg=true | make' Enter; wait_for 'Press ENTER' ;;
    child | closed) tmux -L "$sock" send-keys ":!echo running; exec sleep $tag" Enter; wait_for_text '^running' ;;
    suspended) tmux -L "$sock" send-keys C-z; wait_for_text 'Stopped' ;;
    keys) true ;;
    more) tmux -L "$sock" send-keys ':echo repeat("line\n", 60)' Enter; wait_for '-- More --' ;;
    hit-enter) tmux -L "$sock" send-keys ':echoerr "one" | echoerr "two"' Enter; wait_for 'Press ENTER' ;;
    confirm) tmux -L "$sock" send-keys ':confirm q' Enter; wait_for 'Save changes' ;;
    input) tmux -L "$sock" send-keys ':call input("answer? ")' Enter; wait_for 'answer?' ;;
    insert) tmux -L "$sock" send-keys A; wait_for '-- INSERT --' ;;
    cmdline) tmux -L "$sock" send-keys ':echo'; wait_for_text '^:echo' ;;
    pending) tmux -L "$sock" send-keys d ;;
  esac || { report "$what: the state was not reached"; return; }
  if [ "$state" = closed ]; then
    # the terminal goes: its processes get SIGHUP
    tmux -L "$sock" kill-server
    local start=$SECONDS
    while kill -0 "$editor" 2>/dev/null && [ $((SECONDS - start)) -le 20 ]; do sleep 0.1; done
    kill -0 "$editor" 2>/dev/null && { report "$what: the editor did not end"; kill -KILL "$editor"; }
  else
    local k
    for k in 1 2; do
      if [ $state = suspended ] && [ $k = 1 ]; then
        # (the stopped job said "EXITED 148": the screen is cleared first)
        tmux -L "$sock" send-keys "clear; kill -$sig %1" Enter
        wait_until '! kill -0 "$editor" 2>/dev/null || ! grep -q "EXITED 148" "$scratch/cap"'
      else
        kill -"$sig" "$editor" 2>/dev/null || break
        [ $k = 2 ] && second=1
      fi
      [ "$timing" = once ] && break
      local steps=$(awk "BEGIN { print int($timing * 10) }")
      for _ in $(seq "$steps"); do kill -0 "$editor" 2>/dev/null || break; sleep 0.1; done
    done
    if [ $state = suspended ]; then
      # the shell tells how its job ended ("[1]+  Exit 1 ...")
      local start=$SECONDS
      while kill -0 "$editor" 2>/dev/null && [ $((SECONDS - start)) -le 30 ]; do sleep 0.1; done
      tmux -L "$sock" send-keys "stty -a > modes; echo JOB-ENDED" Enter
      wait_for_text '^JOB-ENDED' || { report "$what: the editor did not end"; kill -KILL "$editor" 2>/dev/null; return; }
    fi
    if [ $sig = INT ]; then
      # the editor goes on: the command ended, the prompt is left with a
      # key; the text written shows it whole
      if [ $state = child ]; then
        # (a second SIGINT ends the prompt as a key would)
        wait_until 'grep -q "Press ENTER" "$scratch/cap" || grep -q "^HELLO" "$scratch/cap"' \
          || report "$what: the command went on"
        grep -q "Press ENTER" "$scratch/cap" && tmux -L "$sock" send-keys Enter
      else
        tmux -L "$sock" send-keys Escape
      fi
      tmux -L "$sock" send-keys ':w! out.txt | qa!' Enter
    fi
    [ $state = suspended ] || wait_for_text 'EXITED [0-9]' \
      || { report "$what: the editor did not end"; kill -KILL "$editor" 2>/dev/null; return; }
  fi
  local status
  status=$(grep -o 'EXITED [0-9]*' "$scratch/cap" | tail -1 | cut -d' ' -f2)
  if [ $state = suspended ]; then
    status=$(grep -o '\]+ *Exit [0-9]*' "$scratch/cap" | grep -o '[0-9]*$')
    grep -q '\]+ *Done' "$scratch/cap" && status=0
  fi
  local left
  left=$(pgrep -f "sleep $tag" || true)
  [ -z "$left" ] || { report "$what: the shell command was left running"; kill $left; }
  if [ $sig = INT ]; then
    [ "$status" = 0 ] || report "$what: status ${status:-none} after SIGINT"
    [ "$(tr '\n' ' ' < "$d/out.txt" 2>/dev/null)" = "HELLO a b c " ] || report "$what: wrote $(cat "$d/out.txt" 2>&1)"
    return
  fi
  [ -f "$d/f.txt.swp" ] || { report "$what: the swap file went away"; return; }
  recover+=("$d")
  # A second signal two seconds after the first, once the swap files are
  # safe, ends an exit that takes that long (a loaded machine) at once.
  [ $second = 1 ] && [ -z "$status" -o "$status" = $((128 + $(kill -l "$sig"))) ] && return
  if [ $state != closed ]; then
    [ "$status" = 1 ] || report "$what: status ${status:-none}"
    [ "$(grep -c "Jub: Caught deadly signal $sig\$" "$d/err")" = 1 ] || report "$what: message: $(cat "$d/err")"
    grep -q ' icanon ' "$d/modes" && grep -q ' echo ' "$d/modes" \
      || report "$what: terminal modes left: $(grep -o -- '-\?icanon\|-\?echo ' "$d/modes" | tr '\n' ' ')"
    [ "$(tmux -L "$sock" display -p '#{alternate_on}')" = 0 ] || report "$what: the alternate screen is still on"
    # the exit wrote the info file (with the command typed, if any)
    grep -q '^# This jubinfo file' "$d/home/_jubinfo" 2>/dev/null || report "$what: no info file written"
  fi
}

for r in "${runs[@]}"; do
  # shellcheck disable=SC2086
  run $r
done
end_editor

# CTRL-C typed to silent Ex mode on a terminal (the terminal sends SIGINT)
# interrupts a loop and drops a line half typed; the editor reads on.
ex_typed_interrupt() {
  local d="$scratch/ex"
  mkdir -p "$d/home" "$d/tmp"
  printf 'a\nb\nc\n' > "$d/f.txt"
  terminal_new_server
  tmux -L "$sock" new-session -d -x 80 -y 24 \
    "env -i PATH='$PATH' HOME='$d/home' TERM=xterm-256color PS1='$ ' bash --norc --noprofile"
  tmux -L "$sock" send-keys "cd '$d' && TMPDIR='$d/tmp' ASAN_OPTIONS=detect_leaks=0 \
'$jub' -N -u NONE -i NONE -e -s f.txt; echo \"EXITED \$?\"" Enter
  tmux -L "$sock" send-keys "normal! ggOHELLO" Enter "call writefile(['x'], 'ready')" Enter
  local bash_pid
  bash_pid=$(tmux -L "$sock" list-panes -F '#{pane_pid}' | head -1)
  wait_until '[ -f "$d/ready" ]' || { report "ex: the editor did not start"; return; }
  editor=$(pgrep -P "$bash_pid" | head -1)
  # (the editor waits for its next line: it sleeps)
  wait_until '[ "$(sed "s/.*) //; s/ .*//" "/proc/$editor/stat" 2>/dev/null)" = S ]'
  tmux -L "$sock" send-keys C-c
  wait_until '[ "$(sed "s/.*) //; s/ .*//" "/proc/$editor/stat" 2>/dev/null)" = S ]'
  tmux -L "$sock" send-keys 'normal! Gdd' C-c "call writefile(['x'], 'ready2') | while 1 | endwhile" Enter
  wait_until '[ -f "$d/ready2" ]' || { report "ex: the editor did not go on"; return; }
  tmux -L "$sock" send-keys C-c 'w! out.txt' Enter 'qa!' Enter
  wait_for_text 'EXITED [0-9]' || { report "ex: the editor did not end"; return; }
  grep -q 'EXITED 0' "$scratch/cap" || report "ex: $(grep 'EXITED' "$scratch/cap")"
  [ "$(tr '\n' ' ' < "$d/out.txt" 2>/dev/null)" = "HELLO a b c " ] || report "ex: wrote $(cat "$d/out.txt" 2>&1)"
  [ ! -f "$d/f.txt.swp" ] || report "ex: the swap file was left"
}
ex_typed_interrupt
end_editor
tmux -L "$sock" kill-server 2>/dev/null

# Every swap file kept, recovered by one editor: HELLO and the lines after.
if [ ${#recover[@]} -gt 0 ]; then
  for d in "${recover[@]}"; do
    printf 'recover %s/f.txt\nw! %s/rec.txt\nbwipe!\n' "$d" "$d"
  done > "$scratch/recover.cmds"
  printf 'qa!\n' >> "$scratch/recover.cmds"
  env -i PATH="$PATH" HOME="$scratch/home" TMPDIR="$scratch/tmp" LANG=C LC_ALL=C TERM=dumb ASAN_OPTIONS=detect_leaks=0 \
    timeout 300 "$jub" -N -u NONE -i NONE -e -s < "$scratch/recover.cmds" > "$scratch/recover.out" 2>&1
  for d in "${recover[@]}"; do
    [ "$(tr '\n' ' ' < "$d/rec.txt" 2>/dev/null)" = "HELLO a b c " ] \
      || report "${d##*/}: the swap file gives back: $(cat "$d/rec.txt" 2>&1)"
  done
fi
[ $failed = 0 ] && echo "ok: ${#runs[@]} runs, ${#recover[@]} swap files recovered"
exit $failed
