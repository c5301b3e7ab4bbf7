# Shared by the benchmark scripts (sourced): sets $jub to the editor named
# by the first argument, or build/jub (built, Release, when missing), and
# checks for /usr/bin/time.
#   usage: . bench/bench_common.sh "${1:-}"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jub=${1:-$here/build/jub}
case $jub in /*) ;; *) jub=$PWD/$jub ;; esac
if [ ! -x "$jub" ]; then
  cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release -DJUB_TESTS=OFF >/dev/null
  cmake --build "$here/build" -j4 >/dev/null
fi
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (apt package time)"; exit 1; }
