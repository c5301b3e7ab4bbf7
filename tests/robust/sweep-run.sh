#!/usr/bin/env bash
# Runs one shard of a sweep in the current directory with the editor $JUB:
# function-sweep.jub (every built-in function with numbers at the Number's
# limits) or count-sweep.jub (every command that takes a count with counts
# at the limits), while every kind of state is filled (sweep-fill.jub). The
# sanitizers stop the editor at the first fault; "progress" names what it
# was trying.
#
#   sweep-run.sh SCRIPT SHARD SHARDS
set -u
here="$(cd "$(dirname "$0")" && pwd)"
source_dir="$(cd "$here/../.." && pwd)"
script=$1 shard=$2 shards=$3
. "$here/sweep-result.sh"
printf 'one two three\nfour\n' > a.txt
printf 'bee\n' > b.txt
printf 'sea\n' > c.txt
printf 'one\ta.txt\t/^one/\ntwo\ta.txt\t3\ntwo\tb.txt\t1\n' > tags
# The first 'runtimepath' entry is made here, so that the word lists "zg"
# and "zw" start (their default 'spellfile') go into it, never into the
# runtime files of the checkout.
mkdir -p home/jubfiles tmp
rm -f done progress failed
env -i PATH="$PATH" HOME="$PWD/home" TMPDIR="$PWD/tmp" LANG=C LC_ALL=C TZ=UTC TERM=dumb \
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
  timeout 600 "$JUB" -N -u NONE -i NONE -n -e -s \
  --cmd "let g:shard = $shard | let g:shards = $shards | let g:source = '$source_dir'" \
  -S "$here/$script" </dev/null >out.txt 2>&1
sweep_result "$shard" "$shards" $?
