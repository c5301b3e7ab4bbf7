#!/usr/bin/env bash
# Builds Jub (installing what is missing) and starts it on the given files.
set -e
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/tools/deps.sh"
cmake -S "$here" -B "$here/build" -DJUB_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$here/build" -j"$(nproc)" >/dev/null
exec "$here/build/jub" "$@"
