#!/usr/bin/env bash
# A paste (bracketed) is text, never commands: a text holding ESC and a
# command after it, every control byte, CTRL-C, CR, LF, Tab and the bytes
# 0x80-0xFF reaches the buffer byte for byte (a CR or LF a line break) in
# Insert mode and from Normal mode, and the command line as its text (a
# line break as CTRL-V CTRL-J); a help window refuses it whole with E21,
# the more prompt, a dialog on the command line and a number prompt drop
# it whole.
# None of the commands in it runs: no file is written by them.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubpastetext
keys() { tmux -L "$sock" send-keys "$@"; }

# the pasted bytes: a command behind an Escape, each control byte, DEL and
# 0x80-0xFF, each after a letter
{
  printf 'a\033:call writefile([1], "pw")\rb\033dd:call writefile([2], "pw2")\r'
  for i in $(seq 0 31) 127 $(seq 128 255); do printf "x\\$(printf %03o "$i")"; done
  printf 'end'
} > "$scratch/paste"
tmux_paste() {   # pastes the bytes as they are (-r: LF stays LF)
  tmux -L "$sock" load-buffer -b p "$scratch/paste"
  tmux -L "$sock" paste-buffer -p -r -b p
}
# what a buffer holds after the paste, written to a file: CR, LF and CR LF
# each end a line
python3 - "$scratch/paste" "$scratch/want" <<'EOF'
import sys
t = open(sys.argv[1], 'rb').read().replace(b'\r\n', b'\n').replace(b'\r', b'\n')
open(sys.argv[2], 'wb').write(t + b'\n')
EOF

start_in_terminal -N -u NONE -i NONE --cmd "'set ff=unix'" ins
wait_for_text '^~' || fail "the editor did not start"
# Insert mode
keys i
wait_for_text 'INSERT' || fail "no Insert mode"
tmux_paste
wait_for_text 'end$' || fail "the paste did not reach the buffer in Insert mode"
wait_for_text '^-- INSERT --$' || fail "Insert mode does not go on as before the paste"
keys Escape ':w' Enter
wait_until 'cmp -s "$scratch/ins" "$scratch/want"' || fail "Insert mode: $(cmp "$scratch/ins" "$scratch/want")"
# Normal mode: the paste is the insert it starts
keys ':e nor' Enter
wait_for_text '"nor" \[New' || fail "no new buffer"
tmux_paste
wait_for_text 'end$' || fail "the paste did not reach the buffer from Normal mode"
keys ':w' Enter
wait_until 'cmp -s "$scratch/nor" "$scratch/want"' || fail "Normal mode: $(cmp "$scratch/nor" "$scratch/want")"
keys Escape
# the command line: the text of the line, a line break and a NUL a NL in
# it; the line is written out by a mapping (writefile() makes each NL a NUL)
keys ':cnoremap <F5> <C-R>=writefile([getcmdline()], "cl", "b")<CR>' Enter
keys ':'
tmux_paste
keys F5
wait_until '[ -f "$scratch/cl" ]' || fail "the command line was not written"
keys Escape
python3 - "$scratch/paste" "$scratch/want" <<'EOF'
import sys
t = open(sys.argv[1], 'rb').read().replace(b'\r\n', b'\0').replace(b'\r', b'\0').replace(b'\n', b'\0')
open(sys.argv[2], 'wb').write(t)
EOF
cmp -s "$scratch/cl" "$scratch/want" || fail "the command line: $(cmp "$scratch/cl" "$scratch/want")"
# a help window cannot take it: E21, and nothing of it runs
keys ':help' Enter
wait_for_text 'help.txt' || fail "no help window"
tmux_paste
wait_for_text 'E21' || fail "the paste into a help window gave no E21"
keys ':q' Enter ':set nomodifiable' Enter ':echo "ready"' Enter
wait_for_text '^ready' || fail "the help window did not close"
tmux_paste
wait_for_text 'E21' || fail "the paste into a 'nomodifiable' buffer gave no E21"
# at the more prompt and in a dialog on the command line no text can go:
# the paste is dropped whole; none of it answers the prompt or runs after it
keys ':for i in range(100) | echo i | endfor' Enter
wait_for_text 'More' || fail "no more prompt"
tmux_paste
keys q
keys ':set go+=c' Enter ':let g:c = confirm("go?", "&Yes\n&No")' Enter
wait_for_text '(N)o' || fail "no dialog on the command line"
tmux_paste
keys n ':echo "answer" g:c' Enter
wait_for_text '^answer 2' || fail "the paste answered the dialog"
# nor at a prompt for a number (which waits in Normal mode with the mouse)
keys ':let g:n = inputlist(["a", "b", "c"])' Enter
wait_for_text '^Type number' || fail "no number prompt"
tmux_paste
keys 3 Enter ':echo "number" g:n' Enter
wait_for_text '^number 3' || fail "the paste answered the number prompt"
# a drawn dialog that opens after the editor took the start of a paste
# takes the rest of its text, not its end: the editor still reads the
# paste to its end and goes on taking typed keys as keys
keys ':set go-=c' Enter ':e! nor' Enter
keys ':while getchar(1) == 0 | sleep 10m | endwhile | let g:d = confirm("go?", "&Yes\n&No")' Enter
tmux -L "$sock" set-buffer -b long "$(printf 'x%.0s' $(seq 2000))"
tmux -L "$sock" paste-buffer -p -b long
wait_for_text '\[ *Yes *\]' || fail "no drawn dialog"
keys y
keys ':echo "dialog" g:d' Enter
wait_for_text '^dialog 1' || fail "typed keys are taken as pasted text after a drawn dialog"
keys ':echo "done"' Enter
wait_for_text '^done' || fail "the editor does not take commands after the pastes"
[ ! -e "$scratch/pw" ] && [ ! -e "$scratch/pw2" ] || fail "a command in a paste ran"
keys ':qa!' Enter
echo ok
