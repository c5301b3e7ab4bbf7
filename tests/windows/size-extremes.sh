#!/usr/bin/env bash
# Runs one shard of size-extremes.jub in the current directory with the
# editor $JUB on the headless back end (a screen of 80 by 25 that is
# redrawn after every step).
#
#   size-extremes.sh SHARD SHARDS
set -u
here="$(cd "$(dirname "$0")" && pwd)"
shard=$1 shards=$2
seq 1 300 > text
mkdir -p home tmp
rm -f done progress failed
echo "keys :source $here/size-extremes.jub<CR>" > keys
env -i PATH="$PATH" HOME="$PWD/home" TMPDIR="$PWD/tmp" LANG=C LC_ALL=C TZ=UTC TERM=dumb \
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
  JUB_BACKEND=headless JUB_SCRIPT="$PWD/keys" JUB_DUMP_DIR="$PWD" \
  timeout 300 "$JUB" -N -u NONE -i NONE -n --cmd 'set go+=M go-=r go-=L' \
  --cmd "let g:shard = $shard | let g:shards = $shards" text </dev/null >out.txt 2>&1
status=$?
if [ -f failed ]; then
  echo "shard $shard of $shards:"; cat failed; exit 1
fi
if [ ! -f done ]; then
  echo "shard $shard of $shards: exit status $status at $(cat progress 2>/dev/null)"
  grep -m5 -E 'runtime error|ERROR|invariant|#[0-9] ' out.txt
  exit 1
fi
exit 0
