#!/usr/bin/env bash
# Redraw with syntax highlighting: a 100,000-line C file scrolled page by
# page from the top to the end (CTRL-F, each followed by the screen update)
# on the headless back end, with ":syntax on" (a C syntax script of keywords,
# numbers, strings with a skip pattern, comments over lines, a region with a
# matchgroup, a nextgroup chain and a cluster) beside the same without
# syntax, and each beside the same start with no keys.
#
#   bench/syntax_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
work=$(mktemp -d "${TMPDIR:-/tmp}/jubsyntax.XXXXXX")
trap 'rm -rf "$work"' EXIT
awk 'BEGIN { for (i = 1; i <= 100000; i += 10) {
  printf "/* Function %d: adds the numbers\n * of the table. TODO check */\n", i
  printf "static int add_%d(int a, unsigned long b)\n{\n", i
  printf "    char *s = \"value \\\"%d\\\" here\"; // NOTE: kept\n", i
  printf "    if (a > %d) return a + b;\n", i % 97
  printf "    while (b-- > 0) a += 42;\n"
  printf "    struct point p = { a, 0 };\n"
  printf "    return a;\n}\n" } }' > "$work/big.c"
mkdir -p "$work/syntax" "$work/dumps" "$work/home" "$work/tmp"
cat > "$work/syntax/syntax.jub" <<'SYN'
syn keyword cType int char void unsigned long static
syn keyword cStatement return if else while for
syn match cNumber /\<\d\+\>/
syn region cString start=+"+ skip=+\\\\\|\\"+ end=+"+ contains=cSpecial oneline
syn match cSpecial +\\.+ contained
syn cluster cCommentGroup contains=cTodo,cNote
syn keyword cTodo TODO FIXME contained
syn match cNote /NOTE:/ contained
syn region cComment start=+/\*+ end=+\*/+ contains=@cCommentGroup
syn match cLineComment +//.*+ contains=@cCommentGroup
syn region cBlock matchgroup=cBrace start=/{/ end=/}/ contains=TOP
syn match cStruct /\<struct\>/ nextgroup=cStructName skipwhite
syn match cStructName /\h\w*/ contained
syn sync minlines=50
hi cType guifg=SeaGreen gui=bold
hi cStatement guifg=Brown gui=bold
hi cNumber guifg=Red
hi cString guifg=Magenta
hi cComment guifg=Blue
hi cTodo guibg=Yellow
hi cBrace guifg=Orange
SYN
key_script 5 "<C-f>" > "$work/script"
printf 'wait 100\ndump screen\n' > "$work/script0"
cd "$work"
export JUBRUNTIME=$work
measure_headless plain0 "$work/script0" -n big.c
measure_headless plain "$work/script" -n big.c
measure_headless syn0 "$work/script0" -n -c "syntax on" big.c
measure_headless syn "$work/script" -n -c "syntax on" big.c
print_runs 40 plain0 "no syntax, no keys" plain "no syntax, 5,000 pages (CTRL-F)" \
  syn0 ":syntax on, no keys" syn ":syntax on, 5,000 pages (CTRL-F)"
read -r p0 _ < plain0; read -r p _ < plain; read -r s0 _ < syn0; read -r s _ < syn
printf 'scrolling with highlighting / without (net of the start): %.2f\n' "$(echo "($s - $s0) / ($p - $p0)" | bc -l)"
echo "last screen, first row: $(head -1 "$work/dumps/screen.text" 2>/dev/null || echo none)"
