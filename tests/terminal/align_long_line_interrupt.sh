#!/usr/bin/env bash
# ":right" and ":center" with the largest width make a line of a billion
# cells (125 MB of Tabs) that the window then draws. CTRL-C typed once the
# editor has worked a while (the line made, its drawing under way) is
# answered within a second of the editor's processor time in a release
# build, and the file's text is whole; SIGTERM then ends the editor with
# the fatal exit's message, and its swap file gives back a line typed
# before. The limit checked is $limit_ms of processor time (which a loaded
# machine does not stretch): the sanitizers make the one copy of the
# 125 MB line into the line store take over a second by itself; the
# build before the drawing walked the line again and again for 9 s.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubalignlong
hz=$(getconf CLK_TCK)
limit_ms=3000

# The processor time the editor has used, in clock ticks; empty once it
# has ended.
ticks() {
  local st
  read -r -a st 2>/dev/null < "/proc/$editor/stat" || return
  echo $((st[13] + st[14]))
}

# Starts the editor afresh on f.txt; leaves its process id in $editor.
start() {
  terminal_new_server
  rm -f "$scratch"/.*.sw? "$scratch"/*.sw? "$scratch/recovered"
  printf 'first\nend here\n' > "$scratch/f.txt"
  tmux -L "$sock" new-session -d -x 80 -y 24 \
    "cd '$scratch' && env HOME='$scratch/home' TMPDIR='$scratch/tmp' TERM=xterm-256color \
     ASAN_OPTIONS=detect_leaks=0 JUB_BACKEND=terminal '$jub' -N -i NONE -u NONE f.txt; echo \"EXITED \$?\"; sleep 120"
  wait_for_text '"f.txt"' || fail "the editor did not start"
  local shell
  shell=$(tmux -L "$sock" list-panes -F '#{pane_pid}' | head -1)
  editor=$(pgrep -P "$shell" | head -1)
  [ -n "$editor" ] || fail "no editor process"
}

# Runs the Ex command CMD and waits until the editor has used a second
# and a half of processor time on it (or it is idle again: done); leaves
# the ticks then in $t0.
run_a_while() {
  local before now
  before=$(ticks)
  tmux -L "$sock" send-keys "$1" Enter
  for _ in $(seq 600); do
    now=$(ticks)
    [ -n "$now" ] && [ $(((now - before) * 1000 / hz)) -ge 1500 ] && break
    sleep 0.05
  done
  t0=$(ticks)
}

for cmd in ':right 999999999' ':center 999999999'; do
  start
  run_a_while "$cmd"
  tmux -L "$sock" send-keys C-c
  answered=0 spent=0
  for _ in $(seq 600); do
    now=$(ticks)
    [ -n "$now" ] && spent=$(((now - t0) * 1000 / hz))
    tmux -L "$sock" send-keys Escape ":echo 'ok:' . getline('\$')" Enter
    tmux -L "$sock" capture-pane -p > "$scratch/cap"
    grep -q "^ok:end here" "$scratch/cap" && { answered=1; break; }
    sleep 0.1
  done
  [ $answered = 1 ] || fail "$cmd: no answer after CTRL-C, or the text is not whole"
  [ "$spent" -le $limit_ms ] || fail "$cmd: CTRL-C answered after $spent ms of processor time"
done

start
tmux -L "$sock" send-keys Otyped' 'before Escape j
wait_for_text "^typed before" || fail "the line was not typed"
run_a_while ':right 999999999'
kill -TERM "$editor"
for _ in $(seq 600); do
  now=$(ticks)
  [ -n "$now" ] && spent=$(((now - t0) * 1000 / hz))
  tmux -L "$sock" capture-pane -p > "$scratch/cap"
  grep -q "Caught deadly signal TERM" "$scratch/cap" && break
  sleep 0.05
done
grep -q "Jub: Caught deadly signal TERM" "$scratch/cap" || fail "SIGTERM: no message of the fatal exit"
[ "$spent" -le $limit_ms ] || fail "SIGTERM answered after $spent ms of processor time"
wait_for_text "^EXITED 1" || fail "SIGTERM did not end the editor"
ls -a "$scratch" | grep -qE '^\.?f\.txt\.sw[a-p]$' || fail "the swap file was not kept"
(cd "$scratch" && printf 'w! recovered\nqa!\n' | env HOME="$scratch/home" ASAN_OPTIONS=detect_leaks=0 \
  timeout 120 "$jub" -N -u NONE -i NONE -e -s -r f.txt > /dev/null 2>&1)
grep -q "^typed before$" "$scratch/recovered" 2>/dev/null && grep -q "^end here$" "$scratch/recovered" \
  || fail "the swap file does not give the text back"
echo ok
