# Shared by the benchmark scripts (sourced): sets $jub to the editor named
# by the first argument, or build/jub (built, Release, when missing),
# checks for /usr/bin/time, and gives best_of_three.
#   usage: . bench/bench_common.sh "${1:-}"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jub=${1:-$here/build/jub}
case $jub in /*) ;; *) jub=$PWD/$jub ;; esac
if [ ! -x "$jub" ]; then
  cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release -DJUB_TESTS=OFF >/dev/null
  cmake --build "$here/build" -j4 >/dev/null
fi
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (apt package time)"; exit 1; }

# bench_python3: sets $py to the system's python3 for a peer figure (a
# version manager's wrapper would add its own start), else any python3.
bench_python3() {
  py=/usr/bin/python3
  [ -x "$py" ] || py=$(command -v python3) || { echo "needs python3"; exit 1; }
}

now() { date +%s.%N; }
# best_of_three COMMAND...: the shortest wall time of three runs, in
# seconds; a function bench_before_run, when the script defines one, runs
# before each.
best_of_three() {
  local best=
  for _ in 1 2 3; do
    if declare -F bench_before_run > /dev/null; then bench_before_run; fi
    local t0 t1 d
    t0=$(now)
    "$@" > /dev/null 2>&1 || true
    t1=$(now)
    d=$(echo "$t1 - $t0" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$d < $best" | bc -l)" = 1 ]; then best=$d; fi
  done
  echo "$best"
}

# best_cpu_of_three COMMAND...: the least processor time (user + system,
# of the command and its children) of three runs, in seconds to the
# millisecond (bash's own timer reads the children's rusage; /usr/bin/time
# rounds to 10 ms, too coarse for runs of a few hundredths); for figures
# that must not swing with the load of a shared machine. bench_before_run,
# when defined, runs before each as for best_of_three.
best_cpu_of_three() {
  local best= t TIMEFORMAT='%3U %3S'
  for _ in 1 2 3; do
    if declare -F bench_before_run > /dev/null; then bench_before_run; fi
    t=$( { time "$@" > /dev/null 2>&1; } 2>&1 | tail -1 | awk '{ print $1 + $2 }')
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}

# word_lines COUNT: COUNT lines of 3 to 12 words drawn from 44 common and
# Greek-letter words by a fixed pseudo-random sequence (the same text on
# every run); about one line in seven holds "gamma".
word_lines() {
  awk -v n="$1" 'BEGIN {
    split("alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi " \
          "omicron pi rho sigma tau upsilon phi chi psi omega the of and to in is was " \
          "for on with as by at from that this it be are or an", w, " ")
    nw = length(w); s = 12345
    for (i = 1; i <= n; i++) {
      s = (s * 1103515245 + 12345) % 2147483648; k = 3 + int(s / 65536) % 10; line = ""
      for (j = 0; j < k; j++) {
        s = (s * 1103515245 + 12345) % 2147483648
        line = (j ? line " " : "") w[1 + int(s / 65536) % nw]
      }
      print line
    }
  }'
}

# word_lines_batch NAME COMMANDS: for a bench of the editor in batch on
# 1,000,000 lines of words: a scratch directory $work (removed on exit)
# made the current one, holding "orig" (word_lines) and "cmds" (the Ex
# COMMANDS, a printf format); bench_before_run copies orig to "big", and
# the array run_jub (a command, not a function, for /usr/bin/time) runs
# the editor in batch on big with the arguments that follow it.
word_lines_batch() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/jub$1.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  word_lines 1000000 > "$work/orig"
  mkdir -p "$work/home" "$work/tmp"
  cd "$work"
  # shellcheck disable=SC2059
  printf "$2" > cmds
  bench_before_run() { cp orig big; }
  run_jub=(env HOME="$work/home" TMPDIR="$work/tmp" sh -c 'exec "$0" -N -u NONE -i NONE "$@" -e -s big < cmds' "$jub")
}

# measure_headless NAME SCRIPT ARGS...: runs the editor on the headless back
# end with the script in $work (which holds home, tmp and dumps) and leaves
# "WALL_SECONDS PEAK_KB" in $work/NAME.
measure_headless() {
  local name=$1 script=$2
  shift 2
  /usr/bin/time -o "$work/$name" -f "%e %M" env HOME="$work/home" TMPDIR="$work/tmp" JUB_BACKEND=headless \
    JUB_SCRIPT="$script" JUB_DUMP_DIR="$work/dumps" "$jub" "$@" > /dev/null 2>&1 || true
  tail -1 "$work/$name" > "$work/$name.last" && mv "$work/$name.last" "$work/$name"
}

# key_script STEPS KEYS: a headless script that waits, types STEPS steps of
# 1,000 keys cycling through the blank-separated KEYS (a key name in angle
# brackets is one key), then dumps "screen".
key_script() {
  awk -v steps="$1" -v keys="$2" 'BEGIN {
    n = split(keys, k, " ")
    printf "wait 100\n"
    for (s = 0; s < steps; s++) {
      line = "keys "
      for (i = 0; i < 1000; i++) line = line k[(s * 1000 + i) % n + 1]
      print line
    }
    printf "dump screen\n"
  }'
}

# print_runs WIDTH RUN LABEL [RUN LABEL ...]: a table of the wall time and
# peak memory that measure_headless kept in each file RUN, under its LABEL.
print_runs() {
  local width=$1 s kb
  shift
  printf "%-${width}s %8s %10s\n" run "wall s" "peak MB"
  while [ $# -gt 1 ]; do
    read -r s kb < "$1"
    printf "%-${width}s %8s %10.1f\n" "$2" "$s" "$(echo "$kb / 1024" | bc -l)"
    shift 2
  done
}

# type_counting_bytes SOCKET OUT TEXT: types TEXT in the tmux session of
# SOCKET, 20 characters every 50 ms, and leaves in OUT the bytes that the
# program in it sent meanwhile.
type_counting_bytes() {
  local sock=$1 out=$2 text=$3 i
  rm -f "$out"
  tmux -L "$sock" pipe-pane -o "cat > '$out'"
  for ((i = 0; i < ${#text}; i += 20)); do
    tmux -L "$sock" send-keys -l "${text:i:20}"
    sleep 0.05
  done
  sleep 1
  tmux -L "$sock" pipe-pane
}
