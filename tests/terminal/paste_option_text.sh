#!/usr/bin/env bash
# Text pasted into a C file in the terminal with 'paste' set, or after the
# 'pastetoggle' key, is kept as it is: no comment leader goes before the
# lines after a comment ('formatoptions' "r"), and no line is wrapped at
# 'textwidth' ("t"), whatever 'formatoptions' holds.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubpasteopt
keys() { tmux -L "$sock" send-keys "$@"; }

# pasted as typed keys (no bracketed paste): each line break an Enter
printf '// one\n// two\n    if (a)\n        b; /* a comment longer than the width */' > "$scratch/paste"
printf '\n' | cat "$scratch/paste" - > "$scratch/want"
tmux_paste() {
  tmux -L "$sock" load-buffer -b p "$scratch/paste"
  tmux -L "$sock" paste-buffer -b p
}

start_in_terminal -N -u NONE -i NONE --cmd "'set ff=unix'" a.c
wait_for_text '^~' || fail "the editor did not start"
keys ':set paste' Enter ':set fo=croqlt tw=30 com=s1:/*,mb:*,ex:*/,://' Enter i
wait_for_text 'INSERT' || fail "no Insert mode"
tmux_paste
wait_for_text 'comment longer' || fail "the paste did not reach the buffer"
keys Escape ':w' Enter
wait_until 'cmp -s "$scratch/a.c" "$scratch/want"' || fail "with 'paste': $(diff "$scratch/a.c" "$scratch/want")"
# the same after the 'pastetoggle' key typed in Insert mode
keys ':set nopaste pt=<F2>' Enter ':e b.c' Enter
wait_for_text '"b.c" \[New' || fail "no new buffer"
keys i F2
wait_for_text '(paste)' || fail "the 'pastetoggle' key did not set 'paste'"
tmux_paste
wait_for_text 'comment longer' || fail "the paste did not reach the second buffer"
keys F2 Escape ':w' Enter
wait_until 'cmp -s "$scratch/b.c" "$scratch/want"' || fail "after 'pastetoggle': $(diff "$scratch/b.c" "$scratch/want")"
keys ':qa!' Enter
echo ok
