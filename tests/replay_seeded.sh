#!/usr/bin/env bash
# Runs one seeded check twice on the same seed and fails when the two runs
# fed the editor anything different: a seed that does not give the same
# run again cannot be replayed when it finds a fault (bash, for one, seeds
# RANDOM afresh in every subshell, pipeline and command substitution).
#
#   replay_seeded.sh JUB CHECK
#
# CHECK is a case directory (run by run_case.sh) or a terminal test script.
# Both runs take seed 1 (JUB_FUZZ_SEED, one number, which every seeded check
# takes) and the check's smallest size (JUB_FUZZ_ITERATIONS=1 and the like).
# What the editor is fed is recorded in a log (JUB_FEED_LOG): every start of
# the editor (through a wrapper that stands in for it: the directory, the
# arguments, the headless steps of JUB_SCRIPT, a sum of every file named as
# an argument and of a standard input that is a file), and the keys,
# resizes and signals the terminal tests send (tests/terminal/headless.bash,
# tests/terminal/pty_editor.py).
# The names of scratch directories (made under $TMPDIR) are written "TMP",
# in the log and in the files summed.
#
# A case's check makes its input before it starts the editor, so there the
# wrapper only records and the editor does not run (the check then fails
# soon, the same way both times): that keeps the replay cheap. A terminal
# test waits for what the editor shows before it sends more, so there the
# wrapper becomes the editor. Whether the check passes does not matter
# here; its own test says that.
set -u
tests=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$tests/scratch.bash"
jub=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
check=$2
[ -e "$check" ] || { echo "FAIL: no check $check"; exit 1; }
check=$(cd "$(dirname "$check")" && pwd)/$(basename "$check")
root=$(mktemp -d "${TMPDIR:-/tmp}/jubreplay.XXXXXX")
trap 'scratch_remove "$root"' EXIT
mkdir -p "$root/bin" "$root/tmp"
log=$root/feed.log

# The editor's stand-in: notes what this start is given, then, for a
# terminal test, becomes the editor (the same process, with the same name,
# so that a test that waits for it, signals it or finds it by its command
# line sees the editor).
if [ -d "$check" ]; then then_run='exit 0'; else then_run="exec -a \"\$0\" '$jub' \"\$@\""; fi
cat > "$root/bin/jub" <<EOF
#!/bin/bash
{
  printf 'editor in %s:' "\$PWD"
  printf ' %q' "\$@"
  printf '\n'
  if [ -n "\${JUB_SCRIPT:-}" ] && [ -f "\$JUB_SCRIPT" ]; then
    echo 'steps:'
    while IFS= read -r l || [ -n "\$l" ]; do printf '  %q\n' "\$l"; done < "\$JUB_SCRIPT"
  fi
  for a in "\$@"; do
    [ -f "\$a" ] && echo "file \$a: \$(/bin/sed -E "s#$root/tmp/[^/ ']*#TMP#g" "\$a" | /usr/bin/cksum)"
  done
  [ -f /dev/stdin ] && echo "standard input: \$(/bin/sed -E "s#$root/tmp/[^/ ']*#TMP#g" /dev/stdin | /usr/bin/cksum)"
} >> '$log' 2>/dev/null
$then_run
EOF
chmod +x "$root/bin/jub"

# run N: the check once, its log kept as feed.N with the scratch
# directories' names (made by mktemp under $TMPDIR) written the same way.
run() {
  : > "$log"
  rm -rf "$root/tmp" && mkdir "$root/tmp"
  if [ -d "$check" ]; then
    (cd "$root" && TMPDIR="$root/tmp" JUB_FEED_LOG="$log" JUB_FUZZ_SEED=1 JUB_FUZZ_ITERATIONS=1 \
       bash "$tests/run_case.sh" "$root/bin/jub" "$check") > "$root/out.$1" 2>&1
  else
    (cd "$root" && TMPDIR="$root/tmp" JUB_FEED_LOG="$log" JUB_FUZZ_SEED=1 JUB_FUZZ_ITERATIONS=1 \
       JUB_FUZZ_STREAMS=2 JUB_FUZZ_TRIALS=4 bash "$check" "$root/bin/jub") > "$root/out.$1" 2>&1
  fi
  sed -E "s#$root/tmp/[^/ ']*#TMP#g" "$log" > "$root/feed.$1"
}
run 1
run 2
name=${check#*/tests/}
if [ ! -s "$root/feed.1" ]; then
  echo "FAIL $name: nothing was fed to the editor (is it seeded at all?)"
  tail -5 "$root/out.1"
  exit 1
fi
if ! cmp -s "$root/feed.1" "$root/feed.2"; then
  echo "FAIL $name: two runs on one seed fed the editor different input (first, second):"
  diff "$root/feed.1" "$root/feed.2" | cut -c1-200 | head -20
  exit 1
fi
echo "ok $name: two runs fed the same $(wc -l < "$root/feed.1") lines"
