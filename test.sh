#!/usr/bin/env bash
# Builds Jub with AddressSanitizer and UndefinedBehaviorSanitizer (installing
# what is missing) and runs every test: units, case directories, terminal.
set -e
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/tools/deps.sh"
build="$here/build-test"
cmake -S "$here" -B "$build" -DJUB_SANITIZE=ON -DJUB_TESTS=ON -DCMAKE_BUILD_TYPE=Debug \
  -DJUB_WERROR="${JUB_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j"$(nproc)" 2>&1 | grep -E "error|warning" || true
cmake --build "$build" -j"$(nproc)" >/dev/null
cd "$build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest -j"$(nproc)" --output-on-failure --timeout "${JUB_TEST_TIMEOUT:-1500}" "$@"
