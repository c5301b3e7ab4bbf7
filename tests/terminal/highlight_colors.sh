#!/usr/bin/env bash
# The default highlight groups' colours and attributes appear in a real
# terminal: the GUI output interpreter draws them on the terminal back end
# (in the unit-test binary's probe) inside tmux, and the pane's escape
# sequences are read back.
set -u
jub=$1
probe="$(dirname "$jub")/jub_unit"
[ -x "$probe" ] || { echo "skip: no $probe"; exit 0; }
command -v tmux >/dev/null || { echo "skip: no tmux"; exit 0; }

sock="jubcolors$$"
trap 'tmux -L "$sock" kill-server 2>/dev/null' EXIT
tmux -L "$sock" new-session -d -x 80 -y 24 \
  "JUB_COLOR_PROBE=1 ASAN_OPTIONS=detect_leaks=0 $probe --gtest_brief=1 --gtest_filter=GuiDrawColorProbe.Run; sleep 5"

pane=""
for _ in $(seq 300); do
  pane=$(tmux -L "$sock" capture-pane -e -p 2>/dev/null)
  echo "$pane" | grep -q 'underlined' && break
  sleep 0.1
done

fail=0
row() { echo "$pane" | sed -n "$(($1 + 1))p"; }
# expect ROW DESCRIPTION REGEX: the escape sequences before the row's text
expect() {
  if ! row "$1" | grep -Eq "$3"; then
    echo "FAIL row $1 ($2): $(row "$1" | cat -v)"
    fail=1
  fi
}
E=$'\033'
blue="(38;5;(21|12)|38;2;0;0;255|3[4]|9[4])"
white_fg="(38;5;(231|15)|38;2;255;255;255|97|37)"
red_bg="(48;5;(196|9)|48;2;255;0;0|41|101)"
black_bg="(48;5;(16|0)|48;2;0;0;0|40)"
magenta="(38;5;(201|13)|38;2;255;0;255|35|95)"
# NonText "~": bold and blue.
expect 0 "NonText" "^(${E}\[[0-9;]*m)*${E}\[([0-9;]*;)?1(;[0-9;]*)?m.*${E}\[${blue}m.*~|${E}\[${blue}m.*${E}\[1m.*~"
# ModeMsg: bold.
expect 1 "ModeMsg" "${E}\[([0-9;]*;)?1(;[0-9;]*)?m-- INSERT --"
# ErrorMsg: white on red.
expect 2 "ErrorMsg" "${E}\[${white_fg}m.*${E}\[${red_bg}mE492"
# StatusLine: reverse and bold, drawn as swapped colours.
expect 3 "StatusLine" "${E}\[1m.*${E}\[${black_bg}mstatus"
# Title: bold magenta.
expect 4 "Title" "${E}\[1m.*${E}\[${magenta}mtitle"
tmux -L "$sock" send-keys q
[ $fail = 0 ] && echo "ok highlight_colors"
exit $fail
