#!/usr/bin/env bash
# Diff mode against GNU diff and patch, on fixtures and on random edits of a
# real text (fixed seeds), with the editor on the headless back end:
# - the changes "]c" walks to in each window start where GNU diff's hunks
#   (normal format) start;
# - ":%diffget" then ":w" makes the first file byte-identical to the other;
# - ":diffpatch" with a patch made by "diff -u" gives what "patch -o" gives.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
command -v diff >/dev/null && command -v patch >/dev/null || { echo "skip: no diff or patch"; exit 0; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/jubdiffgnu.XXXXXX")
trap 'scratch_remove "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/tmp" "$scratch/dumps"
fail() { echo "FAIL: $*"; exit 1; }
text="$(dirname "$0")/../../README.md"

# The pairs: fixtures, then random deletions, changes and insertions.
mkdir -p "$scratch/pairs"
printf 'a\nb\nc\n' > "$scratch/pairs/same.a"; cp "$scratch/pairs/same.a" "$scratch/pairs/same.b"
printf 'a\nb\nc\n' > "$scratch/pairs/other.a"; printf 'x\ny\n' > "$scratch/pairs/other.b"
printf 'a\nb\n' > "$scratch/pairs/ends.a"; printf 'new\na\nb\nlast\n' > "$scratch/pairs/ends.b"
printf 'one\ntwo\n' > "$scratch/pairs/emptied.a"; : > "$scratch/pairs/emptied.b"
for seed in 1 2 3; do
  head -120 "$text" > "$scratch/pairs/r$seed.a"
  awk -v seed="$seed" 'BEGIN { srand(seed) } {
    r = rand()
    if (r < 0.04) next
    if (r < 0.08) { print $0 " (changed)"; next }
    print
    if (r < 0.12) print "an inserted line " NR
  }' "$scratch/pairs/r$seed.a" > "$scratch/pairs/r$seed.b"
done

# The first lines of the hunks on one side: "a" of the first file, "b" of
# the second, each at most the file's last line, line 1 left out ("]c"
# starts there).
hunk_starts() {
  local lines
  lines=$(wc -l < "$2")
  diff "$1.a" "$1.b" | awk -v side="$3" -v last="$lines" '
    /^[0-9]/ {
      split($0, p, /[acd]/); kind = substr($0, length(p[1]) + 1, 1)
      split(p[1], l, ","); split(p[2], r, ",")
      n = side == "a" ? (kind == "a" ? l[1] + 1 : l[1]) : (kind == "d" ? r[1] + 1 : r[1])
      if (n > last) n = last
      if (n > 1) print n
    }' | sort -n -u
}

for pair in "$scratch"/pairs/*.a; do
  pair=${pair%.a}
  name=$(basename "$pair")
  cp "$pair.a" "$scratch/a"; cp "$pair.b" "$scratch/b"
  # mark the line of every change "]c" reaches, in both windows
  na=$(hunk_starts "$pair" "$pair.a" a | wc -l)
  nb=$(hunk_starts "$pair" "$pair.b" b | wc -l)
  walk_a=$(for _ in $(seq "$na"); do printf ']c0i@@<Esc>'; done)
  walk_b=$(for _ in $(seq "$nb"); do printf ']c0i@@<Esc>'; done)
  run_headless "$name" "keys gg${walk_a}:w! marks.a<CR><C-W>wgg${walk_b}:w! marks.b<CR>:qa!<CR>" -u NONE -d a b \
    || fail "$name: the walk ended with status $?"
  got_a=$(grep -n '^@@' "$scratch/marks.a" 2>/dev/null | cut -d: -f1)
  got_b=$(grep -n '^@@' "$scratch/marks.b" 2>/dev/null | cut -d: -f1)
  [ "$got_a" = "$(hunk_starts "$pair" "$pair.a" a)" ] || fail "$name: changes in a at $(echo $got_a), GNU diff: $(echo $(hunk_starts "$pair" "$pair.a" a))"
  [ "$got_b" = "$(hunk_starts "$pair" "$pair.b" b)" ] || fail "$name: changes in b at $(echo $got_b), GNU diff: $(echo $(hunk_starts "$pair" "$pair.b" b))"

  # take every difference from the other file
  cp "$pair.a" "$scratch/a"
  run_headless "$name.get" "keys :%diffget<CR>:w<CR>:qa!<CR>" -u NONE -d a b || fail "$name: :diffget ended with status $?"
  cmp -s "$scratch/a" "$pair.b" || fail "$name: after :%diffget and :w the file differs from the other one"

  # a patch made by diff -u, applied by :diffpatch and by patch -o
  cp "$pair.a" "$scratch/a"
  diff -u "$pair.a" "$pair.b" > "$scratch/p.diff"
  patch -s -o "$scratch/want" "$pair.a" < "$scratch/p.diff" >/dev/null 2>&1 || fail "$name: patch failed"
  run_headless "$name.patch" "keys :diffpatch p.diff<CR>:w! patched<CR>:qa!<CR>" -u NONE a \
    || fail "$name: :diffpatch ended with status $?"
  cmp -s "$scratch/patched" "$scratch/want" || fail "$name: :diffpatch differs from patch -o"
done
echo ok
