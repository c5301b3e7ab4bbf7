#!/usr/bin/env bash
# "gg=G" on files of 5,000 and 20,000 lines whose shape made the C and
# Lisp indenters walk back to the start of the block on every line: one
# big C function, one C switch, one long C initialiser list, that list
# with a "{" in a comment on every line, Lisp of small
# top-level forms and one big Lisp form; beside many small C functions,
# which never walked far. Each figure is the run with "gg=G" less the run
# that only loads the file (headless back end, best of three); the ratio
# of the two sizes is 4 when the time grows with the file.
#
#   bench/indent_bench.sh [JUB] [comment]   (default: build/jub, built if missing)
# "comment" runs only the last table (a comment left open).
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
work=$(mktemp -d "${TMPDIR:-/tmp}/jubindent.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/dumps" "$work/home" "$work/tmp"
cd "$work"
# make_file NAME LINES: the file NAME of about LINES lines
make_file() {
  awk -v n="$2" -v kind="$1" 'BEGIN {
    if (kind == "func.c") {
      print "int main(void)\n{"
      for (i = 0; i < (n - 3) / 6; i++)
        printf "if (x > %d) {\ny = f(x, %d);\n} else {\ny = g(x);\n}\nz += y;\n", i, i
      print "}"
    } else if (kind == "switch.c") {
      print "int main(void)\n{\nswitch (x) {"
      for (i = 0; i < (n - 5) / 3; i++) printf "case %d:\ny = f(x);\nbreak;\n", i
      print "}\n}"
    } else if (kind == "init.c") {
      print "static const int table[] = {"
      for (i = 0; i < n - 2; i++) printf "%d, %d, %d,\n", i, i * 2, i * 3
      print "};"
    } else if (kind == "commented.c") {
      print "static const int table[] = {"
      for (i = 0; i < n - 2; i++) printf "%d, /* { */\n", i
      print "};"
    } else if (kind == "small.c") {
      for (i = 0; i < n / 4; i++) printf "int f%d(int x)\n{\nreturn x + %d;\n}\n", i, i
    } else if (kind == "small.lisp") {
      for (i = 0; i < n / 3; i++) printf "(defun f%d (x)\n(let ((y (* x 2)))\n(+ y 1)))\n", i
    } else {
      print "(progn"
      for (i = 0; i < (n - 2) / 2; i++) printf "(setq a%d\n(list 1 2 3))\n", i
      print "nil)"
    }
  }' > "$1.$2"
}
printf 'wait 100\nkeys gg=G:q!<CR>\n' > indent
printf 'wait 100\nkeys :q!<CR>\n' > load
run() {
  local opt=cindent
  case $2 in *lisp*) opt=lisp ;; esac
  env HOME="$work/home" TMPDIR="$work/tmp" JUB_BACKEND=headless JUB_SCRIPT="$work/$1" \
    JUB_DUMP_DIR="$work/dumps" "$jub" -u NONE -N -n -c "set $opt" "$2"
}
net() { echo "$(best_of_three run indent "$1") - $(best_of_three run load "$1")" | bc -l; }
[ "${2:-}" = comment ] || printf '%-22s %12s %12s %8s\n' file "5,000 lines" "20,000 lines" ratio
kinds="small.c func.c switch.c init.c commented.c small.lisp big.lisp"
[ "${2:-}" != comment ] || kinds=
for kind in $kinds; do
  make_file "$kind" 5000
  make_file "$kind" 20000
  a=$(net "$kind.5000")
  b=$(net "$kind.20000")
  case $kind in
    small.c) label="small C functions" ;; func.c) label="one C function" ;;
    switch.c) label="one C switch" ;; init.c) label="one C initialiser list" ;;
    commented.c) label='a "{" in every comment' ;;
    small.lisp) label="small Lisp forms" ;; big.lisp) label="one Lisp form" ;;
  esac
  printf '%-22s %10.2f s %10.2f s %8.1f\n' "$label" "$a" "$b" "$(echo "$b / ($a + 0.005)" | bc -l)"
done

# A "/*" left open over N lines of text (1,250 to 10,000), beside the same
# file with the comment closed at its end: lines holding a "}" (the
# searches for the enclosing "{" pass over every one above), and lines
# holding a "{" (read as code past the 'cinoptions' "*" limit of 70
# lines, so that each opens a block: the indent grows by a level a line).
printf '\n%-26s %8s %8s %8s %8s\n' 'comment, N lines' 1,250 2,500 5,000 10,000
for kind in close open; do
  for closed in 0 1; do
    row=""
    for n in 1250 2500 5000 10000; do
      awk -v n="$n" -v kind="$kind" -v closed="$closed" 'BEGIN {
        print "/*"
        for (i = 0; i < n; i++)
          if (kind == "close") printf " * } item %d\n", i
          else printf " * step %d: when a holds {\n", i
        if (closed) print " */"
        print "int x;"
      }' > "comment.$kind.$closed.$n"
      row="$row $(printf '%7.2fs' "$(net "comment.$kind.$closed.$n")")"
    done
    case $kind.$closed in
      close.0) label='"}" lines, left open' ;; close.1) label='"}" lines, closed' ;;
      open.0) label='"{" lines, left open' ;; *) label='"{" lines, closed' ;;
    esac
    printf '%-26s%s\n' "$label" "$row"
  done
done
# What "gg=G" makes of the "{" lines left open: the size of the indented
# file, which grows with N squared (the time above follows it).
printf 'wait 100\nkeys gg=G:w! indented<CR>:q!<CR>\n' > indentw
row=""
for n in 1250 2500 5000 10000; do
  run indentw "comment.open.0.$n" > /dev/null 2>&1
  row="$row $(printf '%6.1fMB' "$(echo "$(wc -c < indented) / 1000000" | bc -l)")"
done
printf '%-26s%s\n' '"{" lines, file indented' "$row"
