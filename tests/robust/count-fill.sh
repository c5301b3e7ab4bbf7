# Commands that build a text whose size a count decides (padding to a far
# virtual column, a count of copies, a width) run in batch mode; once the
# editor's memory shows the text being built, SIGINT (or SIGTERM) is sent.
# The command must stop at once: the editor's memory grows by little more
# after the signal (what it was allocating then), after SIGINT the text
# is as it was and no register holds the text made (commands read from the
# standard input write their lengths to "result"), after SIGTERM the
# editor ends with the fatal exit's message. Run by the checks of count-fill-1 and -2 as
#   count-fill.sh PART
# in the case's scratch directory ($JUB the editor); VERBOSE=1 shows the
# growth after each signal.
set -u
fail=0
N=250000000
page_kb=$(($(getconf PAGESIZE) / 1024))
# The growth allowed after the signal: the shadow the address sanitizer
# writes for the text's block as it is allocated and again as it is freed
# (an eighth of its size each time), and a little room.
limit_kb=$((N / 4 / 1024 + 16 * 1024))
# the resident size of $pid in kB; 1 once it has ended
rss_kb=0
sample() {
  local m
  read -r -a m 2>/dev/null <"/proc/$pid/statm" || return 1
  rss_kb=$((m[1] * page_kb))
}
# try SIGNAL NAME SCRIPT-LINE...: the lines run on a buffer of two lines
# "abc" with 'virtualedit' "all" and 'nowrap', the cursor on the first.
try() {
  local sig=$1 name=$2; shift 2
  rm -f started finished result out
  printf '%s\n' 'set ve=all nowrap' "call setline(1, ['abc', 'abc'])" 'call cursor(1, 1)' \
    "call writefile(['x'], 'started')" "$@" "call writefile(['x'], 'finished')" > try.jub
  printf '%s\n' "let r = [line('\$')] + map(getline(1, '\$'), 'strlen(v:val)')" \
    "call extend(r, map(['\"', '0', '1', '-', 'a'], 'strlen(getreg(v:val))'))" \
    "call writefile(r, 'result')" 'qa!' > cmds
  # (after SIGTERM the leak check at the exit would read the whole block
  # the text was being built in: the fatal exit keeps what it holds)
  local asan=${ASAN_OPTIONS:-detect_leaks=1}
  [ "$sig" = TERM ] && asan="$asan:detect_leaks=0"
  env -i PATH="$PATH" HOME="$PWD/home" TMPDIR="$PWD/tmp" LANG=C LC_ALL=C TZ=UTC TERM=dumb \
    ASAN_OPTIONS="$asan" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    "$JUB" -N -u NONE -i NONE -n -e -s -S try.jub < cmds > out 2>&1 &
  pid=$!
  local start=$SECONDS base=-1 at_signal=-1 most=0
  while sample && [ $((SECONDS - start)) -le 60 ]; do
    if [ $base -lt 0 ]; then
      [ -f started ] && base=$rss_kb
    elif [ $at_signal -lt 0 ] && [ $((rss_kb - base)) -gt $((32 * 1024)) ]; then
      # 32 MB more: the text is being built
      kill -"$sig" $pid
      at_signal=$rss_kb most=$rss_kb
    elif [ $at_signal -ge 0 ] && [ $rss_kb -gt $most ]; then
      most=$rss_kb
    fi
    sleep 0.01
  done
  if sample; then
    echo "$name SIG$sig: still running after a minute"
    kill -KILL $pid 2>/dev/null; wait $pid; fail=1; return
  fi
  wait $pid
  if [ $at_signal -lt 0 ]; then
    echo "$name: ended before it was seen building a text"; fail=1; return
  fi
  [ -n "${VERBOSE:-}" ] && echo "$name SIG$sig: $((most - at_signal)) kB more after the signal"
  if [ $((most - at_signal)) -gt $limit_kb ]; then
    echo "$name SIG$sig: went on building: $((most - at_signal)) kB more after the signal"; fail=1
  fi
  if [ "$sig" = TERM ]; then
    grep -q 'Caught deadly signal TERM' out || { echo "$name SIGTERM: no fatal exit message"; tail -c 300 out; fail=1; }
  else
    # the line count and the lines' lengths, then the lengths of the
    # registers ", 0, 1, - and a (a put puts the "a" yanked before it)
    local r=() ok=1
    [ -f result ] && mapfile -t r < result
    [ "${r[*]:0:3}" = "2 3 3" ] || ok=0
    for n in "${r[@]:3}"; do [ "$n" -le 3 ] || ok=0; done
    [ ${#r[@]} = 8 ] || ok=0
    [ $ok = 1 ] || { echo "$name SIGINT: the text or a register changed: ${r[*]}"; fail=1; }
  fi
}
mkdir -p home tmp
case $1 in
1)
# a yank, and the deletes and changes that yank first, through a count of
# cells past the line's end
for keys in yl dl x 's\<Esc>' 'cl\<Esc>' 'd|' 'c|\<Esc>'; do
  try INT "$keys" "exe \"normal! $N$keys\""
done
try TERM yl "exe \"normal! ${N}yl\""
# padding to a far column: r with a count, Insert, a put there
try INT r "exe \"normal! 4|${N}rx\""
try INT 'Insert far out' "exe \"normal! $N|ix\\<Esc>\""
try INT 'put far out' "exe \"normal! yl$N|p\""
;;
2)
# a Visual block far out: append, change, r over its width
try INT 'block append' "exe \"normal! $N|\\<C-V>jAx\\<Esc>\""
try TERM 'block append' "exe \"normal! $N|\\<C-V>jAx\\<Esc>\""
try INT 'block change' "exe \"normal! $N|\\<C-V>jcx\\<Esc>\""
try INT 'block r' "exe \"normal! \\<C-V>j$N|rx\""
try INT 'Visual r' "exe \"normal! v$N|rx\""
# a put with a count, of characters and of a block
try INT 'put count' "exe \"normal! yl${N}p\""
try INT 'block put count' "exe \"normal! \\<C-V>jy${N}p\""
# widths and shifts: blanks by the hundred megabytes
try INT ':center' 'set et' "center $((2 * N))"
try TERM ':center' 'set et' "center $((2 * N))"
try INT ':right' 'set et' "right $N"
try INT 'shift count' 'set et sw=8' "exe \"normal! V$((N / 8))>\""
try INT 'block shift count' 'set et sw=8' "exe \"normal! l\\<C-V>$((N / 8))>\""
# a script's count of copies
try INT 'repeat()' "let x = repeat('x', $N)"
;;
esac
exit $fail
