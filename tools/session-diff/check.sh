#!/usr/bin/env bash
# The before/after comparer still works, checked with one build (no other
# is at hand): the generator gives the same sessions for the same seeds
# and others for others; sessions run twice on the build give the same
# results, with every part of the dump in them and no sanitizer report;
# and a build that differs (the same one with another 'shiftwidth') is told
# apart.
#
#   check.sh JUB
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
jub=$(cd "$(dirname "$1")" && pwd)/${1##*/}
command -v python3 >/dev/null || { echo "skip: no python3"; exit 0; }
root=$(mktemp -d "${TMPDIR:-/tmp}/jubsessiondiff.XXXXXX")
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# (two sessions of many kinds of steps, with no error just before Insert
# mode: no second's pause for the message)
first=32

python3 "$here/gen.py" 30 6 "$root/g1" || fail "gen.py failed"
python3 "$here/gen.py" 30 6 "$root/g2" || fail "gen.py failed"
diff -r "$root/g1" "$root/g2" > "$root/gen.diff" || { head "$root/gen.diff"; fail "the same seeds gave other sessions"; }
for s in 31 32 33 34 35; do
  cmp -s "$root/g1/30/s.jub" "$root/g1/$s/s.jub" && fail "seeds 30 and $s gave the same session"
done

SESSION_DIFF_MEM=unlimited SESSION_DIFF_KEEP=1 bash "$here/run.sh" "$jub" "$jub" $first 2 2 "$root/same" > "$root/same.out" 2>&1 ||
  { cat "$root/same.out"; fail "the same build gave two results"; }
for s in $first $((first + 1)); do
  r=$root/same/$s/new
  [ -f "$r" ] || fail "seed $s: no result kept"
  for cls in status layout buf reg mark undo args var opt jump defs msg fold file; do
    grep -q "^$cls " "$r" || fail "seed $s: the result has no '$cls' lines"
  done
  if grep -q '^dump none\|Sanitizer\|runtime error' "$r"; then
    grep -m5 '^dump none\|Sanitizer\|runtime error' "$r"
    fail "seed $s: the session went wrong"
  fi
done

mkdir -p "$root/other"
printf '#!/bin/sh\nexec "%s" --cmd "set sw=3" "$@"\n' "$jub" > "$root/other/jub"
chmod +x "$root/other/jub"
SESSION_DIFF_MEM=unlimited bash "$here/run.sh" "$jub" "$root/other/jub" $first 1 1 "$root/differ" > "$root/differ.out" 2>&1 &&
  { cat "$root/differ.out"; fail "another 'shiftwidth' was not told apart"; }
grep -qw opt "$root/differ/$first/classes" 2>/dev/null || { cat "$root/differ.out"; fail "the difference is not classed as an option's"; }
[ -f "$root/differ/$first/session/s.jub" ] || fail "the session of a differing seed is not kept"
echo ok
