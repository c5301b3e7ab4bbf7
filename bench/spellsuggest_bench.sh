#!/usr/bin/env bash
# Spelling suggestions beside hunspell: Debian's en_US (latin1, made into a
# spell file by :mkspell), 200 misspellings made from words of the GPL-3
# text by one random edit each (delete, insert, substitute or swap a letter;
# fixed seed; only edits that both checkers reject). For each tool: how often
# the intended word is among the first 5 suggestions, and the wall and
# processor times for the whole list (the editor's spellsuggest() in batch
# mode, `hunspell -a` on the same list), each the best of three.
#
#   bench/spellsuggest_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
src=/usr/share/hunspell
gpl=/usr/share/common-licenses/GPL-3
[ -f "$src/en_US.aff" ] || { echo "needs $src/en_US.aff (apt package hunspell-en-us)"; exit 1; }
command -v hunspell > /dev/null || { echo "needs hunspell"; exit 1; }
command -v python3 > /dev/null || { echo "needs python3"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/jubsugbench.XXXXXX")
trap 'rm -rf "$work"' EXIT
iconv -c -f UTF-8 -t ISO-8859-1 "$src/en_US.aff" | sed '/^SET /d' > "$work/en_US.aff"
iconv -c -f UTF-8 -t ISO-8859-1 "$src/en_US.dic" > "$work/en_US.dic"
cd "$work"
mkdir spell
"$jub" -u NONE -N -e -s -c 'mkspell! spell/en en_US' -c 'qa!' < /dev/null > /dev/null 2>&1

# The words: lower-case GPL-3 words of 4 letters and more that hunspell
# knows; each gets one edit that hunspell rejects.
tr -cs 'A-Za-z' '\n' < "$gpl" | grep -E '^[a-z]{4,}$' | sort -u > words
hunspell -d "$src/en_US" -G < words > good
python3 - good > pairs <<'EOF'
import random, sys
words = [w.strip() for w in open(sys.argv[1]) if w.strip()]
rng = random.Random(42)
letters = "abcdefghijklmnopqrstuvwxyz"
seen = set()
out = []
while len(out) < 600:
    w = rng.choice(words)
    i = rng.randrange(len(w))
    kind = rng.randrange(4)
    if kind == 0:
        bad = w[:i] + w[i + 1:]
    elif kind == 1:
        bad = w[:i] + rng.choice(letters) + w[i:]
    elif kind == 2:
        bad = w[:i] + rng.choice(letters.replace(w[i], "")) + w[i + 1:]
    else:
        if i + 1 >= len(w) or w[i] == w[i + 1]:
            continue
        bad = w[:i] + w[i + 1] + w[i] + w[i + 2:]
    if bad in seen or bad == w:
        continue
    seen.add(bad)
    out.append((bad, w))
for bad, w in out:
    print(bad, w)
EOF
# Keep the first 200 misspellings hunspell rejects.
cut -d' ' -f1 pairs | hunspell -d "$src/en_US" -l > rejected || true
awk 'NR == FNR { bad[$1] = 1; next } ($1 in bad) && n < 200 { print; n++ }' rejected pairs > list
cut -d' ' -f1 list > bad
count=$(wc -l < list)

# The editor: spellsuggest() for every word, five suggestions each.
cat > sug.jub <<'EOF'
set rtp=. spl=en spell
let out = []
for w in readfile('bad')
  call add(out, w . ': ' . join(spellsuggest(w), ', '))
endfor
call writefile(out, 'jub.out')
qa!
EOF
run_jub="'$jub' -u NONE -i NONE -N -e -s -S sug.jub < /dev/null"
run_hun="hunspell -d '$src/en_US' -a < bad > hun.out"
# best_wall_and_cpu COMMAND: the shortest wall time and the shortest
# processor time (user + system) of three runs of the shell command, in
# seconds.
best_wall_and_cpu() {
  local wall= cpu=
  for _ in 1 2 3; do
    local t0 t1 d c
    t0=$(now)
    /usr/bin/time -f '%U %S' -o cpu.txt sh -c "$1" > /dev/null 2>&1 || true
    t1=$(now)
    d=$(echo "$t1 - $t0" | bc -l)
    c=$(awk 'END { print $1 + $2 }' cpu.txt)
    if [ -z "$wall" ] || [ "$(echo "$d < $wall" | bc -l)" = 1 ]; then wall=$d; fi
    if [ -z "$cpu" ] || [ "$(echo "$c < $cpu" | bc -l)" = 1 ]; then cpu=$c; fi
  done
  echo "$wall $cpu"
}
read -r jub_wall jub_cpu < <(best_wall_and_cpu "$run_jub")
read -r hun_wall hun_cpu < <(best_wall_and_cpu "$run_hun")

python3 - list jub.out hun.out > rates <<'EOF'
import sys
intended = dict(l.split() for l in open(sys.argv[1]))
jub = {}
for l in open(sys.argv[2], encoding="latin-1"):
    bad, _, rest = l.rstrip("\n").partition(": ")
    jub[bad] = [s for s in rest.split(", ") if s][:5]
hun = {}
for l in open(sys.argv[3], encoding="latin-1"):
    if l.startswith("& "):
        head, _, rest = l.rstrip("\n").partition(": ")
        hun[head.split()[1]] = rest.split(", ")[:5]
    elif l.startswith("# "):
        hun[l.split()[1]] = []
j = sum(1 for b, w in intended.items() if w in jub.get(b, []))
h = sum(1 for b, w in intended.items() if w in hun.get(b, []))
print(j, h)
EOF
read -r jub_hits hun_hits < rates
printf '| tool | intended word in the first 5 | wall time for %s words | processor time |\n|---|---|---|---|\n' "$count"
printf '| jub spellsuggest() | %s of %s (%s%%) | %.2f s | %.2f s |\n' "$jub_hits" "$count" \
  "$(echo "scale=1; 100 * $jub_hits / $count" | bc -l)" "$jub_wall" "$jub_cpu"
printf '| hunspell -a | %s of %s (%s%%) | %.2f s | %.2f s |\n' "$hun_hits" "$count" \
  "$(echo "scale=1; 100 * $hun_hits / $count" | bc -l)" "$hun_wall" "$hun_cpu"
printf 'jub / hunspell: %s of the hit rate, %sx the wall time, %sx the processor time\n' \
  "$(echo "scale=2; $jub_hits / $hun_hits" | bc -l)" "$(echo "scale=2; $jub_wall / $hun_wall" | bc -l)" \
  "$(echo "scale=2; $jub_cpu / $hun_cpu" | bc -l)"
