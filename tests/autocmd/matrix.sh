#!/usr/bin/env bash
# Autocommands that wipe, unload or delete buffers or close windows and tab
# pages, run from every event the headless back end can fire, with and
# without "nested": the editor must neither crash, hang nor report a memory
# fault, and must still answer a command after each.
#
#   matrix.sh JUB [EVENT...]
#
# One editor run per event tries every action in both forms; for the events
# of start-up and exit every action runs from the event in turn, q! (which
# ends the editor) in a run of its own. A run that fails is reported with
# the last combination it answered after and its standard error.
#
# The commands that fire the events include a real swap file (s.txt, left
# by an editor that is gone) opened by :edit, :tabnew, :recover and at
# start-up with and without -r, a reload by 'autoread' through :checktime
# and the focus check, a jump to a file mark of a file not
# loaded, :jubgrep, :wq, :x, :wnext, :ball, :doautoall and the :*do
# commands. To keep the run short a probe run per event finds the
# commands that fire it; the combinations run only those.
set -u
jub=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
scratch=$(mktemp -d "${TMPDIR:-/tmp}/jubmatrix.XXXXXX")
# JUB_MATRIX_KEEP=1 keeps the runs' directories for a look afterwards.
[ -n "${JUB_MATRIX_KEEP:-}" ] && echo "runs in $scratch" || trap 'rm -rf "$scratch"' EXIT

# ":tabonly", ":bwipe! 1" and ":%bwipe!" are left out: they close and wipe
# through the same code as ":tabclose" and ":bwipe!". ":tabnew" is left
# out too: from a nested BufEnter every trigger makes ten tab pages more,
# which ":ball" and ":doautoall" then walk, beyond a run's time limit.
actions=('bwipe!' 'bdelete!' 'bunload!' 'close' 'only' 'tabclose' 'e! b.txt'
         'enew!' 'new' 'bnext' 'q!')

# Ex commands that fire events: every event runs the common ones, so that
# an action meets the event in every place that fires it, and those that
# fire it in particular.
# (":e! a.txt", ":tab split" and ":tabdo" are left out: they take the paths
# of ":e c.txt", ":tabnew b.txt" and ":windo".)
common_triggers=(
  'e c.txt' 'e new.txt' 'split b.txt' 'wincmd w' 'close' 'new' 'only!'
  'tabnew b.txt' 'tabnext' 'tabclose' 'bnext' 'bunload! 3' 'bwipe! c.txt'
  'set hidden | e c.txt | set nohidden' 'setlocal bufhidden=wipe | e b.txt' 'sball'
  'ball' 'windo let g:x = 1' 'bufdo let g:x = 1' 'w!' 'r c.txt' 'normal! ix'
)
# Events of buffers, windows and the main loop meet every trigger; the others
# only these and their own.
core_triggers=('e c.txt' 'split b.txt' 'close' 'tabnew b.txt' 'tabclose' 'bnext' 'bwipe! c.txt')
# Headless steps that fire the event in particular.
event_key_steps() {
  case $1 in
    FileChangedShell*|BufRead*)
      echo 'keys <C-\><C-N>:silent !touch -t 200001010000 a.txt<CR>'; echo 'focus off'; echo 'focus on' ;;
  esac
}
is_window_event() {
  case $1 in
    Buf*|Win*|Tab*|Cmdwin*|Cursor*|Insert*|Focus*|MenuPopup|JubResized|User) return 0 ;;
  esac
  return 1
}
# A reload of a.txt by 'autoread' after it changed on disk.
reload_a='set autoread | silent !touch -t 200001010000 a.txt
checktime | set noautoread'
# s.txt, whose swap file an editor that is gone left, edited and recovered.
swap_s='set swapfile | e s.txt | set noswapfile
bwipe! s.txt
set swapfile | tabnew s.txt | set noswapfile
bwipe! s.txt
recover s.txt'
# The commands that fire the event in particular (a prefix of its name).
event_triggers() {
  case $1 in
    Buf*|Win*|Tab*) echo "doautoall $1" ;;
  esac
  case $1 in
    BufRead*|BufWinEnter) echo "$reload_a"; echo "$swap_s"; echo 'jubgrep /d/ d.txt' ;;
  esac
  case $1 in
    BufFile*) echo 'file renamed.txt' ;;
    BufNew) echo "normal! 'A"; echo 'ljubgrep /d/ d.txt' ;;
    BufWrite*) echo 'w! out.txt'; echo 'wall!'; echo "split d.txt | if winnr('$') > 1 | wq | endif"
               echo "split d.txt | if winnr('$') > 1 | x | endif"; echo 'args a.txt b.txt | wnext' ;;
    FileAppend*) echo 'w >> out.txt' ;;
    FileWrite*) echo '1w! part.txt' ;;
    FileRead*) echo 'r b.txt' ;;
    Filter*|ShellFilterPost) echo '%!cat' ;;
    ShellCmdPost) echo '!true' ;;
    FileChangedShell*) echo 'call writefile(["changed", "x"], "a.txt") | checktime'; echo "$reload_a" ;;
    FileChangedRO) echo 'set ro | normal! x' ;;
    SessionLoadPost) echo 'mksession! ses.jub | source ses.jub' ;;
    QuickFixCmd*) echo 'jubgrep /a/ a.txt b.txt'; echo 'copen'; echo 'cclose' ;;
    FileType|Syntax) echo 'set ft=text syntax=text'; echo 'help'; echo 'copen' ;;
    SpellFileMissing) echo 'set spell spelllang=xx | set nospell spelllang=en' ;;
    ColorScheme) echo 'colorscheme mine' ;;
    SourcePre) echo 'source src.jub' ;;
    FuncUndefined) echo 'call NoSuchFunction()' ;;
    SwapExists) echo "$swap_s" ;;
    EncodingChanged) echo 'set encoding=utf-8' ;;
    User) echo 'doautoall User' ;;
    Buf*|Win*|Tab*)
      echo 'vsplit | pedit c.txt | pclose'; echo 'copen | cclose'; echo 'help'
      echo 'args a.txt b.txt c.txt | next | argdo let g:x = 1' ;;
  esac
}
# Steps of the headless back end: typed commands, the clock, the screen.
key_steps=(
  'keys ixy<Left>z<Insert>w<Esc>jk0l' 'keys <C-W>s<C-W>w<C-W>cgtgT<C-^>' 'keys i'
  'wait 40' 'keys <Esc>' 'wait 40' 'focus off' 'focus on' 'resize 81 25'
  'resize 80 24' 'keys q:<C-C>' 'click 3 3 right' 'keys <Esc>'
)
startup_events=(JubEnter GUIEnter StdinReadPre StdinReadPost)
# Events of the files opened at start-up: "EVENT:ARGUMENTS".
startup_files=('SwapExists:s.txt' 'SwapExists:-r s.txt' 'BufReadPre:-r s.txt' 'BufReadPost:-r s.txt')
exit_events=(JubLeavePre JubLeave)
all_events=(BufAdd BufNew BufDelete BufWipeout BufEnter BufFilePost BufFilePre
  BufLeave BufNewFile BufReadPost BufReadPre BufReadCmd BufUnload BufHidden
  BufWinEnter BufWinLeave BufWritePost BufWritePre BufWriteCmd CmdwinEnter
  CmdwinLeave ColorScheme FileAppendPost FileAppendPre FileAppendCmd
  FileChangedShell FileChangedShellPost FileChangedRO FileReadPost FileReadPre
  FileReadCmd FileType FileWritePost FileWritePre FileWriteCmd FilterReadPost
  FilterReadPre FilterWritePost FilterWritePre FocusGained FocusLost
  FuncUndefined GUIEnter InsertChange InsertEnter InsertLeave MenuPopup
  QuickFixCmdPost QuickFixCmdPre SessionLoadPost StdinReadPost StdinReadPre
  Syntax User JubEnter JubLeave JubLeavePre JubResized WinEnter WinLeave
  EncodingChanged CursorHold CursorHoldI SwapExists SourcePre SpellFileMissing
  CursorMoved CursorMovedI TabLeave TabEnter ShellCmdPost ShellFilterPost)
events=("$@")
[ ${#events[@]} -gt 0 ] || events=("${all_events[@]}")

is_in() { local x=$1; shift; for y in "$@"; do [ "$x" = "$y" ] && return 0; done; return 1; }

# The files every run starts from, and the functions its steps call.
make_files() {
  local dir=$1
  mkdir -p "$dir/home" "$dir/tmp" "$dir/work/colors"
  printf 'a\nab\n' > "$dir/work/a.txt"
  printf 'b\n' > "$dir/work/b.txt"
  printf 'c\n' > "$dir/work/c.txt"
  printf 'd\n' > "$dir/work/d.txt"
  printf 's\n' > "$dir/work/s.txt"
  cp "$scratch/s.keep" "$dir/work/s.txt.swp"
  # the file mark A in d.txt, a file not loaded
  printf "# File marks:\n'A  1  0  %s/d.txt\n" "$dir/work" > "$dir/work/info"
  printf 'let g:sourced = 1\n' > "$dir/work/src.jub"
  printf 'hi clear\nlet g:colors_name = "mine"\n' > "$dir/work/colors/mine.jub"
  cat > "$dir/work/setup.jub" <<'EOF'
set rtp^=. nomore shortmess=aoOstTWI updatetime=10 mousemodel=popup swapfile
set noswapfile
let g:answered = []
" A known layout: two tab pages, three windows, four buffers.
function! Reset()
  au!
  silent! tabonly!
  silent! only!
  silent! %bwipe!
  silent! set nohidden noro nospell ft= syntax=
  silent! e! a.txt
  silent! split b.txt
  silent! badd c.txt
  silent! tabnew c.txt
  silent! tabprev
endfunction
" The editor answers: the combination is written down.
function! Answer(what)
  call add(g:answered, a:what)
  call writefile(g:answered, 'answered')
endfunction
EOF
}

# Runs the editor on the headless steps in $dir/steps; "$@" are extra
# arguments. Standard input comes from $dir/stdin when it exists.
run_editor() {
  local dir=$1; shift
  local input=/dev/null
  [ -f "$dir/stdin" ] && input="$dir/stdin"
  (cd "$dir/work" && env -i PATH="$PATH" HOME="$dir/home" TMPDIR="$dir/tmp" \
    LANG=C LC_ALL=C TZ=UTC SHELL=/bin/sh TERM=dumb USER=tester \
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    JUB_BACKEND=headless JUB_SCRIPT="$dir/steps" JUB_DUMP_DIR="$dir" \
    timeout 120 "$jub" -N -u NONE -i info --cmd 'set go-=r go-=L' "$@" <"$input" >"$dir/stdout" 2>"$dir/stderr")
}

# Checks a finished run: exit status 0, no sanitizer report, and every
# combination in $dir/expected answered.
check_run() {
  local dir=$1 status=$2 label=$3
  local bad=""
  [ "$status" = 0 ] || bad="exit status $status"
  if grep -q -E 'Sanitizer|runtime error' "$dir/stderr"; then bad="$bad; sanitizer report"; fi
  if [ -f "$dir/expected" ] && ! cmp -s "$dir/expected" "$dir/work/answered"; then
    bad="$bad; not every combination answered"
  fi
  if [ -n "$bad" ]; then
    echo "FAIL $label: $bad"
    echo "  last answered: $(tail -1 "$dir/work/answered" 2>/dev/null)"
    grep -E 'ERROR|SUMMARY|^    #[0-9] |runtime error' "$dir/stderr" | head -12 | sed 's/^/  /'
    return 1
  fi
  return 0
}

# Every Ex command that may fire the event, one a line; "@keys" and
# "@event keys" stand for the blocks of headless steps.
all_triggers() {
  if is_window_event "$1"; then printf '%s\n' "${common_triggers[@]}"
  else printf '%s\n' "${core_triggers[@]}"; fi
  event_triggers "$1"
  is_window_event "$1" && echo '@keys'
  [ -z "$(event_key_steps "$1")" ] || echo '@event keys'
}

# The steps of one trigger of the event.
trigger_steps() {
  case $2 in
    '@keys') printf '%s\n' "${key_steps[@]}" ;;
    '@event keys') event_key_steps "$1" ;;
    *) echo "keys <C-\\><C-N>:silent! $2<CR>" ;;
  esac
}

# The steps of one combination: a known layout, the autocommand, every
# trigger that fired the event in the probe run (all without one), then
# the editor must answer.
combination_steps() {
  local event=$1 nested=$2 action=$3 fired=${4:-}
  echo 'keys <C-\><C-N>:call Reset()<CR>'
  echo "keys :au $event * $nested$action<CR>"
  local t n=0
  while IFS= read -r t; do
    n=$((n + 1))
    [ -z "$fired" ] || grep -qx "$n" "$fired" || continue
    trigger_steps "$event" "$t"
  done < <(all_triggers "$event")
  echo 'keys <C-\><C-N>:au!<CR>'
  echo "keys :call Answer('$event $nested$action')<CR>"
}

# The runs for an event: every action in both forms, each followed by every
# trigger. An action that quits the editor (q! in its last window) ends the
# run; the next run starts after it.
# Pruning: a probe run counts the firings of the event after each trigger
# in the known layout; the combinations run only the triggers that fired
# it (an action meets the event only where it fires).
probe_event() {
  local event=$1 dir="$scratch/$1.probe"
  make_files "$dir"
  {
    echo 'keys :source setup.jub<CR>:call Reset()<CR>'
    echo "keys :let g:fired = 0 | au $event * let g:fired += 1<CR>"
    local t n=0
    while IFS= read -r t; do
      n=$((n + 1))
      trigger_steps "$event" "$t"
      echo "keys <C-\\><C-N>:if g:fired | call Answer($n) | let g:fired = 0 | endif<CR>"
    done < <(all_triggers "$event")
    echo 'keys <C-\><C-N>:qa!<CR>'
  } > "$dir/steps"
  run_editor "$dir"
  check_run "$dir" $? "$event (probe)" || return 1
  # with none fired every trigger runs
  if [ -s "$dir/work/answered" ]; then cp "$dir/work/answered" "$scratch/$event.fired"; fi
}

run_event() {
  local event=$1 dir="$scratch/$1"
  probe_event "$event" || return
  local fired="$scratch/$event.fired"
  [ -f "$fired" ] || fired=""
  local combos=() nested action
  for nested in '' 'nested '; do
    for action in "${actions[@]}"; do combos+=("$nested$action"); done
  done
  local from=0 status
  while [ $from -lt ${#combos[@]} ]; do
    rm -rf "$dir"
    make_files "$dir"
    : > "$dir/expected"
    {
      echo 'keys :source setup.jub<CR>'
      local i
      for ((i = from; i < ${#combos[@]}; i++)); do
        local c=${combos[$i]}
        nested=""; action=$c
        [ "${c#nested }" != "$c" ] && { nested="nested "; action=${c#nested }; }
        combination_steps "$event" "$nested" "$action" "$fired"
        echo "$event $c" >> "$dir/expected"
      done
      echo 'keys <C-\><C-N>:qa!<CR>'
    } > "$dir/steps"
    run_editor "$dir"
    status=$?
    local done_count=0
    [ -f "$dir/work/answered" ] && done_count=$(wc -l < "$dir/work/answered")
    local next=$((from + done_count))
    if [ $status = 0 ] && [ $next -lt ${#combos[@]} ] && [ "${combos[$next]##* }" = 'q!' ] \
       && ! grep -q -E 'Sanitizer|runtime error' "$dir/stderr"; then
      from=$((next + 1))
      continue
    fi
    check_run "$dir" $status "$event (from combination $from)"
    return
  done
}

# A run for an event that fires once, at start-up or at exit: every action
# runs from it, one autocommand each, in turn (q! last, as it ends the
# editor). With `files` (shell words) the editor starts on those instead
# of a.txt b.txt: the events of opening s.txt and of recovering it.
run_once() {
  local event=$1 nested=$2 quit=$3 files=${4:-}
  local dir="$scratch/$event.${nested:+n}$quit${files//[^a-z]/}"
  make_files "$dir"
  local cmds=() action
  for action in "${actions[@]}"; do
    [ "$action" = 'q!' ] && [ -z "$quit" ] && continue
    [ "$action" != 'q!' ] && [ -n "$quit" ] && continue
    cmds+=("au $event * $nested$action")
  done
  if is_in "$event" "${exit_events[@]}"; then
    {
      printf 'keys :source setup.jub<CR>:call Reset()<CR>\n'
      for c in "${cmds[@]}"; do printf 'keys :%s<CR>\n' "$c"; done
      printf 'keys :qa!<CR>\n'
    } > "$dir/steps"
    run_editor "$dir" a.txt b.txt
  else
    printf '%s\n' "${cmds[@]}" > "$dir/work/startup.jub"
    local args=(--cmd 'source startup.jub')
    if [ -n "$files" ]; then eval "args+=($files)"
    elif [ "${event#Stdin}" != "$event" ]; then printf 'x\ny\n' > "$dir/stdin"; args+=(-)
    else args+=(a.txt b.txt); fi
    printf 'keys <C-\\><C-N>:source setup.jub<CR>:call Answer("%s")<CR>:qa!<CR>\n' "$event" > "$dir/steps"
    [ -n "$quit" ] || echo "$event" > "$dir/expected"
    run_editor "$dir" "${args[@]}"
  fi
  check_run "$dir" $? "$event $nested${quit:-every other action}${files:+ on $files}"
}

# The swap file of s.txt: an edit with a change kept in its swap file,
# copied aside before that editor ends.
mkdir -p "$scratch/fixture/home" "$scratch/fixture/tmp"
printf 's\n' > "$scratch/fixture/s.txt"
(cd "$scratch/fixture" && env -i PATH="$PATH" HOME="$scratch/fixture/home" TMPDIR="$scratch/fixture/tmp" \
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" timeout 60 "$jub" -N -u NONE -i NONE -e -s s.txt \
  <<<$'normal! ix\npreserve\nsilent !cp s.txt.swp ../s.keep\nqa!' >/dev/null 2>&1)
[ -f "$scratch/s.keep" ] || { echo "FAIL: no swap file for the fixture"; exit 1; }

fail=0
jobs_file="$scratch/jobs"
: > "$jobs_file"
for event in "${events[@]}"; do
  if is_in "$event" "${startup_events[@]}" "${exit_events[@]}"; then
    for nested in '' 'nested '; do
      printf 'once\x1f%s\x1f%s\x1f\n' "$event" "$nested" >> "$jobs_file"
      printf 'once\x1f%s\x1f%s\x1fq!\n' "$event" "$nested" >> "$jobs_file"
    done
  else
    printf 'event\x1f%s\n' "$event" >> "$jobs_file"
  fi
  # s.txt opened at start-up (its swap file found) and recovered with -r
  for files in "${startup_files[@]}"; do
    [ "${files%%:*}" = "$event" ] || continue
    for nested in '' 'nested '; do
      for quit in '' 'q!'; do
        printf 'once\x1f%s\x1f%s\x1f%s\x1f%s\n' "$event" "$nested" "$quit" "${files#*:}" >> "$jobs_file"
      done
    done
  done
done
export -f run_event run_once run_editor check_run make_files is_in combination_steps event_triggers \
  event_key_steps is_window_event all_triggers probe_event trigger_steps
export jub scratch reload_a swap_s
export_arrays() {
  declare -p actions common_triggers core_triggers key_steps startup_events exit_events
}
export JUB_MATRIX_ARRAYS
JUB_MATRIX_ARRAYS=$(export_arrays)
job() {
  eval "$JUB_MATRIX_ARRAYS"
  IFS=$'\x1f' read -r kind a b c d <<<"$1"
  # each job's report comes whole
  local report
  if [ "$kind" = event ]; then report=$(run_event "$a"); else report=$(run_once "$a" "$b" "$c" "$d"); fi
  local status=$?
  [ -z "$report" ] || printf '%s\n' "$report"
  return $status
}
export -f job
out="$scratch/report"
tr '\n' '\0' < "$jobs_file" | xargs -0 -n1 -P "${JUB_MATRIX_JOBS:-2}" bash -c 'job "$0"' > "$out" 2>&1 || fail=1
cat "$out"
if grep -q '^FAIL' "$out"; then fail=1; fi
[ $fail = 0 ] && echo "ok autocommand matrix: ${#events[@]} events, ${#actions[@]} actions, with and without nested"
exit $fail
