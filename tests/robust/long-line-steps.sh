# Work that breaks a long line step by step runs in batch mode:
# formatting it with "gqq", a character typed past 'textwidth', an insert
# with a line break repeated for a count in the middle of it (also with
# 'autoindent', and words with 'textwidth') and a put of two lines with a
# count there. While it runs, the editor's swap file and memory are
# watched: neither may grow past a small multiple of the text (the work is
# ended, and fails, when one does). Then the same work on a line of 4 MB
# gets SIGINT or SIGTERM once it has run a while (a third of a second of
# processor time): the editor answers within a second of processor time;
# after SIGINT the text is whole (the same words, the typed copies
# between the two halves of the line, or the line overwritten in place by
# a replace repeated for a count), undo gives the file back exactly;
# after SIGTERM the editor ends with the fatal exit's message and
# recovering its swap file gives the text whole. Run by the check of
# long-line-steps in the case's scratch directory ($JUB the editor);
# VERBOSE=1 shows the sizes.
set -u
fail=0
mkdir -p home tmp
hz=$(getconf CLK_TCK)
page_kb=$(($(getconf PAGESIZE) / 1024))
# words BYTES: a line of about BYTES of words of 1 to 12 letters, with a
# line above and one below it
words_file() {
  awk -v n="$1" 'BEGIN { srand(7); printf "first line\n"
    for (len = 0; len < n; len += k + 1) { k = int(rand() * 12) + 1; printf "%s ", substr("abcdefghijkl", 1, k) }
    printf "\nlast line\n" }'
}
words_file 500000 > mid.txt
words_file 4000000 > long.txt
# the words of a file, one a line
words() { tr -s ' \t\n' '\n\n\n' < "$1"; }
# processor ticks and resident kB of $pid into ticks and rss; 1 once it ended
sample() {
  local f m
  read -r -a f 2>/dev/null < "/proc/$pid/stat" || return 1
  read -r -a m 2>/dev/null < "/proc/$pid/statm" || return 1
  ticks=$((f[13] + f[14]))
  rss=$((m[1] * page_kb))
}
# the swap file of FILE in this directory, or nothing
swap_of() { ls -a | grep -E "^\.?${1//./\\.}\.sw[a-p]\$" | head -1; }
# start FILE SCRIPT-LINES...: the editor on FILE runs the lines (the
# cursor on the long line first), then the Ex commands in "cmds"
start() {
  local file=$1; shift
  rm -f started .*.sw? ./*.sw?
  printf '%s\n' 'normal! 2G' "call writefile(['x'], 'started')" "$@" > try.jub
  # (the sanitizer's quarantine of freed memory would count as the text's)
  env -i PATH="$PATH" HOME="$PWD/home" TMPDIR="$PWD/tmp" LANG=C LC_ALL=C TZ=UTC TERM=dumb \
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}:quarantine_size_mb=1${asan_more:-}" \
    UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    "$JUB" -N -u NONE -i NONE -e -s -S try.jub "$file" < cmds > out 2>&1 &
  pid=$!
}

# watch NAME FILE SCRIPT-LINES...: the work on FILE to its end; its swap
# file and memory stay under a small multiple of the text all the while.
watch() {
  local name=$1 file=$2; shift 2
  local size limit mem_limit
  size=$(stat -c %s "$file")
  limit=$((size * 8 + 4 * 1024 * 1024))
  mem_limit=$((size * 48 + 16 * 1024 * 1024))
  printf '%s\n' 'preserve' 'redir => g:sn' 'silent swapname' 'redir END' \
    "call writefile([getfsize(substitute(g:sn, '\\n', '', 'g'))], 'swap')" 'qa!' > cmds
  rm -f swap
  start "$file" "$@"
  local ticks=0 rss=0 base=-1 most=0 swap_most=0 over=
  while sample; do
    if [ $base -lt 0 ]; then
      [ -f started ] && base=$rss
    else
      [ $((rss - base)) -gt $most ] && most=$((rss - base))
      local s
      s=$(swap_of "$file")
      if [ -n "$s" ]; then
        s=$(stat -c %s "$s" 2>/dev/null || echo 0)
        [ "$s" -gt $swap_most ] && swap_most=$s
      fi
      if [ $((most * 1024)) -gt $mem_limit ] || [ $swap_most -gt $limit ]; then
        over=1
        kill -KILL $pid
        break
      fi
    fi
    sleep 0.01
  done
  wait $pid 2>/dev/null
  [ -f swap ] && [ "$(cat swap)" -gt $swap_most ] && swap_most=$(cat swap)
  [ -n "${VERBOSE:-}" ] && echo "$name: memory grew by $most kB, swap file $swap_most bytes, text $size"
  if [ -n "$over" ] || [ $swap_most -gt $limit ]; then
    echo "$name: grew past the text: memory by $most kB, swap file $swap_most bytes, text $size bytes"; fail=1
  elif [ ! -f swap ]; then
    echo "$name: did not end"; tail -c 300 out; fail=1
  fi
}
watch 'gqq' mid.txt 'set tw=20' 'normal! gqq'
watch 'typed past textwidth' mid.txt 'set tw=20' 'normal! Ax'
watch 'repeated insert with a break' mid.txt 'exe "normal! 250000|20000iab\<CR>cd\<Esc>"'
watch 'put of two lines with a count' mid.txt 'let @a = "x1\nx2"' 'exe "normal! 250000|20000\"ap"'
watch 'repeated insert with a break, autoindent' mid.txt 'set ai' 'exe "normal! 250000|w20000iab\<CR>cd\<Esc>"'
watch 'repeated insert of words, textwidth' mid.txt 'set tw=20' 'exe "normal! 250000|w20000iab cd \<Esc>"'

size=$(stat -c %s long.txt)
limit=$((size * 8 + 4 * 1024 * 1024))
words long.txt > long.words
# signal SIG NAME SCRIPT-LINES...: the work on long.txt, signalled once it
# has run a third of a second of processor time; the results stay in
# after.txt, undone.txt and swap (SIGINT) or recovered.txt (SIGTERM).
signal() {
  local sig=$1 name=$2; shift 2
  rm -f answered after.txt undone.txt swap recovered.txt
  printf '%s\n' "call writefile([], 'answered')" 'w! after.txt' 'preserve' 'redir => g:sn' 'silent swapname' 'redir END' \
    "call writefile([getfsize(substitute(g:sn, '\\n', '', 'g'))], 'swap')" 'silent undo' 'w! undone.txt' \
    'qa!' > cmds
  # (after SIGTERM the leak check at the exit would read the whole text
  # the fatal exit keeps)
  asan_more=
  [ "$sig" = TERM ] && asan_more=:detect_leaks=0
  start long.txt "$@"
  local ticks=0 rss=0 from=-1 at=-1 last=0
  while sample; do
    if [ $from -lt 0 ]; then
      [ -f started ] && from=$ticks
    elif [ $at -lt 0 ] && [ $((ticks - from)) -ge $((hz / 3)) ]; then
      kill -"$sig" $pid
      at=$ticks
    fi
    # SIGINT is answered once the commands after the work run
    [ "$sig" = TERM ] || [ -f answered ] || last=$ticks
    [ "$sig" = TERM ] && last=$ticks
    sleep 0.01
  done
  wait $pid
  if [ $at -lt 0 ]; then
    echo "$name: ended before it had run a third of a second"; fail=1; return
  fi
  [ $((last - at)) -le $hz ] || {
    echo "$name SIG$sig: $(((last - at) * 1000 / hz)) ms of processor time after the signal"; fail=1; }
  if [ "$sig" = TERM ]; then
    grep -q 'Caught deadly signal TERM' out || { echo "$name SIGTERM: no fatal exit message"; tail -c 300 out; fail=1; }
    local swap
    swap=$(swap_of long.txt)
    [ -n "$swap" ] || { echo "$name SIGTERM: no swap file kept"; fail=1; return; }
    [ -n "${VERBOSE:-}" ] && echo "$name SIGTERM: swap file $(stat -c %s "$swap") bytes"
    [ "$(stat -c %s "$swap")" -le $limit ] || {
      echo "$name SIGTERM: the swap file has $(stat -c %s "$swap") bytes for a text of $size"; fail=1; }
    printf '%s\n' 'w! recovered.txt' 'qa!' | env -i PATH="$PATH" HOME="$PWD/home" TMPDIR="$PWD/tmp" \
      ASAN_OPTIONS=detect_leaks=0 "$JUB" -N -u NONE -i NONE -e -s -r long.txt > /dev/null 2>&1
    rm -f "$swap"
    check_text "$name SIGTERM" recovered.txt "$@"
  else
    [ -n "${VERBOSE:-}" ] && echo "$name SIGINT: swap file $(cat swap 2>/dev/null) bytes"
    [ -f swap ] && [ "$(cat swap)" -le $limit ] || {
      echo "$name SIGINT: the swap file has $(cat swap 2>/dev/null) bytes for a text of $size"; fail=1; }
    check_text "$name SIGINT" after.txt "$@"
    cmp -s undone.txt long.txt || { echo "$name SIGINT: undo does not give back the file"; fail=1; }
  fi
}
# check_text NAME FILE SCRIPT-LINES...: FILE holds the text whole: the same
# words (a character typed at the end a word after the others), or for the
# repeated insert the two halves of the line around the typed copies.
check_text() {
  local name=$1 file=$2; shift 2
  [ -f "$file" ] || { echo "$name: no text written"; fail=1; return; }
  case "$*" in
  *400R*)
    # the line as long as before, overwritten with "y" from the cursor on
    awk 'NR == FNR { o[FNR] = $0; next }
      { if (FNR == 2) { n = match(substr($0, 2000000), /^y+/) ? RLENGTH : 0
          if (n == 0 || length($0) != length(o[2]) || substr($0, 1, 1999999) != substr(o[2], 1, 1999999) \
              || substr($0, 2000000 + n) != substr(o[2], 2000000 + n)) bad = 1 }
        else if ($0 != o[FNR]) bad = 1 }
      END { exit bad || FNR != 3 }' long.txt "$file" \
      || { echo "$name: the line is not the file's overwritten in place"; fail=1; } ;;
  *iab*)
    # lines 2 to the one before the last: the first half of the line, the
    # typed copies of "ab<CR>cd" (the last one cut short where the signal
    # stopped the typing), the second half
    local total half rest typed
    sed -n '2,$p' "$file" | head -n -1 > typed.txt
    sed -n 2p long.txt | cut -c1-1999999 | tr -d '\n' > half.txt
    sed -n 2p long.txt | cut -c2000000- > rest.txt
    total=$(stat -c %s typed.txt)
    half=$(stat -c %s half.txt)
    rest=$(stat -c %s rest.txt)
    typed=$((total - half - rest))
    if [ "$(sed -n 1p "$file")" != "first line" ] || [ "$(tail -1 "$file")" != "last line" ] || [ $typed -lt 0 ] \
       || ! head -c "$half" typed.txt | cmp -s - half.txt || ! tail -c "$rest" typed.txt | cmp -s - rest.txt \
       || ! tail -c +$((half + 1)) typed.txt | head -c "$typed" \
            | cmp -s - <(awk -v n="$typed" 'BEGIN { s = "ab\ncd"; while (length(s) < n) s = s s; printf "%s", substr(s, 1, n) }'); then
      echo "$name: the line is not whole around the text typed into it"; fail=1
    fi ;;
  *)
    case "$*" in
    *Ax*) { head -n -2 long.words; echo x; tail -n 2 long.words; } > want.words ;;
    *) cp long.words want.words ;;
    esac
    words "$file" | cmp -s - want.words || { echo "$name: the words are not those of the file"; fail=1; }
    [ "$(head -1 "$file")" = "first line" ] && [ "$(tail -1 "$file")" = "last line" ] \
      || { echo "$name: the lines around are not kept"; fail=1; } ;;
  esac
}
signal INT 'gqq' 'set tw=20' 'normal! gqq'
signal TERM 'gqq' 'set tw=20' 'normal! gqq'
signal INT 'typed past textwidth' 'set tw=20' 'normal! Ax'
signal INT 'repeated insert with a break' 'exe "normal! 2000000|1000000iab\<CR>cd\<Esc>"'
signal TERM 'repeated insert with a break' 'exe "normal! 2000000|1000000iab\<CR>cd\<Esc>"'
signal INT 'repeated replace' 'exe "normal! 2000000|400R" . repeat("y", 4000) . "\<Esc>"'
signal TERM 'repeated replace' 'exe "normal! 2000000|400R" . repeat("y", 4000) . "\<Esc>"'
exit $fail
