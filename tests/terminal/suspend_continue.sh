#!/usr/bin/env bash
# Suspended, continued and brought back with "fg" in a shell with job
# control: whatever came between the stop and the "fg" (a continue while
# the shell holds the terminal, "bg", a second continue), the editor has
# the terminal again in its own modes (no canonical input, no echo), shows
# its text again, and keys typed reach it one by one without Enter.
#
# Each row: how the editor is stopped, then what comes before "fg":
#   ctrl-z  CTRL-Z typed        tstp  SIGTSTP sent
#   stop    SIGSTOP sent: the editor does not see the stop, the shell
#           sets its own modes on the terminal meanwhile
#   cont    SIGCONT sent (the editor runs on in the background)
#   bg      the shell's "bg"
set -u
jub=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubsuspcont

rows=(
  "ctrl-z"
  "tstp"
  "ctrl-z cont"
  "tstp cont cont"
  "ctrl-z bg"
  "stop"
  "stop bg"
)

# Ends the editor of the last row if it is still there (stopped, it would
# not end with its terminal) and waits until it is gone.
pid=""
end_editor() {
  kill_editor "$pid"
  pid=""
}
trap 'end_editor; tmux -L "$sock" kill-server 2>/dev/null; scratch_remove "$scratch"' EXIT

failed=0
n=0
for row in "${rows[@]}"; do
  end_editor
  n=$((n + 1))
  bad() { echo "FAIL [$row]: $*"; cat "$scratch/cap" 2>/dev/null; failed=1; }
  seq -f 'line %g' 1 30 > "$scratch/f$n.txt"
  start_job_editor "$n" -N -u NONE -i NONE "f$n.txt" || { bad "the editor did not start"; continue; }
  ok=1
  for step in $row; do
    case $step in
      ctrl-z) tmux -L "$sock" send-keys C-z ;;
      tstp) kill -TSTP "$pid" ;;
      stop) kill -STOP "$pid" ;;
      cont) kill -CONT "$pid" ;;
      bg) tmux -L "$sock" send-keys bg Enter ;;
    esac
    case $step in
      ctrl-z|tstp|stop) wait_for_text 'Stopped' && wait_state "$pid" T || { bad "$step did not stop it"; ok=0; break; } ;;
      # continued in the background it waits there, not stopped again
      cont|bg) wait_state "$pid" S || { bad "after $step: state $(proc_state "$pid"), not waiting"; ok=0; break; } ;;
    esac
  done
  [ $ok = 1 ] || continue
  tmux -L "$sock" send-keys clear Enter
  wait_until '! grep -q "^line 2$" "$scratch/cap"' || { bad "the shell did not clear its screen"; continue; }
  tmux -L "$sock" send-keys fg Enter
  wait_for_text '^line 2$' || { bad "the text is not shown again after fg"; continue; }
  wait_until "stty -F '$tty' -a | grep -q -- '-icanon' && stty -F '$tty' -a | grep -q -- '-echo '" \
    || { bad "the terminal is not in the editor's modes: $(stty -F "$tty" -a | grep -o -- '-*icanon\|-*echo ')"; continue; }
  # a key goes to the editor as it is typed: no Enter, no echo
  tmux -L "$sock" send-keys Ohello
  wait_until 'grep -qx "hello *" "$scratch/cap"' \
    || { bad "keys typed after fg do not reach the editor"; continue; }
  tmux -L "$sock" send-keys Escape ':wq' Enter
  for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && { bad "the editor did not end after :wq"; continue; }
  [ "$(head -1 "$scratch/f$n.txt")" = hello ] || bad "the file was not written: $(head -1 "$scratch/f$n.txt")"
done
[ $failed = 0 ] || exit 1
echo "ok suspend_continue"
