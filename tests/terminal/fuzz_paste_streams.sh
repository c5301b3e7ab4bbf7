#!/usr/bin/env bash
# Random streams of terminal input around pastes: typed CTRL-C, the window
# resized down to 1x1 (also between the halves of one paste), the more
# prompt, choice dialogs (on the command line and drawn), a number prompt,
# input(), recording, counts and Insert mode open when a paste arrives,
# and pastes that hold commands behind an Escape, a CR, a CTRL-C or a
# colon. A paste is text: after every stream no file was written by a
# pasted command and the editor is alive and takes a typed command.
#
# A fixed seed keeps the runs the same; for a long run by hand:
#   JUB_FUZZ_SEED=7 JUB_FUZZ_STREAMS=200 tests/terminal/fuzz_paste_streams.sh build/jub
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubpastestreams
RANDOM=${JUB_FUZZ_SEED:-2291}
streams=${JUB_FUZZ_STREAMS:-8}
events=10
keys() { tmux -L "$sock" send-keys "$@"; }

# What a paste holds: commands that must never run (each would write PW or
# end the editor), and the bytes that end a prompt or a mode.
payloads=(
  ':call writefile([1], "PW")\r'
  '\033:call writefile([2], "PW")\r'
  '\r:call writefile([3], "PW")\r'
  '\003:call writefile([4], "PW")\r'
  'q:call writefile([5], "PW")\r'
  'ZZ'
  ':qa!\r'
  'abc def\r'
  '\033'
  '\003'
  '3dd'
  'y'
)
# Typed keys that open what waits when a paste comes; each begins with an
# Escape, so that no typed Enter ever ends a command line a paste went to.
openers=(
  '\033:for i in range(40) | echo i | endfor\r'
  '\033:echo confirm("go?", "&Yes\\n&No")\r'
  '\033:echo inputlist(["a", "b", "c"])\r'
  '\033:echo input("x? ")\r'
  '\033:set go+=c\r'
  '\033:set go-=c\r'
  '\033qa'
  '\033q'
  '\0333'
  '\03312'
  '\033i'
  '\033A'
  '\033:'
  '\033d'
)
sizes=(1 2 3 10 80)

# A random paste in $paste: one to three payloads between the start and
# the end of a bracketed paste.
random_paste() {
  local i
  paste=''
  for ((i = RANDOM % 3; i >= 0; i--)); do paste+=${payloads[RANDOM % ${#payloads[@]}]}; done
}

printf 'one\ntwo\nthree\n' > "$scratch/t.txt"
start_in_terminal -n -N -u NONE -i NONE t.txt
# the pane stays when the editor ends, to tell it
tmux -L "$sock" set-option -g remain-on-exit on
wait_for_text '^one' || fail "the editor did not start"
for s in $(seq "$streams"); do
  log=''
  for _ in $(seq "$events"); do
    case $((RANDOM % 6)) in
      0) w=${sizes[RANDOM % 5]} h=${sizes[RANDOM % 5]}
         tmux -L "$sock" resize-window -x "$w" -y "$h"
         log+="[resize ${w}x${h}]" ;;
      1) keys -H 03
         log+='[CTRL-C]' ;;
      2) k=${openers[RANDOM % ${#openers[@]}]}
         keys -l "$(printf "$k")"
         log+="[typed $k]" ;;
      3) random_paste
         # CTRL-C typed right before the paste, in the same write or not
         if ((RANDOM % 2)); then
           keys -l "$(printf "\003\033[200~$paste\033[201~")"
           log+="[CTRL-C+paste $paste]"
         else
           keys -l "$(printf "\033[200~$paste\033[201~")"
           log+="[paste $paste]"
         fi ;;
      *) random_paste
         # a paste in two writes, with a resize or a CTRL-C between them
         bytes=$(printf "$paste")
         half=$((${#bytes} / 2))
         keys -l "$(printf '\033[200~')${bytes:0:half}"
         if ((RANDOM % 2)); then
           w=${sizes[RANDOM % 3]} h=${sizes[RANDOM % 3]}
           tmux -L "$sock" resize-window -x "$w" -y "$h"
           mid="resize ${w}x${h}"
         else
           keys -H 03
           mid='CTRL-C'
         fi
         keys -l "${bytes:half}$(printf '\033[201~')"
         log+="[paste $paste split at byte $half by $mid]" ;;
    esac
    sleep "0.$((RANDOM % 3))"
  done
  # Back to a usable screen: the editor must take a typed command.
  tmux -L "$sock" resize-window -x 80 -y 24
  keys -l "$(printf '\033')"
  sleep 0.2
  keys -l "$(printf '\033:call writefile(["alive"], "probe%d")\r' "$s")"
  for i in $(seq 300); do
    [ -f "$scratch/probe$s" ] && break
    [ "$(tmux -L "$sock" display -p '#{pane_dead}')" = 1 ] && break
    if ((i % 30 == 0)); then
      # something still open takes another Escape (when depends on the
      # time the editor takes, not on the seed)
      feed_unlogged keys -l "$(printf '\033:call writefile(["alive"], "probe%d")\r' "$s")"
    fi
    sleep 0.1
  done
  tmux -L "$sock" capture-pane -p > "$scratch/cap" 2>/dev/null
  [ -f "$scratch/probe$s" ] || fail "stream $s: the editor does not take commands after: $log"
  [ ! -e "$scratch/PW" ] || fail "stream $s: a pasted command ran: $log"
done
keys -l "$(printf '\033:qa!\r')"
echo ok
