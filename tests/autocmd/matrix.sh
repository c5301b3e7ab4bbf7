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
set -u
jub=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
scratch=$(mktemp -d "${TMPDIR:-/tmp}/jubmatrix.XXXXXX")
# JUB_MATRIX_KEEP=1 keeps the runs' directories for a look afterwards.
[ -n "${JUB_MATRIX_KEEP:-}" ] && echo "runs in $scratch" || trap 'rm -rf "$scratch"' EXIT

actions=('bwipe!' 'bdelete!' 'bunload!' 'close' 'only' 'tabclose' 'tabonly'
         'e! b.txt' 'enew!' 'new' 'bwipe! 1' '%bwipe!' 'bnext' 'q!')

# Ex commands that fire events: every event runs the common ones, so that
# an action meets the event in every place that fires it, and those that
# fire it in particular.
common_triggers=(
  'e c.txt' 'e! a.txt' 'e new.txt' 'split b.txt' 'wincmd w' 'close' 'new' 'only!'
  'tabnew b.txt' 'tabnext' 'tab split' 'tabclose' 'bnext' 'bunload! 3' 'bwipe! c.txt'
  'set hidden | e c.txt | set nohidden' 'setlocal bufhidden=wipe | e b.txt' 'sball'
  'windo let g:x = 1' 'bufdo let g:x = 1' 'tabdo let g:x = 1' 'w!' 'r c.txt' 'normal! ix'
)
# Events of buffers, windows and the main loop meet every trigger; the others
# only these and their own.
core_triggers=('e c.txt' 'split b.txt' 'close' 'tabnew b.txt' 'tabclose' 'bnext' 'bwipe! c.txt')
is_window_event() {
  case $1 in
    Buf*|Win*|Tab*|Cmdwin*|Cursor*|Insert*|Focus*|MenuPopup|JubResized|User) return 0 ;;
  esac
  return 1
}
# The commands that fire the event in particular (a prefix of its name).
event_triggers() {
  case $1 in
    BufFile*) echo 'file renamed.txt' ;;
    BufWrite*) echo 'w! out.txt'; echo 'wall!' ;;
    FileAppend*) echo 'w >> out.txt' ;;
    FileWrite*) echo '1w! part.txt' ;;
    FileRead*) echo 'r b.txt' ;;
    Filter*|ShellFilterPost) echo '%!cat' ;;
    ShellCmdPost) echo '!true' ;;
    FileChangedShell*) echo 'call writefile(["changed", "x"], "a.txt") | checktime' ;;
    FileChangedRO) echo 'set ro | normal! x' ;;
    SessionLoadPost) echo 'mksession! ses.jub | source ses.jub' ;;
    QuickFixCmd*) echo 'jubgrep /a/ a.txt b.txt'; echo 'copen'; echo 'cclose' ;;
    FileType|Syntax) echo 'set ft=text syntax=text'; echo 'help'; echo 'copen' ;;
    SpellFileMissing) echo 'set spell spelllang=xx | set nospell spelllang=en' ;;
    ColorScheme) echo 'colorscheme mine' ;;
    SourcePre) echo 'source src.jub' ;;
    FuncUndefined) echo 'call NoSuchFunction()' ;;
    SwapExists) echo 'set swapfile | e! d.txt'; echo 'silent !cp .d.txt.swp .e.txt.swp'
                echo 'e e.txt'; echo 'set noswapfile' ;;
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
    timeout 120 "$jub" -N -u NONE --cmd 'set go-=r go-=L' "$@" <"$input" >"$dir/stdout" 2>"$dir/stderr")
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

# The steps of one combination: a known layout, the autocommand, every
# trigger, then the editor must answer.
combination_steps() {
  local event=$1 nested=$2 action=$3
  echo 'keys <C-\><C-N>:call Reset()<CR>'
  echo "keys :au $event * $nested$action<CR>"
  local t
  while IFS= read -r t; do
    echo "keys <C-\\><C-N>:silent! $t<CR>"
  done < <(if is_window_event "$event"; then printf '%s\n' "${common_triggers[@]}"
           else printf '%s\n' "${core_triggers[@]}"; fi; event_triggers "$event")
  is_window_event "$event" && printf '%s\n' "${key_steps[@]}"
  echo 'keys <C-\><C-N>:au!<CR>'
  echo "keys :call Answer('$event $nested$action')<CR>"
}

# The runs for an event: every action in both forms, each followed by every
# trigger. An action that quits the editor (q! in its last window) ends the
# run; the next run starts after it.
run_event() {
  local event=$1 dir="$scratch/$1"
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
        combination_steps "$event" "$nested" "$action"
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
# editor).
run_once() {
  local event=$1 nested=$2 quit=$3
  local dir="$scratch/$event.${nested:+n}$quit"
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
    if [ "${event#Stdin}" != "$event" ]; then printf 'x\ny\n' > "$dir/stdin"; args+=(-); else args+=(a.txt b.txt); fi
    printf 'keys <C-\\><C-N>:source setup.jub<CR>:call Answer("%s")<CR>:qa!<CR>\n' "$event" > "$dir/steps"
    [ -n "$quit" ] || echo "$event" > "$dir/expected"
    run_editor "$dir" "${args[@]}"
  fi
  check_run "$dir" $? "$event $nested${quit:-every other action}"
}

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
done
export -f run_event run_once run_editor check_run make_files is_in combination_steps event_triggers is_window_event
export jub scratch
export_arrays() {
  declare -p actions common_triggers core_triggers key_steps startup_events exit_events
}
export JUB_MATRIX_ARRAYS
JUB_MATRIX_ARRAYS=$(export_arrays)
job() {
  eval "$JUB_MATRIX_ARRAYS"
  IFS=$'\x1f' read -r kind a b c <<<"$1"
  # each job's report comes whole
  local report
  if [ "$kind" = event ]; then report=$(run_event "$a"); else report=$(run_once "$a" "$b" "$c"); fi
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
