#!/usr/bin/env bash
# Callbacks that never end by themselves end: Ex mode started by
# ":normal! Q" or ":normal gQ" ends with the keys of the ":normal"; CTRL-C
# stops a 'formatexpr' that runs ":normal" past 'textwidth' (while typing
# and for gq). After each the editor answers a command.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubcbint

# The 'formatexpr' types on past 'textwidth' and so calls itself again;
# it makes a file as it starts.
cat > "$scratch/fex.jub" <<'JUB'
func! F()
  call writefile([], 'formatting')
  exe "normal! A" . repeat('xx ', 8)
  return 0
endfunc
set tw=10 formatexpr=F()
JUB

# A server of its own each time.
start() {
  terminal_new_server
  rm -f "$scratch"/.*.sw? "$scratch/formatting"
  start_in_terminal -N -u NONE -i NONE "$@"
  wait_for_text '^~' || fail "the editor did not start"
}

# Asks for an answer: it must come.
answers() {
  tmux -L "$sock" send-keys Escape ":echo 'ok:' . (40 + 2)" Enter
  wait_for_text "^ok:42" || fail "$1: no answer"
}

for keys in ':normal! Q' ':normal gQ' ':exe "normal! Qecho\r"'; do
  start
  tmux -L "$sock" send-keys "$keys" Enter
  answers "$keys"
done

for keys in 'iaaa bbb ccc ddd' 'gqq'; do
  start -S fex.jub
  tmux -L "$sock" send-keys "$keys"
  for _ in $(seq 300); do [ -e "$scratch/formatting" ] && break; sleep 0.1; done
  [ -e "$scratch/formatting" ] || fail "$keys: 'formatexpr' did not run"
  sleep 1
  tmux -L "$sock" send-keys C-c
  # keys that come before the interrupt is taken go with it: the question
  # waits until the editor sleeps (twice in a row, a tenth apart)
  wait_until 'editor_sleeps && sleep 0.1 && editor_sleeps' || fail "$keys: CTRL-C did not stop the 'formatexpr'"
  answers "'formatexpr' after $keys"
done
exit 0
