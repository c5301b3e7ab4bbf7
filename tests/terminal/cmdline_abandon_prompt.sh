#!/usr/bin/env bash
# A command line left by deleting past its start (<BS> or <Del> on the
# empty line) ends as one left by <Esc> or CTRL-C: no "Press ENTER" prompt
# after a line that took more than one row, and the next keys are Normal
# commands. Headless: lines of one, two and four rows (and the lengths
# around the 'showcmd' column) left by <BS> after CTRL-U, <BS> held down,
# <Esc>, CTRL-C and <Del>, with and without 'showcmd' and 'ruler', with
# 'cmdheight' 1 and 2. On the terminal: the same keys as typed, and in one
# write.
set -u
jub=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubcmdabandon
seq 1 30 > "$scratch/in"

# Dumps after each way out; the name tells the case.
steps=""
for ch in 1 2; do for sc in sc nosc; do for ru in ru noru; do
  for len in 10 67 68 100 250; do
    text=$(printf 'a%.0s' $(seq "$len"))
    for way in bs held esc ctrl-c del; do
      case $way in
        bs) keys=":$text<C-U><BS>" ;;
        held) keys=":$text$(printf '<BS>%.0s' $(seq $((len + 1))))" ;;
        esc) keys=":$text<Esc>" ;;
        ctrl-c) keys=":$text<C-C>" ;;
        del) keys=":$text<C-U><Del>" ;;
      esac
      steps+="keys :set ch=$ch $sc $ru<CR>"$'\n'"keys $keys"$'\n'"dump $ch-$sc-$ru-$len-$way"$'\n'
    done
  done
done; done; done
run_headless abandon "${steps}keys :qa!<CR>" -N -u NONE -i NONE -n --cmd 'set go-=rL' in \
  || { cat "$scratch/out.abandon"; fail "the headless run failed"; }
[ -e "$scratch/dumps/2-nosc-noru-250-del.text" ] || fail "the headless run did not reach its end"
prompts=$(cd "$scratch/dumps" && grep -l 'Press ENTER\|-- More --' -- *.text)
[ -z "$prompts" ] || fail "a prompt after the line was left (ch-showcmd-ruler-length-way):" $prompts

# The terminal: keys after the line left are Normal commands ("gg" opened
# the scroll-back at a prompt), "dd" deletes the first line.
start_in_terminal -N -u NONE -i NONE -n --cmd "'set sc'" in
wait_for_text '^2$' || fail "the editor did not start"
text=$(printf 'a%.0s' $(seq 68))
first=1
for way in bs held del ctrl-c esc; do
  case $way in
    bs) tmux -L "$sock" send-keys ":$text"; tmux -L "$sock" send-keys C-u; tmux -L "$sock" send-keys BSpace ;;
    held) tmux -L "$sock" send-keys -l ":$text$(printf 'a%.0s' $(seq 40))$(printf '\177%.0s' $(seq 110))" ;;
    del) tmux -L "$sock" send-keys ":$text"; tmux -L "$sock" send-keys C-u; tmux -L "$sock" send-keys DC ;;
    ctrl-c) tmux -L "$sock" send-keys ":$text"; tmux -L "$sock" send-keys C-c ;;
    # (the line gone before "g": <Esc> and "g" in one read are a meta key)
    esc) tmux -L "$sock" send-keys ":$text" Escape
         wait_until '! grep -q "aaaa" "$scratch/cap"' || fail "<Esc> did not leave the line" ;;
  esac
  tmux -L "$sock" send-keys g g d d
  first=$((first + 1))
  wait_until "grep -q '^$first\$' \"\$scratch/cap\" && ! grep -q '^$((first - 1))\$' \"\$scratch/cap\"" \
    || fail "after the line was left by $way the keys were not Normal commands"
  grep -q 'Press ENTER\|-- More --' "$scratch/cap" && fail "a prompt after the line was left by $way"
done
tmux -L "$sock" send-keys ':qa!' Enter
echo ok
