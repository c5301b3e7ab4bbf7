#!/usr/bin/env bash
# Runs a table of edits through the real binary on the headless back end.
#
#   run_table.sh JUB TABLE
#
# Each row of the table is
#   KEYS | TEXT BEFORE | TEXT AFTER [| UNDO STEPS]
# with " | " between the fields; "\n" and "\t" in the texts stand for a line
# break and a tab, and a final line break is added. Lines starting with "#"
# and empty lines are skipped. KEYS are typed in Normal mode (in the key
# notation of the headless script), then ":w" writes the file, which must
# hold TEXT AFTER. The same editor then types Esc and "u" UNDO STEPS times
# (default 1) and writes again: the file must hold TEXT BEFORE again. One
# editor a row: a row starts from nothing an earlier row left behind.
# An optional "rc" file beside the table is used as the startup file.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/scratch.bash"
jub=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
table=$2
rc="$(cd "$(dirname "$table")" && pwd)/rc"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/jubtable.XXXXXX")
trap 'scratch_remove "$scratch"' EXIT
fail=0
rows=0
lineno=0
run_one() {   # KEYS UNDO-KEYS
  local dir="$scratch/case"
  rm -rf "$dir"
  mkdir -p "$dir/home" "$dir/tmp" "$dir/work"
  cp "$scratch/before" "$dir/work/in"
  # The text after KEYS is kept as "in.after" before the undo.
  printf 'keys %s\nkeys :w<CR>:w! in.after<CR>\nkeys %s:w<CR>\n' "$1" "$2" > "$dir/script"
  local args=(in)
  [ -f "$rc" ] && args=(-u "$rc" in)
  # The default menus stay out of the edits, as in the case directories.
  args=(--cmd "set go+=M" "${args[@]}")
  (cd "$dir/work" && env -i PATH="$PATH" HOME="$dir/home" TMPDIR="$dir/tmp" \
    LANG=C LC_ALL=C TZ=UTC SHELL=/bin/sh TERM=dumb USER=tester \
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    JUB_BACKEND=headless JUB_SCRIPT="$dir/script" JUB_DUMP_DIR="$dir" \
    timeout 60 "$jub" "${args[@]}" </dev/null >"$dir/stdout" 2>"$dir/stderr")
  local status=$?
  if [ $status != 0 ]; then
    echo "FAIL line $lineno ($1): exit status $status"; head -20 "$dir/stderr"; return 1
  fi
  if ! diff -u "$scratch/after" "$dir/work/in.after" > "$dir/diff"; then
    echo "FAIL line $lineno ($1): file differs (expected, actual):"; cat "$dir/diff"; return 1
  fi
  if ! diff -u "$scratch/before" "$dir/work/in" > "$dir/diff"; then
    echo "FAIL line $lineno ($1$2): file differs (expected, actual):"; cat "$dir/diff"; return 1
  fi
  return 0
}
while IFS= read -r line || [ -n "$line" ]; do
  lineno=$((lineno + 1))
  case "$line" in ''|'#'*) continue ;; esac
  IFS='|' read -r keys before after undo <<<"${line// | /|}"
  keys=${keys%"${keys##*[![:space:]]}"}
  undo=${undo//[[:space:]]/}
  undo=${undo:-1}
  printf '%b\n' "$before" > "$scratch/before"
  printf '%b\n' "$after" > "$scratch/after"
  rows=$((rows + 1))
  undo_keys="<Esc>"
  for ((u = 0; u < undo; u++)); do undo_keys="${undo_keys}u"; done
  run_one "$keys" "$undo_keys" || fail=1
done < "$table"
[ $fail = 0 ] && echo "ok $(basename "$table"): $rows rows, each undone"
exit $fail
