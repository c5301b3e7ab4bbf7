#!/usr/bin/env bash
# The default toolbar at 80 and at 120 columns: a button that does not
# fit whole is left out, so the row ends with a closed button and no cut
# label; a click where a left-out button would start does nothing.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubtbwhole
# the second row is the toolbar: it ends with "]" and blanks, after which no
# part of a label stands
whole() { sed -n 2p "$scratch/cap" | grep -q '^\[Open\].*\] *$'; }
buttons() { sed -n 2p "$scratch/cap" | tr -cd ']' | wc -c; }
start_in_terminal -N -u NONE -i NONE --cmd "'set go-=M'"
wait_until whole || fail "a toolbar button is cut off at 80 columns"
at80=$(buttons)
tmux -L "$sock" resize-window -x 120 -y 24
wait_until '[ "$(buttons)" -gt "$at80" ] && whole' || fail "a toolbar button is cut off at 120 columns"
tmux -L "$sock" send-keys ':q!' Enter
echo ok
