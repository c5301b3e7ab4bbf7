#!/usr/bin/env bash
# A sign placed by a command line wider than the screen: the command line
# scrolled the screen up, and the line with the sign is drawn in its own row
# once the screen is scrolled back, not rows lower over the lines below.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubsignrow
dir="$scratch/a_directory_name_long_enough_to_wrap/another_directory_name_to_make_it_longer"
mkdir -p "$dir"
for i in $(seq 1 30); do echo "text $i"; done > "$dir/file.txt"

start_in_terminal -N -u NONE -i NONE "'$dir/file.txt'"
wait_for_text 'text 20' || fail "the file is not shown"
tmux -L "$sock" send-keys ':set go=' Enter ':sign define bar text=>>' Enter
tmux -L "$sock" send-keys ":sign place 5 line=3 name=bar file=$dir/file.txt" Enter
wait_for_text '^>>text 3' || fail "the first sign is not shown"
tmux -L "$sock" send-keys ":sign place 6 line=6 name=bar file=$dir/file.txt" Enter
wait_for_text '^>>text 6' || fail "the second sign is not shown"
tmux -L "$sock" send-keys ':echo "done"' Enter
wait_for_text '^done' || fail "the command after the signs did not run"
for i in $(seq 1 10); do
  want="  text $i"
  [ "$i" = 3 ] || [ "$i" = 6 ] && want=">>text $i"
  echo "$want"
done > "$scratch/want"
# the rows can be drawn again after the message
wait_until 'head -10 "$scratch/cap" | sed "s/ *$//" | cmp -s - "$scratch/want"'
for i in $(seq 1 10); do
  want=$(sed -n "${i}p" "$scratch/want")
  got=$(sed -n "${i}p" "$scratch/cap" | sed 's/ *$//')
  [ "$got" = "$want" ] || fail "row $i shows '$got', not '$want'"
done
echo ok
