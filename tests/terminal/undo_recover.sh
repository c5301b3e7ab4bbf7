#!/usr/bin/env bash
# Changes, undo and a branch in an editor in a terminal reach the swap file
# when the editor is idle; the editor is killed with SIGKILL and "jub -r"
# brings the text back as it was at the kill. The recovered buffer has no
# undo steps of its own: undo there says so and does not crash, and the
# recovered text is written. The swap file is kept beside the file only, so
# a stray one elsewhere on the machine does not make "-r" ask which.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubundorec
printf 'alpha\nbeta\ngamma\n' > "$scratch/in"
fail() { echo "FAIL: $*"; exit 1; }

start_with_swap --cmd "'set dir=.'" -u NONE -N -c "'set updatetime=100'" in || fail "no swap file was made"
screen() { tmux -L "$sock" capture-pane -p; }
wait_for_text '^alpha' || fail "the editor did not show the file"

# Step 1 changes line 1, step 2 line 2; undo step 2; step 3 changes line 3
# instead (a branch beside the undone step).
# (a pause after Escape, or the next key would be taken as Alt with it)
for k in 'A one' Escape 'jA two' Escape u 'jA three' Escape; do
  tmux -L "$sock" send-keys "$k"
  [ "$k" = Escape ] && sleep 0.3
done
wait_for_text '^gamma three' || fail "the changes did not show: $(screen)"
screen | grep -q '^beta$' || fail "the undone change is still there: $(screen)"
# Idle for longer than 'updatetime': the changes go to the swap file.
kill_after_updatetime "gamma three"

run_headless recovered $'wait 100\nkeys <CR>\ndump recovered\nkeys u\ndump undone\nkeys :w!<CR>:q<CR>' --cmd 'set dir=.' -u NONE -N -r in
status=$?
[ "$status" = 0 ] || fail "the recovering editor did not end well (status $status): $(cat "$scratch/out.recovered")"
grep -q '^alpha one$' "$scratch/dumps/recovered.text" || fail "step 1 was not recovered: $(cat "$scratch/dumps/recovered.text")"
grep -q '^beta$' "$scratch/dumps/recovered.text" || fail "the undone step came back"
grep -q '^gamma three$' "$scratch/dumps/recovered.text" || fail "step 3 was not recovered"
grep -q 'Already at oldest change' "$scratch/dumps/undone.text" \
  || fail "undo after recovery: $(cat "$scratch/dumps/undone.text")"
[ "$(cat "$scratch/in")" = $'alpha one\nbeta\ngamma three' ] || fail "the recovered text was not written: $(cat "$scratch/in")"
echo ok
