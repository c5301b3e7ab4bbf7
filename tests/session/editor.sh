# Sourced by the session cases that run editors of their own: session_run
# SCRIPT ARGS... runs the editor headless in the current directory on the
# steps in SCRIPT, with a clean environment and the case's home directory.
session_run() {
  env -i PATH="$PATH" HOME="$PWD/../home" TMPDIR="$PWD/../tmp" TERM=dumb LANG=C LC_ALL=C \
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    JUB_BACKEND=headless JUB_SCRIPT="$PWD/$1" timeout 60 "$JUB" --cmd "set go+=M go-=r go-=L" "${@:2}" \
    </dev/null >/dev/null 2>&1
}
