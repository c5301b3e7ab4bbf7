#!/usr/bin/env bash
# Runs the cases of wipe-close.cases: each through the real binary in
# silent Ex mode on the files a.txt and b.txt (c.txt beside them). A case
# passes when the editor neither crashes, hangs nor reports a memory fault,
# answers a command after the case and exits with status 0 or 1.
#
#   wipe-close.sh JUB
set -u
jub=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
cases="$(cd "$(dirname "$0")" && pwd)/wipe-close.cases"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/jubwipe.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail=0
n=0
lineno=0
while IFS= read -r line || [ -n "$line" ]; do
  lineno=$((lineno + 1))
  case "$line" in ''|'#'*) continue ;; esac
  n=$((n + 1))
  dir="$scratch/$n"
  mkdir -p "$dir/home" "$dir/tmp" "$dir/work"
  printf 'a\n' > "$dir/work/a.txt"
  printf 'b\n' > "$dir/work/b.txt"
  printf 'c\n' > "$dir/work/c.txt"
  { printf '%b\n' "$line"; printf 'au!\ncall writefile(["yes"], "answered")\nqa!\n'; } > "$dir/stdin"
  (cd "$dir/work" && env -i PATH="$PATH" HOME="$dir/home" TMPDIR="$dir/tmp" \
    LANG=C LC_ALL=C TZ=UTC SHELL=/bin/sh TERM=dumb USER=tester \
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    timeout 60 "$jub" -N -u NONE -e -s a.txt b.txt <"$dir/stdin" >"$dir/stdout" 2>"$dir/stderr")
  status=$?
  bad=""
  [ $status = 0 ] || [ $status = 1 ] || bad="exit status $status"
  grep -q -E 'Sanitizer|runtime error' "$dir/stderr" && bad="$bad; sanitizer report"
  # q! in the last window ends the editor before it is asked
  if [ ! -f "$dir/work/answered" ] && ! grep -q 'q!' <<<"$line"; then bad="$bad; no answer"; fi
  if [ -n "$bad" ]; then
    echo "FAIL line $lineno ($line): $bad"
    grep -E 'ERROR|^    #[0-4] |runtime error' "$dir/stderr" | head -6 | sed 's/^/  /'
    fail=1
  fi
done < "$cases"
[ $fail = 0 ] && echo "ok wipe-close.cases: $n cases"
exit $fail
