#!/usr/bin/env bash
# Started by a person with standard input or output redirected, the editor
# works on the terminal it was started from, with a warning kept in the
# message history (without a line end): text piped in with "-" is edited, output sent to a file
# still shows the screen. With no terminal at all it says why and fails.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubredir
printf 'first line\n' > "$scratch/f.txt"

# No back end is chosen: the editor finds the terminal by itself. Each run
# is a small shell script, which notes the exit status.
start_plain() {
  printf '%s\necho "status $?" > %s\n' "$2" "$1" > "$scratch/run.$1"
  tmux -L "$sock" new-session -d -x 80 -y 24 \
    "cd '$scratch' && exec env -u JUB_BACKEND -u JUB_SCRIPT HOME='$scratch/home' TMPDIR='$scratch/tmp' \
     TERM=xterm-256color ASAN_OPTIONS=detect_leaks=0 sh run.$1"
}
opts="--cmd 'set go-=r go-=L go+=M' -N -u NONE -i NONE"

start_plain st1 "printf 'piped text\\n' | '$jub' $opts -"
wait_for_text '^piped text' || fail "the text piped in is not shown"
tmux -L "$sock" send-keys ':messages' Enter
wait_for_text 'Input is not from a terminal' || fail "no warning in the message history"
# kept as a line of its own, without the terminal's line end
grep -qx 'Jub: Warning: Input is not from a terminal *' "$scratch/cap" \
  || fail "the warning in the message history is not the plain line"
tmux -L "$sock" send-keys Escape ':w! p.txt' Enter ':qa!' Enter
for _ in $(seq 300); do [ -f "$scratch/st1" ] && break; sleep 0.1; done
grep -qx 'status 0' "$scratch/st1" 2>/dev/null || fail "exit: $(cat "$scratch/st1" 2>/dev/null)"
grep -qx 'piped text' "$scratch/p.txt" || fail "the piped text was not written: $(cat "$scratch/p.txt")"
terminal_new_server

start_plain st2 "'$jub' $opts f.txt > log"
wait_for_text '^first line' || fail "output to a file: the screen is not shown"
tmux -L "$sock" send-keys 'Onew' Escape ':wq' Enter
for _ in $(seq 300); do [ -f "$scratch/st2" ] && break; sleep 0.1; done
grep -qx 'status 0' "$scratch/st2" 2>/dev/null || fail "exit: $(cat "$scratch/st2" 2>/dev/null)"
[ "$(cat "$scratch/f.txt")" = "$(printf 'new\nfirst line')" ] || fail "typed keys lost: $(cat "$scratch/f.txt")"
terminal_new_server

# No terminal anywhere: the reason in one line and status 1, at once; keys
# piped in are never run as typed (the file stays as it was).
printf ':%%d|w\n:q!\n' > "$scratch/keys"
(cd "$scratch" && env -u JUB_BACKEND -u JUB_SCRIPT HOME="$scratch/home" TMPDIR="$scratch/tmp" \
  ASAN_OPTIONS=detect_leaks=0 setsid timeout 60 "$jub" -N -u NONE -i NONE f.txt <keys >/dev/null 2>"$scratch/err")
st=$?
[ "$st" = 1 ] || fail "no terminal: exit status $st"
[ "$(cat "$scratch/err")" = "jub: standard output is not a terminal and there is no terminal to use instead" ] \
  || fail "no terminal: not the one reason: $(cat -A "$scratch/err")"
[ "$(cat "$scratch/f.txt")" = "$(printf 'new\nfirst line')" ] || fail "no terminal: the file changed"
echo ok
