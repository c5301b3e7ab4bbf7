# Sourced by the terminal tests that also run the editor on the headless
# back end. Needs $jub and $scratch (with home/, tmp/ and dumps/ in it).
#
#   run_headless NAME STEPS ARGUMENTS...
#
# runs the editor in $scratch with the script STEPS, standard input from
# $headless_stdin (default /dev/null), both outputs into $scratch/out.NAME;
# returns its exit status.
run_headless() {
  local name=$1 steps=$2; shift 2
  printf '%s\n' "$steps" > "$scratch/script.$name"
  (cd "$scratch" && env -i PATH="$PATH" HOME="$scratch/home" TMPDIR="$scratch/tmp" \
    LANG=C LC_ALL=C TZ=UTC SHELL=/bin/sh TERM=dumb USER=tester \
    ASAN_OPTIONS=detect_leaks=0 JUB_BACKEND=headless \
    JUB_SCRIPT="$scratch/script.$name" JUB_DUMP_DIR="$scratch/dumps" \
    timeout 30 "$jub" "$@" > "$scratch/out.$name" 2>&1 < "${headless_stdin:-/dev/null}")
}
