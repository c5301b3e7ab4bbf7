#!/usr/bin/env bash
# A change of what lies around the text ('guioptions', the font, the menu
# bar going away) keeps the screen size the user set, on the terminal as on
# the headless back end: every letter of 'guioptions' out and in again (or
# in and out), with the default menus, toolbar and scroll bars and two
# windows side by side (for "L" and "R"). On a terminal 7 rows high a
# screen held at 4 rows keeps them when scroll bars come. (A screen that
# fills the terminal follows the room it gets: guioptions_bars.sh.)
set -u
jub=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
. "$(dirname "$0")/headless.bash"
terminal_test_begin jubgokeep
seq 1 100 > "$scratch/in"

# Notes 'lines' and 'columns' after each change in the file "sizes".
cat > "$scratch/toggle.jub" <<'JUB'
let g:sizes = []
for c in split('aAbcefFghilLmMprRtTv', '\zs')
  let had = stridx(&go, c) >= 0
  exe 'set go' . (had ? '-=' : '+=') . c
  call add(g:sizes, c . (had ? '-' : '+') . ' ' . &lines . 'x' . &columns)
  exe 'set go' . (had ? '+=' : '-=') . c
  call add(g:sizes, c . (had ? '+' : '-') . ' ' . &lines . 'x' . &columns)
endfor
set guifont=Courier:h10
call add(g:sizes, 'font ' . &lines . 'x' . &columns)
aunmenu *
call add(g:sizes, 'menus ' . &lines . 'x' . &columns)
call writefile(g:sizes, 'sizes')
JUB
go=egmrLtT
for c in a A b c e f F g h i l L m M p r R t T v; do
  case $go in
    *$c*) printf '%s- 8x50\n%s+ 8x50\n' "$c" "$c" ;;
    *) printf '%s+ 8x50\n%s- 8x50\n' "$c" "$c" ;;
  esac
done > "$scratch/expected"
printf 'font 8x50\nmenus 8x50\n' >> "$scratch/expected"

start_in_terminal -N -u NONE -i NONE -n --cmd "'set go=$go'" in
wait_for_text '^\[Open\]' || fail "no toolbar"
tmux -L "$sock" send-keys ':vsplit' Enter ':set lines=8 columns=50' Enter ':source toggle.jub' Enter
wait_for_file sizes || fail "the changes did not run"
diff "$scratch/expected" "$scratch/sizes" > "$scratch/diff" \
  || { cat "$scratch/diff"; fail "the terminal did not keep 8x50 (expected, got above)"; }
tmux -L "$sock" send-keys ':qa!' Enter

rm -f "$scratch/sizes"
run_headless keep "keys :vsplit<CR>:set lines=8 columns=50<CR>:source toggle.jub<CR>:qa!<CR>" \
  -N -u NONE -i NONE -n --cmd "set go=$go" in
diff "$scratch/expected" "$scratch/sizes" > "$scratch/diff" \
  || { cat "$scratch/diff"; fail "the headless back end did not keep 8x50 (expected, got above)"; }

# Three windows left on a 4-row screen, the current one without a row, on
# a terminal of 7 rows: the screen stays at 4 rows when the right scroll
# bars come and go.
rm -f "$scratch/sizes"
terminal_new_server
tmux -L "$sock" new-session -d -x 40 -y 7 \
  "cd '$scratch' && exec env HOME='$scratch/home' TMPDIR='$scratch/tmp' TERM=xterm-256color \
   ASAN_OPTIONS=detect_leaks=0 JUB_BACKEND=terminal '$jub' -N -u NONE -i NONE -n --cmd 'set go+=M go-=rL' in"
wait_for_text '^2 *$' || fail "the file is not shown on the small terminal"
tmux -L "$sock" send-keys ':set wmh=0 | split | 8split | botright vnew | 30split | 0tabnew | close | close | 40vnew | new' Enter \
  ':let &lines = 1' Enter
wait_for_text 'E593' || fail "no E593 for 'lines' 1"
tmux -L "$sock" send-keys Enter ':close | quit | quit' Enter ':let g:s = [&lines]' Enter ':set go=Mr' Enter \
  ':let g:s += [&lines]' Enter ':set go=M' Enter ':let g:s += [&lines]' Enter ':call writefile([string(g:s)], "sizes")' Enter
wait_for_file sizes || fail "the changes on the small terminal did not run"
[ "$(cat "$scratch/sizes")" = "[4, 4, 4]" ] || fail "'lines' after the scroll bars came and went: $(cat "$scratch/sizes") (not [4, 4, 4])"
tmux -L "$sock" send-keys ':qa!' Enter
echo ok
