#!/usr/bin/env bash
# Runs the cases of a cases file (wipe-close.cases unless another is
# given): each through the real binary in silent Ex mode on the files
# a.txt and b.txt (c.txt and s.txt beside them). A case passes when the
# editor neither crashes, hangs nor reports a memory fault, answers a
# command after the case and exits with status 0 or 1.
#
# Every case starts with s.txt having a swap file left by an editor that
# is gone, and with the info file "info" holding the file mark A in c.txt.
# A case line "ARGS => COMMANDS" starts the editor with ARGS (shell words)
# instead of a.txt b.txt.
#
#   wipe-close.sh JUB [CASES]
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../scratch.bash"
jub=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here="$(cd "$(dirname "$0")" && pwd)"
cases="${2:-$here/wipe-close.cases}"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/jubwipe.XXXXXX")
trap 'scratch_remove "$scratch"' EXIT

run_jub() {
  local dir=$1; shift
  (cd "$dir/work" && env -i PATH="$PATH" HOME="$dir/home" TMPDIR="$dir/tmp" \
    LANG=C LC_ALL=C TZ=UTC SHELL=/bin/sh TERM=dumb USER=tester \
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    timeout 60 "$jub" -N -u NONE -i info -e -s "$@" <"$dir/stdin" >"$dir/stdout" 2>"$dir/stderr")
}

# The swap file: an edit of s.txt with a change kept in its swap file,
# copied aside before that editor ends.
fixture="$scratch/fixture"
mkdir -p "$fixture/home" "$fixture/tmp" "$fixture/work"
printf 's\n' > "$fixture/work/s.txt"
printf 'normal! ix\npreserve\nsilent !cp s.txt.swp s.keep\nqa!\n' > "$fixture/stdin"
run_jub "$fixture" s.txt
if [ ! -f "$fixture/work/s.keep" ]; then echo "FAIL: no swap file for the fixture"; exit 1; fi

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
  printf 's\n' > "$dir/work/s.txt"
  cp "$fixture/work/s.keep" "$dir/work/s.txt.swp"
  printf "# File marks:\n'A  1  0  %s/c.txt\n" "$dir/work" > "$dir/work/info"
  args=(a.txt b.txt)
  cmds=$line
  if [[ $line == *' => '* ]]; then
    eval "args=(${line%% => *})"
    cmds=${line#* => }
  fi
  { printf '%b\n' "$cmds"; printf 'au!\ncall writefile(["yes"], "answered")\nqa!\n'; } > "$dir/stdin"
  run_jub "$dir" "${args[@]}"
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
[ $fail = 0 ] && echo "ok $(basename "$cases"): $n cases"
exit $fail
