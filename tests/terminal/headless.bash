# Sourced by the terminal tests: runs the editor on the headless back end,
# or starts it in tmux and waits for its text or its swap file. Needs $jub
# and $scratch (with home/, tmp/ and dumps/ in it).
#
#   run_headless NAME STEPS ARGUMENTS...
#
# runs the editor in $scratch with the script STEPS, standard input from
# $headless_stdin (default /dev/null), both outputs into $scratch/out.NAME;
# returns its exit status. (A loaded machine with the sanitizers may take a
# minute to recover or write a large file: the time limit only ends a hang.)
. "${BASH_SOURCE[0]%/*}/../scratch.bash"

# With JUB_FEED_LOG naming a file (tests/replay_seeded.sh runs a seeded test
# twice and compares), every key and resize a test sends through tmux is
# added to it. A send that depends on timing, not on the seed (another
# Escape while waiting), goes through feed_unlogged.
#
#   feed_unlogged COMMAND...
if [ -n "${JUB_FEED_LOG:-}" ]; then
  tmux() {
    local i
    if [ -z "${feed_off:-}" ]; then
      for ((i = 1; i <= $#; i++)); do
        case ${!i} in
          send-keys|resize-window|resize-pane)
            { printf 'tmux'; printf ' %q' "${@:i}"; printf '\n'; } >> "$JUB_FEED_LOG"
            break ;;
        esac
      done
    fi
    command tmux "$@"
  }
fi
feed_unlogged() { local feed_off=1; "$@"; }

run_headless() {
  local name=$1 steps=$2; shift 2
  printf '%s\n' "$steps" > "$scratch/script.$name"
  (cd "$scratch" && env -i PATH="$PATH" HOME="$scratch/home" TMPDIR="$scratch/tmp" \
    LANG=C LC_ALL=C TZ=UTC SHELL=/bin/sh TERM=dumb USER=tester \
    ASAN_OPTIONS=detect_leaks=0 JUB_BACKEND=headless \
    JUB_SCRIPT="$scratch/script.$name" JUB_DUMP_DIR="$scratch/dumps" \
    timeout 120 "$jub" --cmd 'set go+=M' "$@" > "$scratch/out.$name" 2>&1 < "${headless_stdin:-/dev/null}")
}

# Begins a terminal test: skips it without tmux, makes $scratch (with
# home/, tmp/ and dumps/) and the tmux socket name $sock from NAME, both
# removed on exit, and a fail() that shows the last capture.
#
#   terminal_test_begin NAME
terminal_test_begin() {
  command -v tmux >/dev/null || { echo "skip: no tmux"; exit 0; }
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
  sock="$1$$"
  trap 'tmux -L "$sock" kill-server 2>/dev/null; scratch_remove "$scratch"' EXIT
  mkdir -p "$scratch/home" "$scratch/tmp" "$scratch/dumps"
}
fail() { echo "FAIL: $*"; cat "$scratch/cap" 2>/dev/null; exit 1; }

# Sends one SGR mouse report to the pane: the button code, the 0-based
# column and row of the editor's screen, which starts $top rows (default 0)
# below the top of the pane (rows the window system keeps above it), and M
# for a press or m for a release.
#
#   sgr_report CODE COLUMN ROW M|m
sgr_report() {
  tmux -L "$sock" send-keys -H $(printf '\033[<%d;%d;%d%s' "$1" $(($2 + 1)) $(($3 + 1 + ${top:-0})) "$4" \
    | od -An -tx1)
}

# Ends the tmux server on $sock and names a new socket for the next start:
# a new server on the socket of one that is still going away may fail to
# start.
#
#   terminal_new_server
terminal_new_server() {
  tmux -L "$sock" kill-server 2>/dev/null
  server_runs=$((${server_runs:-0} + 1))
  sock="${sock%%.*}.$server_runs"
}

# Starts the editor in an 80x24 tmux session (socket $sock) on the
# terminal back end, in $scratch, with ARGUMENTS. The scroll bars ("r" and
# "L") are taken out of 'guioptions' first, so that the text has all 80
# columns (ARGUMENTS may put them back).
#
#   start_in_terminal ARGUMENTS...
#
# With $held set the editor waits to start until release_editor: what must
# see its output from the first byte (pipe-pane) is set up before it.
start_in_terminal() {
  local gate=""
  [ -n "${held:-}" ] && gate="while [ ! -e .go ]; do sleep 0.05; done; "
  tmux -L "$sock" new-session -d -x 80 -y 24 \
    "cd '$scratch' && ${gate}exec env HOME='$scratch/home' TMPDIR='$scratch/tmp' TERM=xterm-256color \
     ASAN_OPTIONS=detect_leaks=0 JUB_BACKEND=terminal '$jub' --cmd 'set go-=r go-=L go+=M' $*"
}

release_editor() { : > "$scratch/.go"; }

# Waits up to thirty seconds (a loaded machine may take that long) until
# the pane shows a line matching PATTERN (grep); the last capture stays in
# $scratch/cap. 1 when it never does.
#
#   wait_for_text PATTERN
wait_for_text() {
  for _ in $(seq 300); do
    tmux -L "$sock" capture-pane -p > "$scratch/cap" 2>/dev/null
    grep -q -- "$1" "$scratch/cap" && return 0
    sleep 0.1
  done
  return 1
}

# Waits up to thirty seconds until the file NAME exists in $scratch; 1 when
# it never does. A last "-c" writing it tells that the start-up commands
# have all run: a menu key or a click on the menu bar is taken while they
# run (the menu bar is drawn before them), typed text only after them.
#
#   wait_for_file NAME
wait_for_file() {
  for _ in $(seq 300); do
    [ -e "$scratch/$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# Waits up to thirty seconds until the pane of the tmux socket $sock shows
# TEXT (a fixed string, not a pattern); 1 when it never does.
#
#   wait_for TEXT
wait_for() {
  for _ in $(seq 300); do
    tmux -L "$sock" capture-pane -p 2>/dev/null | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}

# Waits up to thirty seconds until the shell condition COND holds, tested
# on a fresh capture of the pane in $scratch/cap each time; 1 when it never
# does. For a check of more than one line of the screen: the rows can
# reach the terminal one after the other.
#
#   wait_until COND
wait_until() {
  for _ in $(seq 300); do
    tmux -L "$sock" capture-pane -p > "$scratch/cap" 2>/dev/null
    eval "$1" && return 0
    sleep 0.1
  done
  return 1
}

# Starts the editor as start_in_terminal does and waits for its swap file,
# whose name it leaves in $swap; 1 when none comes.
#
#   start_with_swap ARGUMENTS...
start_with_swap() {
  start_in_terminal "$@"
  swap=""
  for _ in $(seq 300); do
    swap=$(cd "$scratch" && ls -a | grep '\.sw[a-p]$' | head -1)
    [ -n "$swap" ] && return 0
    sleep 0.1
  done
  return 1
}

# The one-letter state of process $1 in /proc (T stopped, S sleeping).
proc_state() { sed 's/.*) //; s/ .*//' "/proc/$1/stat" 2>/dev/null; }

# Waits up to thirty seconds until process $1 is in state $2; 1 when it
# never is.
wait_state() {
  for _ in $(seq 300); do
    [ "$(proc_state "$1")" = "$2" ] && return 0
    sleep 0.1
  done
  return 1
}

# Starts the editor as a job of a bash with job control, in an 80x24 tmux
# session on a new server ($sock), on the terminal back end in $scratch
# with ARGUMENTS (the scroll bars and menus left out, as start_in_terminal
# does), and waits until it shows a line "line 2". Its process id goes to
# $pid, the pane's terminal to $tty; 1 when it does not start. N names the
# job's script (runN.sh).
#
#   start_job_editor N ARGUMENTS...
start_job_editor() {
  local n=$1
  shift
  printf '%s\n' "echo \$\$ > pid$n" \
    "exec env TMPDIR='$scratch/tmp' ASAN_OPTIONS=detect_leaks=0 JUB_BACKEND=terminal '$jub' --cmd 'set go-=r go-=L go+=M' $*" \
    > "$scratch/run$n.sh"
  terminal_new_server
  tmux -L "$sock" new-session -d -x 80 -y 24 \
    "cd '$scratch' && env -i PATH='$PATH' HOME='$scratch/home' TERM=xterm-256color SHELL=/bin/sh PS1='$ ' bash --norc --noprofile"
  tty=$(tmux -L "$sock" display-message -p '#{pane_tty}')
  tmux -L "$sock" send-keys "sh run$n.sh" Enter
  wait_for_text '^line 2$' || return 1
  pid=$(cat "$scratch/pid$n")
}

# Kills process PID with SIGKILL while it is still the editor $jub (its
# number may be taken again once it ended) and waits until it is gone.
#
#   kill_editor PID
kill_editor() {
  if [ -n "$1" ] && tr '\0' ' ' 2>/dev/null < "/proc/$1/cmdline" | grep -qF "$jub"; then
    kill -KILL "$1" 2>/dev/null
    for _ in $(seq 200); do kill -0 "$1" 2>/dev/null || break; sleep 0.05; done
  fi
}

# 0 when the editor in the pane sleeps (waits for a key), so that no
# swap-file write of it is under way; also 0 where /proc cannot tell.
editor_sleeps() {
  local pid
  pid=$(tmux -L "$sock" list-panes -F '#{pane_pid}' | head -1)
  [ -r "/proc/$pid/stat" ] || return 0
  [ "$(sed 's/.*) //; s/ .*//' "/proc/$pid/stat")" = S ]
}

#   kill_after_updatetime HAS [LACKS]
# waits with no key for the sync after 'updatetime' (set short) that
# puts the change into the swap file $swap: until the file holds the fixed
# string HAS (and no longer LACKS), which only that write puts there, and
# the editor sleeps again; then kills the editor with SIGKILL and fails
# when its swap file went away with it.
kill_after_updatetime() {
  for _ in $(seq 300); do
    grep -aqF -- "$1" "$scratch/$swap" && { [ -z "${2:-}" ] || ! grep -aqF -- "$2" "$scratch/$swap"; } &&
      editor_sleeps && break
    sleep 0.1
  done
  kill_keeping_swap
}

# Kills the editor in the pane with SIGKILL and fails when its swap file
# $swap went away with it.
kill_keeping_swap() {
  local pid
  pid=$(tmux -L "$sock" list-panes -F '#{pane_pid}' | head -1)
  kill -KILL "$pid"
  for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  [ -f "$scratch/$swap" ] || fail "the swap file went away with the editor"
}
