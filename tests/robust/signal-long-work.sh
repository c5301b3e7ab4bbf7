# Work on millions of lines (and a script of one line of megabytes), run
# from a script in batch mode, is stopped by a signal sent a second after
# it starts. SIGINT: the editor answers within a second and the text
# is whole: every line once, the lines done so far kept (copied, moved,
# joined, deleted, undone), and "u" gives the text back. SIGTERM: the fatal
# exit within a second, its swap file giving the text back: every
# line once and a line appended before the work. Commands read from the
# standard input after the work check the text; each check writes "ok" or
# "wrong" to "result". Run by the checks of signal-long-work-1 and -2 as
#   signal-long-work.sh PART
# in the case's scratch directory ($JUB the editor).
# 'undolevels' -1 where saving for undo would take the signal before the
# work itself begins (the save stops at an interrupt by itself).
# The second is counted in the editor's processor time, which a loaded
# machine does not stretch.
set -u
fail=0
limit_ms=1000   # processor time from the signal to the answer
hz=$(getconf CLK_TCK)
mkdir -p home tmp
# The processor time the process has used, in clock ticks (user and
# system: fields 14 and 15; the name in field 2 has no blank); empty once
# it has ended.
cpu_ticks() {
  local st
  read -r -a st 2>/dev/null < "/proc/$1/stat" || return
  echo $((st[13] + st[14]))
}
# run NAME SIG FILE WORK CHECK...: WORK is the script run on FILE; the
# first CHECK is written after the work, the others after a "u" each.
run() {
  local name=$1 sig=$2 file=$3 work=$4; shift 4
  [ -n "${VERBOSE:-}" ] && echo "$(date +%T) $name SIG$sig"
  rm -f started answered result out ./.*.sw? ./*.sw?
  # (a work that must get ready first says itself when it starts)
  case $work in
  *started*) printf '%s\n' "$work" > work.jub ;;
  *) printf '%s\n' "call writefile(['x'], 'started')" "$work" > work.jub ;;
  esac
  {
    printf '%s\n' "call writefile(['x'], 'answered')" "let g:r = [${1:-}]"
    shift
    for c in "$@"; do printf '%s\n' 'silent! undo' "call add(g:r, $c)"; done
    printf '%s\n' "call writefile(map(g:r, 'v:val ? \"ok\" : \"wrong\"'), 'result')" 'qa!'
  } > cmds
  local swap=-n
  [ "$sig" = TERM ] && swap=
  # (the fatal exit keeps what it holds: no leak check after SIGTERM)
  local asan=${ASAN_OPTIONS:-detect_leaks=1}
  [ "$sig" = TERM ] && asan="$asan:detect_leaks=0"
  env -i PATH="$PATH" HOME="$PWD/home" TMPDIR="$PWD/tmp" LANG=C LC_ALL=C TZ=UTC TERM=dumb \
    ASAN_OPTIONS="$asan" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    "$JUB" -N -u NONE -i NONE $swap -e -s -S work.jub "$file" < cmds > out 2>&1 &
  local pid=$!
  for _ in $(seq 3000); do [ -f started ] && break; kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  if [ ! -f started ]; then
    echo "$name: the work did not start"; tail -c 300 out; fail=1
    kill -KILL $pid 2>/dev/null; wait $pid; return
  fi
  sleep 1
  local start now spent=0 answered=0
  start=$(cpu_ticks $pid)
  kill -"$sig" $pid
  for _ in $(seq 1200); do
    now=$(cpu_ticks $pid) || true
    [ -n "$now" ] && spent=$((now - start))
    if [ "$sig" = TERM ]; then grep -q 'Caught deadly signal TERM' out && { answered=1; break; }
    else [ -f answered ] && { answered=1; break; }; fi
    sleep 0.02
  done
  if [ $answered = 0 ]; then
    echo "$name SIG$sig: no answer within a minute"; fail=1
  elif [ $((spent * 1000 / hz)) -gt $limit_ms ]; then
    echo "$name SIG$sig: answered after $((spent * 1000 / hz)) ms of processor time"; fail=1
  fi
  # what follows may take its time (the exit frees millions of lines)
  for _ in $(seq 3000); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -KILL $pid 2>/dev/null
  wait $pid
  if [ "$sig" = TERM ]; then
    grep -q 'Caught deadly signal TERM' out || { echo "$name SIGTERM: no fatal exit message"; tail -c 300 out; fail=1; }
    return
  fi
  [ "$(sort -u result 2>/dev/null)" = ok ] || { echo "$name SIGINT: the text is not whole: $(tr '\n' ' ' < result 2>/dev/null)"; fail=1; }
}
# recovered NAME FILE CHECK: recovers FILE from the swap file the fatal
# exit kept; CHECK must hold on the text recovered.
recovered() {
  local name=$1 file=$2 check=$3
  ls -a | grep -qE "^\.?$file\.sw[a-p]$" || { echo "$name SIGTERM: the swap file was not kept"; fail=1; return; }
  rm -f result
  printf '%s\n' "call writefile([($check) ? 'ok' : 'wrong'], 'result')" 'qa!' \
    | env -i PATH="$PATH" HOME="$PWD/home" TMPDIR="$PWD/tmp" LANG=C LC_ALL=C TZ=UTC TERM=dumb \
      ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
      "$JUB" -N -u NONE -i NONE -e -s -r "$file" > out 2>&1
  [ "$(cat result 2>/dev/null)" = ok ] || { echo "$name SIGTERM: the swap file does not give the text back"; tail -c 300 out; fail=1; }
}
case $1 in
1)
seq 8000000 > 8m.txt
seq 5000000 > 5m.txt
# :copy keeps the lines copied so far, a prefix of the range
run ':t' INT 8m.txt '%t$' \
  "line('$') > 8000000 && getline(8000000) == '8000000' && getline(8000001) == '1' && getline('$') == string(line('$') - 8000000)" \
  "line('$') == 8000000 && getline('$') == '8000000'"
# :move moves the first lines of the range below its destination, every
# line once
run ':m' INT 8m.txt '1,7999000m$' \
  "line('$') == 8000000 && getline(1) > 1 && getline('$') == string(getline(1) - 1) && getline(7999001 - getline(1) + 1) == '7999001'" \
  "getline(1) == '1' && getline('$') == '8000000' && line('$') == 8000000"
# the lines joined so far are one, the rest as they were (Tail(n): the
# last n bytes of line 1)
tail=$'function! Tail(n)\nlet l = getline(1)\nreturn strpart(l, strlen(l) - a:n)\nendfunction'
run ':j' INT 5m.txt "$tail"$'\nset ul=-1 | %j' \
  "getline(2) == string(5000000 - line('$') + 2) && Tail(strlen(getline(2)) + 1) == ' ' . (getline(2) - 1) && getline(1)[:5] == '1 2 3 ' && getline('$') == '5000000'"
run ':j!' INT 5m.txt "$tail"$'\nset ul=-1 | %j!' \
  "getline(2) == string(5000000 - line('$') + 2) && Tail(strlen(getline(2))) == string(getline(2) - 1) && getline(1)[:5] == '123456' && getline('$') == '5000000'"
# a delete keeps the lines it deleted deleted
run ':d' INT 8m.txt 'set ul=-1 | %d _' \
  "line('$') < 8000000 && line('$') > 1 && getline(1) == string(8000000 - line('$') + 1) && getline('$') == '8000000'"
;;
2)
seq 8000000 > 8m.txt
seq 5000000 > 5m.txt
printf 'x\n' > x.txt
# an undo stopped part of the way: the lines read in taken out from the
# last up; the next "u" takes the rest, CTRL-R reads them in again
run 'undo of :r' INT x.txt $'r 8m.txt\ncall writefile([\'x\'], \'started\')\nundo' \
  "line('$') > 1 && line('$') < 8000001 && getline(1) == 'x' && getline('$') == string(line('$') - 1)" \
  "line('$') == 1 && getline(1) == 'x'"
# a script of one line of 16 MB: a String and a List of 8,000,000 Numbers
head -c 16000000 /dev/zero | tr '\0' a | { printf 'let x = "'; cat; printf '"\n'; } > string.jub
{ printf 'let x = ['; yes 1, | head -n 8000000 | tr -d '\n'; printf ']\n'; } > list.jub
run ':so a line of 16 MB' TERM x.txt 'for i in range(100) | so string.jub | endfor'
run ':so a List of 8,000,000' INT x.txt 'so list.jub' "!exists('x') && getline(1) == 'x'"
# SIGTERM during a join: the swap file holds every line once and the line
# appended before it (a new file: every line is in the swap file)
run ':j' TERM new.txt $'r 5m.txt\n$put =\'typed before\'\ncall writefile([\'x\'], \'started\')\nset ul=-1 | 1,$-1j'
recovered ':j' new.txt "getline('\$') == 'typed before' && (getline(1) == '1' || getline(1)[:5] == '1 2 3 ') && getline(line('\$') - 1) =~ '5000000\$'"
;;
esac
exit $fail
