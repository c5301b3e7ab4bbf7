#!/usr/bin/env bash
# The script language beside python3 doing the same work in the same run:
#
#   loop         1,000,000 iterations of arithmetic and string building
#   loop +=      1,000,000 iterations of "let s += i % 7" and "let i += 1"
#                (python3: the same loop inside a def, on its local names)
#   for          ":for" over range(1000000) with the same arithmetic
#   calls        1,000,000 calls of a user function of two arguments
#   sort         sort() of 100,000 numbers by their text (python3:
#                sorted(key=str))
#   sort func    sort() of the same numbers through a comparison function
#                (python3: sorted(key=cmp_to_key(...)))
#   append       100,000 one-byte appends with ".=" (python3: s += 'x')
#   redir        ":redir => var" of 20,000 ":echo" lines, 240 KB (python3:
#                print() into a StringIO)
#   substitute   substitute() with "g" of 1,000,000 matches in 3 MB
#                (python3: re.sub)
#   split        split() of the same 3 MB at 1,000,000 matches (re.split)
#   match count  match() of the 1,000,000th match in it (the same count
#                through re.finditer)
#
# The string cases are net of a run that only builds the 3 MB string.
# The numbers come from the same generator in both languages; a sort's time
# is its run less the run that only makes the numbers. The editor runs a
# script with "-e -s -S" on the headless back end, and its time is that run
# less a run of an empty script (start and end). Each figure is processor
# time (user + system), the best of three, so that a loaded machine
# changes it little.
#
#   bench/script_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
bench_python3
work=$(mktemp -d "${TMPDIR:-/tmp}/jubscript.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/tmp"
cd "$work"

cat > empty.jub <<'J'
qall!
J
cat > loop.jub <<'J'
let i = 0
let total = 0
while i < 1000000
  let total = (total + i * 3) % 1000003
  let s = 'item' . i . ','
  let i = i + 1
endwhile
if total != 18 || s !=# 'item999999,'
  echoerr 'wrong result' total s
endif
qall!
J
cat > loop.py <<'P'
i = 0
total = 0
while i < 1000000:
    total = (total + i * 3) % 1000003
    s = 'item' + str(i) + ','
    i = i + 1
assert total == 18 and s == 'item999999,', (total, s)
P
cat > addloop.jub <<'J'
let i = 0
let s = 0
while i < 1000000
  let s += i % 7
  let i += 1
endwhile
if s != 2999997
  echoerr 'wrong result' s
endif
qall!
J
cat > addloop.py <<'P'
def run():
    i = 0
    s = 0
    while i < 1000000:
        s += i % 7
        i += 1
    return s
s = run()
assert s == 2999997, s
P
cat > for.jub <<'J'
let total = 0
for i in range(1000000)
  let total = (total + i * 3) % 1000003
endfor
if total != 18
  echoerr 'wrong result' total
endif
qall!
J
cat > for.py <<'P'
total = 0
for i in range(1000000):
    total = (total + i * 3) % 1000003
assert total == 18, total
P
cat > calls.jub <<'J'
function Add(a, b)
  return a:a + a:b
endfunction
let i = 0
let t = 0
while i < 1000000
  let t = Add(t, i) % 1000003
  let i += 1
endwhile
if t != 6
  echoerr 'wrong result' t
endif
qall!
J
cat > calls.py <<'P'
def Add(a, b):
    return a + b
i = 0
t = 0
while i < 1000000:
    t = Add(t, i) % 1000003
    i += 1
assert t == 6, t
P
# 100,000 numbers below 1,000,003 from one generator.
gen_jub='let l = []
let x = 1
let i = 0
while i < 100000
  let x = (x * 75 + 74) % 1000003
  call add(l, x)
  let i = i + 1
endwhile'
gen_py='l = []
x = 1
for i in range(100000):
    x = (x * 75 + 74) % 1000003
    l.append(x)'
printf '%s\nqall!\n' "$gen_jub" > gen.jub
printf '%s\n' "$gen_py" > gen.py
printf '%s\ncall sort(l)\nif string(l[0 : 1]) !=# "[100002, 100012]" | echoerr "wrong order" string(l[0 : 1]) | endif\nqall!\n' \
  "$gen_jub" > sort.jub
printf '%s\nl.sort(key=str)\nassert l[0:2] == [100002, 100012], l[0:2]\n' "$gen_py" > sort.py
printf '%s\nfunction Cmp(a, b)\n  return a:a - a:b\nendfunction\ncall sort(l, "Cmp")\nif l[0] > l[1] | echoerr "wrong order" | endif\nqall!\n' \
  "$gen_jub" > sortf.jub
printf 'import functools\n%s\nl.sort(key=functools.cmp_to_key(lambda a, b: a - b))\nassert l[0] <= l[1]\n' \
  "$gen_py" > sortf.py

cat > append.jub <<'J'
let s = ''
let i = 0
while i < 100000
  let s .= 'x'
  let i += 1
endwhile
if strlen(s) != 100000 | echoerr 'wrong length' strlen(s) | endif
qall!
J
cat > append.py <<'P'
s = ''
i = 0
while i < 100000:
    s += 'x'
    i += 1
assert len(s) == 100000
P
cat > redir.jub <<'J'
redir => out
let i = 0
while i < 20000
  silent echo 'line' i
  let i += 1
endwhile
redir END
if strlen(out) < 200000 | echoerr 'short output' strlen(out) | endif
qall!
J
cat > redir.py <<'P'
import contextlib, io
out = io.StringIO()
with contextlib.redirect_stdout(out):
    i = 0
    while i < 20000:
        print('\nline', i, end='')
        i += 1
assert len(out.getvalue()) > 200000
P
# 3 MB holding 1,000,000 "ab " pieces.
printf 'let s = repeat("ab ", 1000000)\nqall!\n' > text.jub
printf "s = 'ab ' * 1000000\n" > text.py
printf 'let s = repeat("ab ", 1000000)\nlet r = substitute(s, "b", "c", "g")\nif r[0 : 4] !=# "ac ac" || strlen(r) != 3000000 | echoerr "wrong result" | endif\nqall!\n' > subst.jub
printf "import re\ns = 'ab ' * 1000000\nr = re.sub('b', 'c', s)\nassert r[0:5] == 'ac ac'\n" > subst.py
printf 'let s = repeat("ab ", 1000000)\nlet l = split(s, " ")\nif len(l) != 1000000 | echoerr "wrong count" len(l) | endif\nqall!\n' > split.jub
printf "import re\ns = 'ab ' * 1000000\nl = re.split(' ', s)\nassert len(l) == 1000001\n" > split.py
printf 'let s = repeat("ab ", 1000000)\nlet n = match(s, "b", 0, 1000000)\nif n != 2999998 | echoerr "wrong place" n | endif\nqall!\n' > matchn.jub
printf "import re\ns = 'ab ' * 1000000\nfor i, m in enumerate(re.finditer('b', s)):\n    if i == 999999:\n        n = m.start()\n        break\nassert n == 2999998\n" > matchn.py

jub_run=(env HOME="$work/home" TMPDIR="$work/tmp" JUB_BACKEND=headless "$jub" -N -u NONE -e -s -S)
check_jub() {   # a wrong result shows as an error on standard error
  local err
  err=$("${jub_run[@]}" "$1" 2>&1 > /dev/null < /dev/null || true)
  if [ -n "$err" ]; then echo "$1: $err" >&2; fi
}
for s in loop addloop for calls sort sortf append redir subst split matchn; do check_jub $s.jub; "$py" $s.py; done

# cpu_best_of_three COMMAND...: the least user + system time of three runs,
# to the millisecond (bench_common's timer, with no input).
cpu_best_of_three() { best_cpu_of_three "$@" < /dev/null; }
base=$(cpu_best_of_three "${jub_run[@]}" empty.jub)
pbase=$(cpu_best_of_three "$py" -c pass)
jgen=$(cpu_best_of_three "${jub_run[@]}" gen.jub)
pgen=$(cpu_best_of_three "$py" gen.py)
printf '%-12s %9s %9s %7s\n' work "jub cpu s" "py cpu s" ratio
row() {   # NAME JUB-SECONDS PYTHON-SECONDS
  printf '%-12s %9.3f %9.3f %7.1f\n' "$1" "$2" "$3" "$(echo "$2 / $3" | bc -l)"
}
# One row: SCRIPT (name.jub beside name.py) less what the editor and python3
# spend on the common part (their start alone, or the text made first).
measure() {   # NAME SCRIPT JUB-BASE PYTHON-BASE
  local j p
  j=$(cpu_best_of_three "${jub_run[@]}" "$2.jub")
  p=$(cpu_best_of_three "$py" "$2.py")
  row "$1" "$(echo "$j - $3" | bc -l)" "$(echo "$p - $4" | bc -l)"
}
measure loop loop "$base" "$pbase"
measure "loop +=" addloop "$base" "$pbase"
measure for for "$base" "$pbase"
measure calls calls "$base" "$pbase"
measure sort sort "$jgen" "$pgen"
measure "sort func" sortf "$jgen" "$pgen"
measure append append "$base" "$pbase"
measure redir redir "$base" "$pbase"
jtext=$(cpu_best_of_three "${jub_run[@]}" text.jub)
ptext=$(cpu_best_of_three "$py" text.py)
measure substitute subst "$jtext" "$ptext"
measure split split "$jtext" "$ptext"
measure "match count" matchn "$jtext" "$ptext"
echo "processor time to start and end: the editor $(printf "%.3f" "$base") s, python3 $(printf "%.3f" "$pbase") s"
