#!/usr/bin/env bash
# Random editing sessions typed into a terminal in one write each, the
# editor then killed with SIGKILL: the text recovered from its swap file
# must equal what the same keys give when typed on the headless back end
# and written normally. Keys must mean the same whatever their timing
# (Escape followed at once by more keys stays the Escape key), and the
# swap file must hold every change. A fixed seed keeps the runs the same.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubfuzz
RANDOM=${JUB_FUZZ_SEED:-4817}
sessions=${JUB_FUZZ_ITERATIONS:-3}
commands=40
printf 'set updatetime=200\n' > "$scratch/rc"
# Every run goes without the info file ("-i NONE"): a run must not find the
# registers, histories or marks an earlier run left there, or the same keys
# could give another text in the terminal than on the headless back end.

# A random piece of text in $piece: lower-case letters, digits and blanks
# (nothing that could complete a terminal key code after an Escape). No
# subshell: it would take its own random numbers.
piece_of_text() {
  local chars='abcdefghijklmnopqrstuvwxyz0123456789   ' i
  piece=''
  for ((i = RANDOM % 8; i > 0; i--)); do piece+=${chars:RANDOM % ${#chars}:1}; done
}
# Normal-mode commands; "E" stands for Escape.
cmds=(x dd dw p P yy u j k w b 0 '$' J D gg G 2x 2dd . '~' e)
inserts=(i a o O A I)
# 0 when the text of the swap file $swap is that of FILE: the lines of the
# data blocks in a walk of its tree from block 1, every block written. A
# search for the lines' bytes anywhere in the file would also find them in
# an older block (an empty text or the last lines of the old one are in
# every such file), and the editor would be killed before it wrote them.
# An empty FILE is one empty line: a swap file holds no buffer without
# lines.
swap_holds_text() {
  python3 - "$scratch/$swap" "$1" <<'PY' 2>/dev/null
import struct, sys
data = open(sys.argv[1], "rb").read()
want = open(sys.argv[2], "rb").read().split(b"\n")[:-1] or [b""]
page = struct.unpack_from("<I", data, 12)[0] if len(data) >= 16 else 0
lines = []
def walk(block, pages):
    d = data[block * page:(block + pages) * page]
    if page == 0 or block <= 0 or len(d) < pages * page:
        sys.exit(1)   # not written yet
    if d[:2] == b"tp":
        for i in range(struct.unpack_from("<H", d, 2)[0]):
            child, _, _, child_pages = struct.unpack_from("<iiiH", d, 6 + 14 * i)
            walk(child, child_pages)
    elif d[:2] == b"ad":
        end = struct.unpack_from("<H", d, 6)[0]
        for i in range(struct.unpack_from("<I", d, 8)[0]):
            start = struct.unpack_from("<H", d, 12 + 2 * i)[0] & 0x7fff
            lines.append(d[start:end - 1])
            end = start
    else:
        sys.exit(1)
try:
    walk(1, 1)
except struct.error:   # a block cut short
    sys.exit(1)
sys.exit(lines != want)
PY
}

changed=0
for s in $(seq "$sessions"); do
  printf 'first line\nsecond line here\nthird\n' > "$scratch/a$s.txt"
  cp "$scratch/a$s.txt" "$scratch/b$s.txt"
  keys=''
  for _ in $(seq "$commands"); do
    piece_of_text
    case $((RANDOM % 3)) in
      0) keys+="${inserts[RANDOM % ${#inserts[@]}]}${piece}E" ;;
      1) [ -n "$piece" ] && keys+="r${piece:0:1}" ;;
      *) keys+=${cmds[RANDOM % ${#cmds[@]}]} ;;
    esac
  done
  raw=${keys//E/$'\033'}
  notation=${keys//E/<Esc>}

  # The same keys on the headless back end, written normally.
  run_headless "b$s" "keys $notation:wq<CR>" -u rc -N -i NONE "b$s.txt" || fail "session $s: keys $notation: the headless run failed: $(cat "$scratch/out.b$s")"

  # Typed into a terminal in one write, then killed once the swap file had
  # time to catch up ('updatetime').
  start_with_swap -u rc -N -i NONE "a$s.txt" || fail "session $s: no swap file"
  wait_for_text '^first line' || fail "session $s: the editor did not start"
  tmux -L "$sock" send-keys -l "$raw"
  # A message after the keys shows they were all taken; then the idle
  # sync writes the text they made into the swap file.
  tmux -L "$sock" send-keys -l ":echo 'typed $s'"
  tmux -L "$sock" send-keys Enter
  wait_for_text "^typed $s" || fail "session $s: the keys were not all taken"
  for _ in $(seq 300); do
    swap_holds_text "$scratch/b$s.txt" && editor_sleeps && break
    sleep 0.1
  done
  pid=$(tmux -L "$sock" list-panes -F '#{pane_pid}' | head -1)
  kill -KILL "$pid"
  terminal_new_server
  run_headless "r$s" $'wait 100\nkeys <CR>:w! rec'"$s"$'.txt<CR>:qa!<CR>' -u rc -i NONE -r "a$s.txt"
  # the next session's swap file must be the only one
  rm -f "$scratch/$swap"
  # (the recovered buffer of an empty text has one empty line)
  if [ -s "$scratch/b$s.txt" ]; then cp "$scratch/b$s.txt" "$scratch/want$s.txt"; else echo > "$scratch/want$s.txt"; fi
  cmp -s "$scratch/rec$s.txt" "$scratch/want$s.txt" \
    || fail "session $s: keys $notation: recovered $(cat "$scratch/rec$s.txt" 2>/dev/null | head -5) / normal $(head -5 "$scratch/b$s.txt")"
  cmp -s "$scratch/b$s.txt" "$scratch/a$s.txt" || changed=$((changed + 1))
done
[ "$changed" -gt 0 ] || fail "no session changed the text: the test proves nothing"
echo ok
