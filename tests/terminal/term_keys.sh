#!/usr/bin/env bash
# Every special key sent by tmux reaches the terminal back end's key table
# as its key events: a table of (tmux key name, or "hex:" and the bytes
# sent; the events, comma-separated). The key table runs in the unit-test
# binary's probe, in raw mode inside tmux.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../scratch.bash"
jub=$1
probe="$(dirname "$jub")/jub_unit"
[ -x "$probe" ] || { echo "skip: no $probe"; exit 0; }
command -v tmux >/dev/null || { echo "skip: no tmux"; exit 0; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/jubkeys.XXXXXX")
sock="jubkeys$$"
trap 'tmux -L "$sock" kill-server 2>/dev/null; scratch_remove "$scratch"' EXIT

# tmux key name | event the table gives (vk code and held modifiers:
# 2 Shift, 4 Ctrl, 8 Alt; or the character; a character the code page
# lacks comes as its UTF-8 bytes)
table='
Up|vk 0x26 mods 0
Down|vk 0x28 mods 0
Left|vk 0x25 mods 0
Right|vk 0x27 mods 0
S-Up|vk 0x26 mods 2
C-Down|vk 0x28 mods 4
C-Left|vk 0x25 mods 4
M-Right|vk 0x27 mods 8
C-S-Left|vk 0x25 mods 6
Home|vk 0x24 mods 0
End|vk 0x23 mods 0
S-Home|vk 0x24 mods 2
C-End|vk 0x23 mods 4
IC|vk 0x2d mods 0
DC|vk 0x2e mods 0
S-DC|vk 0x2e mods 2
PPage|vk 0x21 mods 0
NPage|vk 0x22 mods 0
C-PPage|vk 0x21 mods 4
F1|vk 0x70 mods 0
F4|vk 0x73 mods 0
F5|vk 0x74 mods 0
F10|vk 0x79 mods 0
F12|vk 0x7b mods 0
S-F2|vk 0x71 mods 2
C-F5|vk 0x74 mods 4
M-F9|vk 0x78 mods 8
BTab|vk 0x09 mods 2
BSpace|vk 0x08 mods 0
Tab|char 9
Enter|char 13
Escape|char 27
C-a|char 1
M-x|char 27,char 120
hex:1b 5b 32 37 3b 33 3b 31 32 30 7e|alt 120
hex:1b 5b 31 32 30 3b 33 75|alt 120
hex:e2 9c 93|char 226,char 156,char 147
hex:1b 41|char 27,char 65
'

tmux -L "$sock" new-session -d -x 80 -y 24 \
  "JUB_TERM_KEYS_PROBE=$scratch/events ASAN_OPTIONS=detect_leaks=0 $probe --gtest_filter=TermKeysProbe.Run >$scratch/log 2>&1"
for _ in $(seq 300); do
  tmux -L "$sock" capture-pane -p 2>/dev/null | grep -q ready && break
  grep -q ready "$scratch/log" 2>/dev/null && break
  sleep 0.1
done

fail=0
while IFS='|' read -r key want; do
  [ -n "$key" ] || continue
  before=$(wc -l < "$scratch/events" 2>/dev/null || echo 0)
  if [ "${key#hex:}" != "$key" ]; then
    # shellcheck disable=SC2086
    tmux -L "$sock" send-keys -H ${key#hex:}
  else
    tmux -L "$sock" send-keys "$key"
  fi
  # as many events as expected (a key may give two, one after the other)
  commas=${want//[^,]/}
  count=$((${#commas} + 1))
  for _ in $(seq 600); do
    now=$(wc -l < "$scratch/events" 2>/dev/null || echo 0)
    [ "$now" -ge $((before + count)) ] && break
    sleep 0.05
  done
  # Give an unfinished sequence time to end, then take all that came.
  sleep 0.3
  got=$(tail -n +"$((before + 1))" "$scratch/events" | paste -sd, -)
  if [ "$got" != "$want" ]; then
    echo "FAIL key $key: expected '$want', got '$got'"
    fail=1
  fi
done <<< "$table"
tmux -L "$sock" send-keys Q
sleep 0.3
[ $fail = 0 ] && echo "ok term_keys"
exit $fail
