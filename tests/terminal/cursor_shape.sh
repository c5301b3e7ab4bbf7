#!/usr/bin/env bash
# The cursor shape follows 'guicursor' in a real terminal: a bar in Insert
# mode, a block again in Normal mode, an underline for "r-cr:hor20" in
# Replace mode, and the terminal's own shape back when the editor ends
# (read from the pane's raw output).
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubshape
echo hello > "$scratch/in"

# (the recording starts before the editor writes anything)
held=1 start_in_terminal -N -u NONE in
tmux -L "$sock" set-option -g remain-on-exit on
tmux -L "$sock" pipe-pane -o "cat > '$scratch/raw'"
for _ in $(seq 300); do [ -e "$scratch/raw" ] && break; sleep 0.1; done
release_editor
wait_for_text "hello" || fail "the file never showed"
# the shape sequences written between two offsets of the output
between() { head -c "$2" "$scratch/raw" | tail -c +"$(($1 + 1))" | grep -ao $'\e\[[0-9] q' | tr -d '\033' | tr '\n' ' '; }
# mark NAME N: waits until the output since the last mark sent the shape
# "ESC [ N q" (the last thing of its update), then notes where it ends
offset=0
mark() {
  for _ in $(seq 300); do
    [[ "$(between "$offset" "$(stat -c %s "$scratch/raw")")" == *"[$2 q "* ]] && break
    sleep 0.1
  done
  offset=$(stat -c %s "$scratch/raw")
  echo "$offset $1" >> "$scratch/offsets"
}
mark start 2
tmux -L "$sock" send-keys i
mark insert 6
tmux -L "$sock" send-keys Escape
mark normal 2
tmux -L "$sock" send-keys R
mark replace 4
tmux -L "$sock" send-keys Escape ':q!' Enter
for _ in $(seq 300); do
  [ "$(tmux -L "$sock" display -p '#{pane_dead}')" = 1 ] && break
  sleep 0.1
done
# the last bytes may reach the recording after the end
mark end 0
read -r o_start _ < <(sed -n 1p "$scratch/offsets")
read -r o_insert _ < <(sed -n 2p "$scratch/offsets")
read -r o_normal _ < <(sed -n 3p "$scratch/offsets")
read -r o_replace _ < <(sed -n 4p "$scratch/offsets")
size=$(stat -c %s "$scratch/raw")
[ "$(between "$o_start" "$o_insert")" = "[6 q " ] || fail "Insert mode sent '$(between "$o_start" "$o_insert")', expected a bar"
[ "$(between "$o_insert" "$o_normal")" = "[2 q " ] || fail "Normal mode sent '$(between "$o_insert" "$o_normal")', expected a block"
[ "$(between "$o_normal" "$o_replace")" = "[4 q " ] || fail "Replace mode sent '$(between "$o_normal" "$o_replace")', expected an underline"
last=$(between "$o_replace" "$size")
[ "${last##*\[}" = "0 q " ] || fail "the end sent '$last', expected the terminal's shape back last"
echo ok
