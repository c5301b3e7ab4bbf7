#!/usr/bin/env bash
# :mkspell of a real dictionary: Debian's en_US affix and dictionary files
# (package hunspell-en-us), converted from UTF-8 to latin1 with iconv
# (characters latin1 lacks dropped, the SET line removed), made into a
# spell file in batch mode; wall time (best of three) and peak memory.
#
#   bench/mkspell_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
src=/usr/share/hunspell
[ -f "$src/en_US.aff" ] || { echo "needs $src/en_US.aff (apt package hunspell-en-us)"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/jubmkspell.XXXXXX")
trap 'rm -rf "$work"' EXIT
iconv -c -f UTF-8 -t ISO-8859-1 "$src/en_US.aff" | sed '/^SET /d' > "$work/en_US.aff"
iconv -c -f UTF-8 -t ISO-8859-1 "$src/en_US.dic" > "$work/en_US.dic"
cd "$work"
run() { "$jub" -u NONE -N -e -s -c 'mkspell! en en_US' -c 'qa!' < /dev/null; }
wall=$(best_of_three run)
/usr/bin/time -o "$work/time" -f "%e %M" "$jub" -u NONE -N -e -s -c 'mkspell! en en_US' -c 'qa!' < /dev/null \
  > /dev/null 2>&1 || true
peak=$(tail -1 "$work/time" | awk '{ printf "%.1f", $2 / 1024 }')
words=$(head -1 en_US.dic)
size=$(stat -c %s en.latin1.spl)
printf '| run | wall | peak memory |\n|---|---|---|\n'
printf '| :mkspell en_US (%s dictionary words, %s-byte .spl) | %.2f s | %s MB |\n' "$words" "$size" "$wall" "$peak"
