#!/usr/bin/env bash
# Runs generated editing sessions on two builds of the editor and keeps every
# seed whose results differ.
#
#   run.sh OLD NEW FIRST COUNT [JOBS] [OUT]
#
# OLD and NEW are the editor binaries (each finds its runtime files beside
# it); the seeds are FIRST..FIRST+COUNT-1, run JOBS at a time (default 4).
# Each session (gen.py) runs in silent batch Ex mode in a directory and home
# of its own, and ends with dump.jub; its result is the exit status, what it
# printed, and the dump (windows and tab pages, buffers, registers, marks,
# the argument list, variables, listings, mappings, commands, autocommands,
# menus, messages, folds, options and the files left in the directory), with
# the scratch directory, the build's directory and the times of day written
# the same way on both sides; a session still running after 30 seconds has
# the result "status timeout" alone. A differing seed keeps OUT/SEED/old, new, diff,
# classes (the first words of the lines that differ) and session/ (the files
# and s.jub, to run or cut down by hand). OUT (default ./session-diff-out)
# also gets "summary": how many seeds differ, and how many touch each class.
# Each session may take SESSION_DIFF_MEM kilobytes of address space (default
# 1048576; "unlimited" for a build with a sanitizer, whose shadow needs far
# more): a session whose text grows without end then fails its own
# allocation at the same point every run, and does not take the memory the
# other sessions running beside it need.
# With SESSION_DIFF_KEEP=1 the seeds whose results are the same keep OUT/SEED/old
# and new as well. Exit status: 0 when no seed differs, 1 when some do, 2 on
# bad arguments.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ $# -lt 4 ]; then
  echo "usage: run.sh OLD NEW FIRST COUNT [JOBS] [OUT]" >&2
  exit 2
fi
for b in "$1" "$2"; do
  [ -f "$b" ] && [ -x "$b" ] || { echo "run.sh: $b is not an executable" >&2; exit 2; }
done
# (a link keeps its name: the editor's name may change what it does)
old=$(cd "$(dirname "$1")" && pwd)/${1##*/} new=$(cd "$(dirname "$2")" && pwd)/${2##*/}
first=$3 count=$4 jobs=${5:-4} out=${6:-$PWD/session-diff-out}
mem=${SESSION_DIFF_MEM:-1048576}
[ "$mem" = unlimited ] || [ -n "${mem##*[!0-9]*}" ] || { echo "run.sh: SESSION_DIFF_MEM '$mem' is not a number" >&2; exit 2; }
for n in "$first" "$count" "$jobs"; do
  case $n in ''|*[!0-9]*) echo "run.sh: '$n' is not a number" >&2; exit 2 ;; esac
done
[ "$jobs" -ge 1 ] || jobs=1
mkdir -p "$out"
out=$(realpath "$out")
work="$out/.work"
# (the results of an earlier run of these seeds go)
stale=("$work")
for ((s = first; s < first + count; s++)); do stale+=("$out/$s"); done
rm -rf "${stale[@]}"
mkdir -p "$work"
# Every session three times (a directory for each build, and one kept as it
# was), all by one interpreter: starting one a seed costs more than most
# sessions take.
python3 "$here/gen.py" "$first" "$count" "$work" old new session || exit 2
# (the variables the editor must not see)
mapfile -t inherited < <(compgen -e)

# The results' normaliser: every line of the editor's outputs gets its class
# word, the scratch directory, the build's directories and the times of day
# are written the same way on both sides. It writes both results and tells
# whether they are the same.
normalise='
  function swap(s, from, to,   i, r) {
    r = ""
    while (from != "" && (i = index(s, from)) > 0) { r = r substr(s, 1, i - 1) to; s = substr(s, i + length(from)) }
    return r s
  }
  FNR == 1 {
    side = FILENAME ~ /\/old\/[^\/]*$/ ? "old" : "new"
    dest = dir "/" side ".result"
    cls = FILENAME ~ /stdout$/ ? "out " : FILENAME ~ /stderr$/ ? "err " : ""
  }
  # (a view file is named by the path of its file, each "/" written "=+")
  function encoded(s) { gsub(/\//, "=+", s); return s }
  {
    w = dir "/" side
    line = swap(swap(cls $0, w, "WORK"), encoded(w), "WORK")
    if (side == "old") line = swap(swap(line, rt_old, "RUNTIME"), bd_old, "BUILD")
    else line = swap(swap(line, rt_new, "RUNTIME"), bd_new, "BUILD")
    gsub(/[0-9]+ seconds? ago/, "N seconds ago", line)
    gsub(/[0-9][0-9]:[0-9][0-9]:[0-9][0-9]/, "HH:MM:SS", line)
    print line > dest
    if (side == "old") kept[++n_old] = line
    else if (++n_new > n_old || kept[n_new] "" != line "") differ = 1
  }
  END { exit differ || n_old != n_new }'

# The runtime directories beside the binaries (the messages may name them).
bd_old=${old%/*} bd_new=${new%/*}
rt_old=$bd_old/runtime rt_new=$bd_new/runtime
[ -L "$rt_old" ] && rt_old=$(realpath "$rt_old")
[ -L "$rt_new" ] && rt_new=$(realpath "$rt_new")

# run_side DIR BIN: runs the session in DIR on BIN, leaving DIR/.stdout,
# .stderr, .status and .dump (the files of a session that left the editor
# before its dump, when it did).
run_side() {
  local w=$1 bin=$2 f
  (cd "$w" || exit 125
   export -n "${inherited[@]}" 2>/dev/null
   export PATH=/usr/bin:/bin HOME="$w/.home" TMPDIR="$w/.tmp" LANG=C LC_ALL=C TZ=UTC TERM=dumb SHELL=/bin/sh
   ulimit -v "$mem" || exit 125
   exec timeout -k 5 30 "$bin" -N -u NONE -i NONE -V1 -e -s --cmd "let g:dump_out = '$w/.dump' | set viewdir=$w/.home/view" \
     -S s.jub -c "source $here/dump.jub" a.txt b.txt c.txt </dev/null >"$w/.stdout" 2>"$w/.stderr")
  local rc=$?
  # A session cut off by the time limit (timeout's 124, or 137 when the
  # editor did not end on its TERM) left what it had got to at that moment:
  # its result is the time out alone, or one seed would give two results.
  if [ $rc = 124 ] || [ $rc = 137 ]; then
    echo "status timeout" > "$w/.status"
    : > "$w/.stdout"; : > "$w/.stderr"; : > "$w/.dump"
    return
  fi
  echo "status $rc" > "$w/.status"
  [ -f "$w/.dump" ] && return
  for f in "$w"/*; do
    case ${f##*/} in
      s.jub) ;;
      *.s[a-w][a-z]) echo "file ${f##*/} (swap)" ;;
      *) [ -f "$f" ] && { echo "file ${f##*/}"; while IFS= read -r l || [ -n "$l" ]; do echo "file ${f##*/} |$l"; done < "$f"; } ;;
    esac
  done > "$w/.dump"
  echo "dump none" >> "$w/.dump"
}

# one SEED: runs the session on both builds, keeps it when the results differ.
one() {
  local seed=$1 d="$work/$1"
  run_side "$d/old" "$old"
  run_side "$d/new" "$new"
  if awk -v dir="$d" -v rt_old="$rt_old" -v rt_new="$rt_new" -v bd_old="$bd_old" -v bd_new="$bd_new" "$normalise" \
       "$d"/old/.{status,stdout,stderr,dump} "$d"/new/.{status,stdout,stderr,dump}; then
    if [ "${SESSION_DIFF_KEEP:-}" = 1 ]; then
      mkdir "$out/$seed"
      mv "$d/old.result" "$out/$seed/old"
      mv "$d/new.result" "$out/$seed/new"
    fi
    rm -rf "$d"
    return
  fi
  mkdir "$out/$seed"
  mv "$d/old.result" "$out/$seed/old"
  mv "$d/new.result" "$out/$seed/new"
  mv "$d/session" "$out/$seed/session"
  rm -rf "$d"
  diff -a "$out/$seed/old" "$out/$seed/new" > "$out/$seed/diff"
  sed -n 's/^[<>] \([a-z]*\).*/\1/p' "$out/$seed/diff" | LC_ALL=C sort -u | tr '\n' ' ' | sed 's/ $//' > "$out/$seed/classes"
  echo "$seed differs ($(grep -c '^[<>]' "$out/$seed/diff") lines: $(cat "$out/$seed/classes"))"
}

# JOBS workers, each taking every JOBS-th seed.
for ((j = 0; j < jobs; j++)); do
  (for ((s = first + j; s < first + count; s += jobs)); do one "$s"; done) &
done
wait

# The summary: the differing seeds of this range, and the classes they touch.
differ=()
for ((s = first; s < first + count; s++)); do
  [ -f "$out/$s/classes" ] && differ+=("$s")
done
{
  echo "$old against $new: ${#differ[@]} of $count seeds differ (seeds $first to $((first + count - 1)))"
  for s in "${differ[@]}"; do tr ' ' '\n' < "$out/$s/classes"; echo; done | grep . | LC_ALL=C sort | uniq -c |
    sort -rn | awk '{ printf "  %-7s %d seeds\n", $2, $1 }'
} > "$out/summary"
rm -rf "$work"
cat "$out/summary"
[ ${#differ[@]} = 0 ]
