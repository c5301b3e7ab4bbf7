#!/usr/bin/env bash
# CTRL-C typed while ":hardcopy" prints stops the job: the progress message
# gives way to "Printing aborted", 'printexpr' never gets the document, and
# the next ":hardcopy" prints the whole buffer.
set -u
jub=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubprint
# long enough that the job still runs when CTRL-C arrives on a loaded machine
seq 1 1500000 > "$scratch/big"
cat > "$scratch/rc" <<'RC'
function! Copy()
  silent exe '!cp ' . v:fname_in . ' out.ps'
  return v:shell_error
endfunction
set printexpr=Copy()
RC
start_in_terminal -u rc big
wait_for_text '^1$' || fail "the file was not shown"
sleep 0.5
tmux -L "$sock" send-keys ':hardcopy!' Enter
wait_for_text 'Printing page' || fail "no progress message"
tmux -L "$sock" send-keys C-c
wait_for_text 'Printing aborted' || fail "the job was not stopped"
[ -f "$scratch/out.ps" ] && fail "a stopped job reached 'printexpr'"
tmux -L "$sock" send-keys ':1,100hardcopy!' Enter
# the copy may be under way when the file appears
for _ in $(seq 300); do grep -q '^%%Pages: 2$' "$scratch/out.ps" 2>/dev/null && break; sleep 0.1; done
grep -q '^%%Pages: 2$' "$scratch/out.ps" 2>/dev/null || fail "the next job did not reach 'printexpr'"
echo "ok print_interrupt"
