#!/usr/bin/env bash
# Work that breaks or joins a long line step by step, on lines of 1 MB and
# of 4 MB of words (and the same in short lines for the joins): formatting
# with "gqq" ('textwidth' 20) and "gww" (79), a character typed at the end
# with 'textwidth' 79, a counted insert at the start of the line (one
# character a time, N times; text with a line break, N/10 times, also with
# 'autoindent'; words N/10 times with 'textwidth' 79), a replace of N/10
# characters in the middle (R with a count of 10), a put of a
# two-line register into the middle with a count of N/10, ":s/ /\r/g",
# "r<CR>" with a count of N/2, J and gJ with a count over lines of 100
# bytes, and a counted insert of Backspaces joining N/100 short lines to
# the long line below them ('backspace' 2). Batch mode with a swap file;
# processor time (user and system), best of three, net of the same run
# that only loads the file. The goal: 4 MB within 5 times the time of
# 1 MB. The last column is the swap file after the work (":preserve").
#
#   bench/longline_steps_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
work=$(mktemp -d "${TMPDIR:-/tmp}/jubsteps.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/tmp"
cd "$work"

# words N: N bytes of words, no line break
words() {
  awk -v n="$1" 'BEGIN { w = "the quick brown fox jumps over the lazy dog "
    s = w; while (length(s) < n) s = s s; printf "%s\n", substr(s, 1, n) }'
}
# lines N: N bytes of words in lines of 100 bytes
lines() {
  awk -v n="$1" 'BEGIN { w = "the quick brown fox jumps over the lazy dog "
    s = w; while (length(s) < 100) s = s s; s = substr(s, 1, 99)
    for (i = 0; i < n; i += 100) print s }'
}
for mb in 1 4; do
  words $((mb * 1000000)) > "long$mb"
  lines $((mb * 1000000)) > "short$mb"
done

# run FILE COMMANDS...: the editor on FILE doing COMMANDS, then writing the
# size of its swap file to "swap"
run() {
  local file=$1; shift
  printf '%s\n' "$@" 'preserve' 'redir => g:sn' 'silent swapname' 'redir END' \
    "call writefile([getfsize(substitute(g:sn, '\\n', '', 'g'))], 'swap')" 'qa!' > cmds
  env HOME="$work/home" TMPDIR="$work/tmp" "$jub" -N -u NONE -i NONE -e -s -S cmds "$file" < /dev/null
}
bench_before_run() { rm -f ./*.swp; }

# row NAME FILE-STEM COMMANDS... (NN in a command is the size in bytes)
row() {
  local name=$1 stem=$2; shift 2
  local t=() swap=()
  for mb in 1 4; do
    local n=$((mb * 1000000)) cmds=() c
    for c in "$@"; do cmds+=("${c//NN/$n}"); done
    local base full
    base=$(best_cpu_of_three run "$stem$mb")
    full=$(best_cpu_of_three run "$stem$mb" "${cmds[@]}")
    t+=("$(echo "$full - $base" | bc -l)")
    swap+=("$(($(cat swap 2>/dev/null || echo 0) / 1024))")
  done
  printf '%-28s %8.2f s %8.2f s %6.1fx   %6s kB %7s kB\n' "$name" "${t[0]}" "${t[1]}" \
    "$(echo "if (${t[0]} > 0.01) ${t[1]} / ${t[0]} else 0" | bc -l)" "${swap[0]}" "${swap[1]}"
}

printf '%-28s %10s %10s %7s   %9s %10s\n' "" "1 MB" "4 MB" "ratio" "swap 1 MB" "swap 4 MB"
row "gqq, textwidth 20" long 'set tw=20' 'normal! gqq'
row "gww, textwidth 79" long 'set tw=79' 'normal! gww'
row "A x, textwidth 79" long 'set tw=79' 'normal! Ax'
row "Nix at the start" long 'exe "normal! 0NNix\<Esc>"'
row "N/10 iab<CR>cd at the start" long 'exe "normal! 0" . (NN / 10) . "iab\<CR>cd\<Esc>"'
row "put of 2 lines, N/10 times" long 'let @a = "x1\nx2"' 'exe "normal! " . (NN / 2) . "|" . (NN / 10) . "\"ap"'
row ":s/ /\\r/g" long 's/ /\r/g'
row "N/2 r<CR>" long 'exe "normal! 0" . (NN / 2) . "r\<CR>"'
row "N/100 J" short 'exe "normal! gg" . (NN / 100) . "J"'
row "N/100 gJ" short 'exe "normal! gg" . (NN / 100) . "gJ"'
row "N/10 chars R in the middle" long 'exe "normal! " . (NN / 2) . "|10R" . repeat("y", NN / 100) . "\<Esc>"'
row "N/10 iab<CR>cd, autoindent" long 'set ai' 'exe "normal! 0" . (NN / 10) . "iab\<CR>cd\<Esc>"'
row "N/10 iab cd, textwidth 79" long 'set tw=79' 'exe "normal! 0" . (NN / 10) . "iab cd \<Esc>"'
row "N/100 i<BS> (joins)" long 'set bs=2' 'call append(0, repeat(["ab"], NN / 100))' \
  'exe "normal! G0" . (NN / 100) . "i\<BS>\<Esc>"'
