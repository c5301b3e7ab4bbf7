#!/usr/bin/env bash
# Builds Jub (installing what is missing) and starts it on the given files.
# The build shows its progress: the first one takes a few minutes.
set -e
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/tools/deps.sh"
cmake -S "$here" -B "$here/build" -DJUB_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
echo "Building Jub in $here/build ..."
cmake --build "$here/build" -j"$(nproc)"
exec "$here/build/jub" "$@"
