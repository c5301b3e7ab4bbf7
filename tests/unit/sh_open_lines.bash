# Prints "O LINE C" for each line of a shell script at whose end bash,
# having read the script up to there, is inside a quote, a substitution or a
# here-document: C is the character bash looks for to close it (" ' ` ) })
# or H for a here-document, after a line "LINES N" with the number of lines.
# Prints "SKIP" instead when bash does not take the whole script. Only the
# innermost is named: inside "$(...)" an "if" left open is only an
# unexpected end to bash, as at the top.
#
#     bash sh_open_lines.bash FILE
#
# bash parses each prefix of the file as the body of a function left
# without its "}", so that nothing runs: at the end of its input it names
# the quote or bracket it still looks for, or the here-document that the
# end delimits; anything else is only the missing "}" (or an "if" without
# its "fi"). One bash parses them all, each parse a command of its own line
# (a parse error ends only the command it is in).
export LC_ALL=C
file=$1
mapfile -t lines < "$file" || { echo SKIP; exit 0; }
count=${#lines[@]}
prog=$(mktemp) || exit 1
trap 'rm -f "$prog"' EXIT
{
  echo 'mapfile -t L < "$1"; p='
  for ((i = 0; i < count; i++)); do
    printf 'p+="${L[%d]}"$'\''\\n'\''; printf '\''@%d\\n'\'' >&2; eval "__probe() {\n$p"\n' "$i" "$((i + 1))"
  done
} > "$prog"
bash "$prog" "$file" 2>&1 >/dev/null | awk -v count="$count" '
  /^@[0-9]+$/ { line = substr($0, 2) + 0; next }
  line == last { next }
  /looking for matching/ { i = index($0, "matching `"); open[++n] = line " " substr($0, i + 10, 1); last = line }
  /delimited by end-of-file/ { open[++n] = line " H"; last = line }
  END {
    # a script whose end leaves something open is none bash takes
    if (line != count || last == count) { print "SKIP"; exit }
    print "LINES " count
    for (i = 1; i <= n; i++) print "O " open[i]
  }'
