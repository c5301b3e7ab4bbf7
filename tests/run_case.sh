#!/usr/bin/env bash
# Runs one case directory through the real binary on the headless back end.
#
#   run_case.sh JUB CASE_DIR
#
# The case directory holds:
#   in        the file edited (copied to the scratch directory as "in")
#   script    the headless steps (keys, dump, resize, ...)
#   args      optional: the command-line arguments (default: "in"), split by
#             the shell's word rules; a line per argument when the file has
#             more than one line
#   rc        optional: commands run first ("-u rc")
#   bars      optional: keep the scroll bars of 'guioptions' (otherwise "r"
#             and "L" are taken out before anything else runs)
#   menus     optional: load the default menus and toolbar buttons of
#             runtime/menu.jub (otherwise "M" is put in 'guioptions' first)
#   stdin     optional: fed to standard input (default: nothing)
#   setup     optional: a bash script run first in the scratch directory
#             where "in" lies ($CASE_DIR names the case, $JUB the editor);
#             it may write "in" (a large generated file)
# and the expected results:
#   out       the file "in" afterwards
#   screen*   a dump of that name: a file starting with "size " is compared
#             with the whole dump, any other with its text rows only
#   status    the exit status (default: 0)
#   cursors   lines "DUMP ROW COL": the screen cursor in each named dump
#   after/*   files expected in the scratch directory afterwards (bytes)
#   stdout, stderr   what the editor printed to the standard streams; the
#             build's compile date and time are written "compiled DATE)",
#             the scratch directory (parent of the home and the work
#             directory) "SCRATCH"
#   check     a bash script run last in the scratch directory (the dumps
#             in $DUMPS, the editor in $JUB); it fails the case by exiting non-zero, its output
#             says why
# Other files in the case directory named files/* are copied beside "in",
# and home/* into the home directory ($HOME) of the run.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/scratch.bash"
jub=$1
case_dir=$(cd "$2" && pwd)
name=${case_dir#*/tests/}
if [ ! -f "$case_dir/script" ]; then
  echo "FAIL $name: no script in the case directory"
  exit 1
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/jubcase.XXXXXX")
trap 'scratch_remove "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/tmp" "$scratch/dumps" "$scratch/work"
work="$scratch/work"
[ -f "$case_dir/in" ] && cp "$case_dir/in" "$work/in"
[ -d "$case_dir/files" ] && cp -r "$case_dir/files/." "$work/"
[ -d "$case_dir/home" ] && cp -r "$case_dir/home/." "$scratch/home/"
[ -f "$case_dir/rc" ] && cp "$case_dir/rc" "$work/rc"

args=()
if [ -f "$case_dir/args" ]; then
  if [ "$(wc -l < "$case_dir/args")" -gt 1 ]; then
    while IFS= read -r line; do args+=("$line"); done < "$case_dir/args"
  else
    eval "args=($(cat "$case_dir/args"))"
  fi
elif [ -f "$case_dir/in" ]; then
  args=(in)
fi
[ -f "$case_dir/rc" ] && args=(-u rc "${args[@]}")
# The scroll bars would take a column of the screen from the text: cases
# run without them unless they keep them ("bars" in the case directory).
[ -f "$case_dir/bars" ] || args=(--cmd "set go-=r go-=L" "${args[@]}")
# The default menus change the screen's layout: cases load them only when
# they test them ("menus" in the case directory).
[ -f "$case_dir/menus" ] || args=(--cmd "set go+=M" "${args[@]}")

stdin_file=/dev/null
[ -f "$case_dir/stdin" ] && stdin_file="$case_dir/stdin"

cd "$work"
if [ -f "$case_dir/setup" ] && ! CASE_DIR="$case_dir" JUB="$jub" bash "$case_dir/setup" > "$scratch/setup.out" 2>&1; then
  echo "FAIL $name: setup failed"; cat "$scratch/setup.out"; exit 1
fi
env -i PATH="$PATH" HOME="$scratch/home" TMPDIR="$scratch/tmp" \
  LANG=C LC_ALL=C TZ=UTC SHELL=/bin/sh TERM=dumb USER=tester \
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
  JUB_BACKEND=headless JUB_SCRIPT="$case_dir/script" JUB_DUMP_DIR="$scratch/dumps" \
  timeout 60 "$jub" "${args[@]}" <"$stdin_file" >"$scratch/stdout" 2>"$scratch/stderr"
status=$?

fail=0
report() { echo "FAIL $name: $*"; fail=1; }
expect_status=0
[ -f "$case_dir/status" ] && expect_status=$(tr -d ' \n' < "$case_dir/status")
if [ "$status" != "$expect_status" ]; then
  report "exit status $status, expected $expect_status"
  sed 's/^/  stderr: /' "$scratch/stderr" | head -20
fi
if [ -f "$case_dir/out" ]; then
  if [ ! -f "$work/in" ]; then report "the file 'in' is gone"
  elif ! diff -u "$case_dir/out" "$work/in" > "$scratch/diff"; then
    report "file differs (expected, actual):"; cat "$scratch/diff"; fi
fi
for s in stdout stderr; do
  sed -i -E 's/compiled [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}\)/compiled DATE)/' "$scratch/$s"
  sed -i "s|$scratch|SCRATCH|g" "$scratch/$s"
  if [ -f "$case_dir/$s" ] && ! diff -u "$case_dir/$s" "$scratch/$s" > "$scratch/diff"; then
    report "$s differs (expected, actual):"; cat "$scratch/diff"
  fi
done
for exp in "$case_dir"/screen*; do
  [ -f "$exp" ] || continue
  dname=$(basename "$exp")
  actual="$scratch/dumps/$dname"
  if head -1 "$exp" | grep -q '^size '; then :; else actual="$actual.text"; fi
  if [ ! -f "$actual" ]; then report "no dump '$dname' was made"; continue; fi
  if ! diff -u "$exp" "$actual" > "$scratch/diff"; then
    report "dump $dname differs (expected, actual):"; cat "$scratch/diff"
  fi
done
if [ -f "$case_dir/cursors" ]; then
  while read -r dname row col; do
    [ -n "$dname" ] || continue
    got=$(grep -m1 '^cursor ' "$scratch/dumps/$dname" 2>/dev/null | cut -d' ' -f2,3)
    [ "$got" = "$row $col" ] || report "dump $dname: cursor '$got', expected '$row $col'"
  done < "$case_dir/cursors"
fi
if [ -d "$case_dir/after" ]; then
  for exp in "$case_dir"/after/*; do
    f=$(basename "$exp")
    if ! cmp -s "$exp" "$work/$f"; then
      report "file $f differs (expected, actual):"; od -c "$exp" | head -5; od -c "$work/$f" 2>&1 | head -5
    fi
  done
fi
if [ -f "$case_dir/check" ] && ! (cd "$work" && CASE_DIR="$case_dir" DUMPS="$scratch/dumps" JUB="$jub" bash "$case_dir/check") > "$scratch/check.out" 2>&1; then
  report "check failed:"; head -20 "$scratch/check.out"
fi
[ $fail = 0 ] && echo "ok $name"
exit $fail
