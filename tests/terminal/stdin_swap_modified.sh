#!/usr/bin/env bash
# Text read from standard input is unsaved: the buffer is modified, and its
# swap file says so, so that the next editor's listing (and E325) shows
# "modified: YES".
set -u
jub=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/jubstdin.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/tmp" "$scratch/dumps"
fail() { echo "FAIL: $*"; exit 1; }

run_headless() {  # name, script, stdin file, arguments...
  local name=$1 steps=$2 in=$3; shift 3
  printf '%s\n' "$steps" > "$scratch/script.$name"
  (cd "$scratch" && env -i PATH="$PATH" HOME="$scratch/home" TMPDIR="$scratch/tmp" \
    LANG=C LC_ALL=C TZ=UTC SHELL=/bin/sh TERM=dumb USER=tester \
    ASAN_OPTIONS=detect_leaks=0 JUB_BACKEND=headless \
    JUB_SCRIPT="$scratch/script.$name" JUB_DUMP_DIR="$scratch/dumps" \
    timeout 30 "$jub" "$@" > "$scratch/out.$name" 2>&1 < "$in")
}

printf 'text typed into a pipe\n' > "$scratch/input"
# The session ends with the buffer unsaved: its swap file stays.
run_headless first 'wait 100' "$scratch/input" -
[ -f "$scratch/_.swp" ] || fail "no swap file kept: $(ls -a "$scratch")"
run_headless list '' /dev/null -r
grep -A3 '_.swp' "$scratch/out.list" | grep -q 'modified: YES' \
  || fail "the swap file says not modified: $(grep -A3 '_.swp' "$scratch/out.list")"
echo ok
