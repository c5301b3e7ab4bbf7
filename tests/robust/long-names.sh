#!/usr/bin/env bash
# Runs long-names.jub in the current directory with the editor $JUB on the
# headless back end (so that status lines, rulers and titles are drawn):
# every Ex command and the listings and messages with long names and
# values. The sanitizers stop the editor at the first fault; "progress"
# names the command it was trying.
#
#   long-names.sh SHARD SHARDS
set -u
here="$(cd "$(dirname "$0")" && pwd)"
source_dir="$(cd "$here/../.." && pwd)"
shard=$1 shards=$2
. "$here/sweep-result.sh"
printf 'one\n' > tags
mkdir -p home tmp dumps
rm -f done progress failed
printf 'keys :source %s<CR>\n' "$here/long-names.jub" > keys
env -i PATH="$PATH" HOME="$PWD/home" TMPDIR="$PWD/tmp" LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC TERM=dumb \
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
  JUB_BACKEND=headless JUB_SCRIPT="$PWD/keys" JUB_DUMP_DIR="$PWD/dumps" \
  timeout 600 "$JUB" -N -u NONE -i NONE -n \
  --cmd "let g:shard = $shard | let g:shards = $shards | let g:source = '$source_dir'" \
  </dev/null >out.txt 2>&1
sweep_result "$shard" "$shards" $?
