#!/usr/bin/env bash
# A shell command the editor waits for (":!", ":r !", a filter, system())
# is one job with the editor in a shell with job control: whatever stops
# the job and brings it back with "fg" (a continue sent to the editor
# alone, "bg" between), the command goes on, ends, and the editor takes
# its output and the terminal again. A command that stops by itself stops
# the job, so that the shell gets the terminal back and "fg" continues it.
#
# Each sequence runs the four kinds of command in one editor: how the job
# is stopped, then what comes before "fg":
#   ctrl-z  CTRL-Z typed (the command has the terminal)
#   tstp    SIGTSTP sent to the editor alone
#   cont    SIGCONT sent to the editor alone (the job runs on in the background)
#   bg      the shell's "bg"
# The command waits for a file the test makes after "fg", then prints.
set -u
jub=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubsuspcmd

sequences=(
  "ctrl-z"
  "ctrl-z cont"
  "tstp cont"
  "ctrl-z bg"
)

# The command: "w.sh N" notes its process id in running.N, waits for
# go.N and prints "out N".
cat > "$scratch/w.sh" <<'EOF'
echo $$ > running.$1
while [ ! -e go.$1 ]; do sleep 0.05; done
echo "out $1"
EOF

pid=""
# Ends the editor of the last sequence and the commands it left (stopped,
# they would not end with their terminal).
end_editor() {
  local f
  kill_editor "$pid"
  pid=""
  for f in "$scratch"/running.*; do
    [ -e "$f" ] || continue
    # (only while the number is still the command's)
    tr '\0' ' ' 2>/dev/null < "/proc/$(cat "$f")/cmdline" | grep -q 'w\.sh' && kill -KILL "$(cat "$f")"
    rm -f "$f"
  done
}
trap 'end_editor; tmux -L "$sock" kill-server 2>/dev/null; scratch_remove "$scratch"' EXIT

# Starts the editor on f$s.txt in a bash with job control.
start_editor() {
  seq -f 'line %g' 1 30 > "$scratch/f$s.txt"
  start_job_editor "$s" -N -u NONE -i NONE -n "f$s.txt"
}

# Whether process $1 is stopped: in state T, or waiting for a child it
# starts (vfork) that was stopped before it could run.
stopped() {
  case $(proc_state "$1") in
    T) return 0 ;;
    D) ps -o stat= --ppid "$1" | grep -q '^T' ;;
    *) return 1 ;;
  esac
}

# Waits until process $1 is stopped; 1 when it never is.
wait_stopped() {
  for _ in $(seq 300); do
    stopped "$1" && return 0
    sleep 0.1
  done
  return 1
}

# Runs the steps of $1 on the running command $2 (a process id); 1 with
# the reason in $why when one does not act.
stop_steps() {
  local step
  for step in $1; do
    case $step in
      ctrl-z) tmux -L "$sock" send-keys C-z ;;
      tstp) kill -TSTP "$pid" ;;
      cont) kill -CONT "$pid" ;;
      bg) tmux -L "$sock" send-keys bg Enter ;;
    esac
    case $step in
      ctrl-z|tstp)
        wait_state "$pid" T && wait_stopped "$2" && wait_for_text 'Stopped' \
          || { why="$step did not stop the job (editor $(proc_state "$pid"), command $(proc_state "$2"))"; return 1; } ;;
      cont|bg)
        wait_state "$pid" S && wait_state "$2" S \
          || { why="after $step: editor $(proc_state "$pid"), command $(proc_state "$2"): not both running"; return 1; } ;;
    esac
  done
}

# The terminal's foreground process group as process $1 sees it.
front_group() { sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f6; }

# Brings the job back with "fg" on a cleared shell screen and waits until
# it has the terminal (the editor leads its process group).
fg_job() {
  tmux -L "$sock" send-keys clear Enter
  wait_until '! grep -q "Stopped" "$scratch/cap"' || return 1
  tmux -L "$sock" send-keys fg Enter
  for _ in $(seq 300); do
    [ "$(front_group "$pid")" = "$pid" ] && return 0
    sleep 0.1
  done
  return 1
}

failed=0
n=0
s=0
for seq_steps in "${sequences[@]}"; do
  end_editor
  s=$((s + 1))
  bad() { echo "FAIL [$seq_steps, $kind]: $*"; cat "$scratch/cap" 2>/dev/null; failed=1; }
  kind=start
  start_editor || { bad "the editor did not start"; continue; }
  for kind in '!' 'r !' filter 'system()'; do
    n=$((n + 1))
    case $kind in
      '!') cmd=":!sh w.sh $n" ;;
      'r !') cmd=":1r !sh w.sh $n" ;;
      filter) cmd=":1!sh w.sh $n" ;;
      'system()') cmd=":call setline(1, split(system('sh w.sh $n'), '\\n')[0])" ;;
    esac
    tmux -L "$sock" send-keys "$cmd" Enter
    wait_for_file "running.$n" || { bad "the command did not start"; break; }
    cpid=$(cat "$scratch/running.$n")
    why=""
    stop_steps "$seq_steps" "$cpid" || { bad "$why"; break; }
    fg_job || { bad "the job did not come to the foreground"; break; }
    : > "$scratch/go.$n"
    wait_for_text "^out $n\$" || { bad "the command did not end after fg (state $(proc_state "$cpid"))"; break; }
    if [ "$kind" = '!' ]; then
      wait_for_text 'Press ENTER' || { bad "no Enter prompt after the command"; break; }
      tmux -L "$sock" send-keys Enter
      wait_until '! grep -q "Press ENTER" "$scratch/cap" && grep -q "^line 2$" "$scratch/cap"' \
        || { bad "the text is not shown again after Enter"; break; }
    fi
  done
  [ "$failed" = 0 ] || continue
  # the editor reads keys as they are typed again: the text written
  tmux -L "$sock" send-keys ':wq' Enter
  for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && { bad "the editor did not end after :wq"; continue; }
  pid=""
  got=$(head -2 "$scratch/f$s.txt" | tr '\n' ' ')
  [ "$got" = "out $n out $((n - 2)) " ] || bad "the file begins \"$got\""
done

# A command that stops by itself (its shell sends itself SIGSTOP): the job
# stops, "fg" continues it and the command ends.
end_editor
s=$((s + 1))
seq_steps="own stop"
kind='!'
if start_editor; then
  tmux -L "$sock" send-keys ':!kill -STOP $$; echo "back $$"' Enter
  if ! { wait_state "$pid" T && wait_for_text 'Stopped'; }; then
    bad "the job did not stop with the command (editor $(proc_state "$pid"))"
  elif ! fg_job; then
    bad "the job did not come to the foreground"
  elif ! { wait_for_text '^back [0-9]' && wait_for_text 'Press ENTER'; }; then
    bad "the command did not end after fg"
  else
    tmux -L "$sock" send-keys Enter
    wait_until '! grep -q "Press ENTER" "$scratch/cap" && grep -q "^line 2$" "$scratch/cap"' \
      || bad "the text is not shown again after Enter"
  fi
else
  bad "the editor did not start"
fi
[ $failed = 0 ] || exit 1
echo "ok suspend_shell_command"
