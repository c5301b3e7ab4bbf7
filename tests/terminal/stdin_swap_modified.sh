#!/usr/bin/env bash
# Text read from standard input is unsaved: the buffer is modified, and its
# swap file says so, so that the next editor's listing (and E325) shows
# "modified: YES".
set -u
jub=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/jubstdin.XXXXXX")
trap 'scratch_remove "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/tmp" "$scratch/dumps"
fail() { echo "FAIL: $*"; exit 1; }

. "$(dirname "$0")/headless.bash"

printf 'text typed into a pipe\n' > "$scratch/input"
# The session ends with the buffer unsaved: its swap file stays.
headless_stdin="$scratch/input" run_headless first 'wait 100' -
[ -f "$scratch/_.swp" ] || fail "no swap file kept: $(ls -a "$scratch")"
run_headless list '' -r
grep -A3 '_.swp' "$scratch/out.list" | grep -q 'modified: YES' \
  || fail "the swap file says not modified: $(grep -A3 '_.swp' "$scratch/out.list")"
echo ok
