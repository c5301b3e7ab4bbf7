#!/usr/bin/env bash
# Started with standard input, output or error closed (each alone and all
# three), the editor runs as it does with them on the null device: batch
# work (commands or text from standard input, commands of -c) and a session
# on the terminal end with the same exit status, the same files and the
# same output on the streams left open. A shell command it runs has the
# null device there too (no write error: "shellerr" holds its status).
set -u
jub=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubstdfds
# (each terminal run has a tmux server of its own)
trap 'for t in in out err all; do for k in "" null; do tmux -L "$sock.t$t$k" kill-server 2>/dev/null; done; done
      scratch_remove "$scratch"' EXIT
failed=0
bad() { echo "FAIL $*"; failed=1; }

# NAME|CLOSED|NULL DEVICE: the redirections of a run and its counterpart.
closures=(
  "in|<&-|</dev/null"
  "out|>&-|>/dev/null"
  "err|2>&-|2>/dev/null"
  "all|<&- >&- 2>&-|</dev/null >/dev/null 2>/dev/null"
)
opts="-N -u NONE -i NONE -n"
# the shell command whose status is kept, after what the row does: it
# fails when one of its three streams is closed
shell_check="-c 'silent !: 3<&0 && echo out && echo err >&2' -c 'call writefile([v:shell_error], \"shellerr\")'"

# Batch work: commands from standard input ("-e", "-e -s"), text from it
# ("-"), the commands of -c.
batch=(
  "-e -s in"
  "-e in"
  "-e -s -"
  "-e -s -c 's/a/Q/' -c w in"
)

# The run's directory as a listing of its files with their bytes.
dir_state() { (cd "$1" && for f in $(ls -A | sort); do echo "== $f"; cat "$f"; done); }

# batch_run DIR ARGS REDIRECTIONS: runs the editor in DIR (made afresh) on
# the headless back end; its status, files and streams are in DIR.*
batch_run() {
  rm -rf "$1" "$1".*
  mkdir -p "$1"
  printf 'abc\nxa\n' > "$1/in"
  (cd "$1" && eval "env -i PATH='$PATH' HOME='$scratch/home' TMPDIR='$scratch/tmp' SHELL=/bin/sh \
    ASAN_OPTIONS=detect_leaks=0 timeout 60 '$jub' $opts $2 $shell_check $3") > "$1.out" 2> "$1.err"
  echo $? > "$1.status"
  dir_state "$1" > "$1.files"
}

# (the runs go side by side, then their results are compared)
n=0
for args in "${batch[@]}"; do
  for c in "${closures[@]}"; do
    IFS='|' read -r name closed null <<< "$c"
    n=$((n + 1))
    batch_run "$scratch/b$n" "$args" "$closed" &
    batch_run "$scratch/b${n}null" "$args" "$null" &
  done
done
wait
n=0
for args in "${batch[@]}"; do
  for c in "${closures[@]}"; do
    IFS='|' read -r name closed null <<< "$c"
    n=$((n + 1))
    for part in status files out err; do
      cmp -s "$scratch/b$n.$part" "$scratch/b${n}null.$part" \
        || bad "[$args] $name closed: $part differs from the null device's:
$(diff "$scratch/b$n.$part" "$scratch/b${n}null.$part" | head -10)"
    done
  done
done

# On the terminal: the editor finds the terminal by itself (the warning
# that a stream is not a terminal included), a line is added and written.
# term_run TAG REDIRECTIONS: in a tmux server of its own (socket
# $sock.TAG), so that the runs can go side by side; the status and files
# are in $scratch/TAG.*
term_run() {
  local d="$scratch/$1" s="$sock.$1" shown=""
  mkdir -p "$d"
  printf 'first\n' > "$d/f.txt"
  printf '%s\necho $? > ../%s.status\n' "'$jub' $opts --cmd 'set go-=r go-=L go+=M' $shell_check f.txt $2" "$1" > "$scratch/$1.sh"
  tmux -L "$s" new-session -d -x 80 -y 24 \
    "cd '$d' && exec env -u JUB_BACKEND -u JUB_SCRIPT HOME='$scratch/home' TMPDIR='$scratch/tmp' SHELL=/bin/sh \
     TERM=xterm-256color ASAN_OPTIONS=detect_leaks=0 sh ../$1.sh"
  for _ in $(seq 300); do
    tmux -L "$s" capture-pane -p 2>/dev/null | grep -q '^first' && { shown=1; break; }
    sleep 0.1
  done
  [ -n "$shown" ] || echo "the editor did not start" > "$scratch/$1.status"
  tmux -L "$s" send-keys Onew Escape ':wq' Enter
  for _ in $(seq 300); do [ -s "$scratch/$1.status" ] && break; sleep 0.1; done
  [ -s "$scratch/$1.status" ] || echo "the editor did not end" > "$scratch/$1.status"
  dir_state "$d" > "$scratch/$1.files"
  tmux -L "$s" kill-server 2>/dev/null
}

for c in "${closures[@]}"; do
  IFS='|' read -r name closed null <<< "$c"
  term_run "t$name" "$closed" &
  term_run "t${name}null" "$null" &
done
wait
for c in "${closures[@]}"; do
  IFS='|' read -r name closed null <<< "$c"
  for part in status files; do
    cmp -s "$scratch/t$name.$part" "$scratch/t${name}null.$part" \
      || bad "terminal, $name closed: $part differs from the null device's:
$(diff "$scratch/t$name.$part" "$scratch/t${name}null.$part" | head -10)"
  done
done
[ $failed = 0 ] || exit 1
echo "ok closed_std_streams"
