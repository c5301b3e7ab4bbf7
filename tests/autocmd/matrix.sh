#!/usr/bin/env bash
# Autocommands that wipe, unload or delete buffers or close windows and tab
# pages, run from every event the headless back end can fire, with and
# without "nested": the editor must neither crash, hang nor report a memory
# fault, and must still answer a command after each combination.
#
#   matrix.sh JUB [SHARD/SHARDS] [EVENT...]
#   matrix.sh JUB windows [SHARD/SHARDS]
#
# The events are dealt out to SHARDS shards (1/1 when not given); a shard
# runs its own. A combination is an event, an action and "nested" or not:
# the known layout, the autocommand, every command of the list below that
# fires the event, then the editor must answer. All combinations of a
# shard run in one editor, one after another; only an action that quits the
# editor (q! in its last window) makes the next one start in a new editor.
# A combination that is not answered within JUB_MATRIX_STALL seconds (60)
# is a hang: the editor is killed and the run fails.
#
# "windows" runs the window table instead: the autocommands that close,
# open or switch windows and tab pages (win_autocmds) against every window
# and tab-page command (win_commands), each pair from the known layout, all
# in one editor (the SHARD-th part of the autocommands).
#
# The commands that fire the events include a real swap file (s.txt, left
# by an editor that is gone) opened by :edit and :tabnew (for SwapExists
# also by :buffer, :sbuffer, :sball and :split, and each answer to the
# question is an action of SwapExists) and recovered,
# reloads through :checktime and the focus check, a jump to a file mark of
# a file not loaded, :jubgrep and :ljubgrep, :saveas, :wq, :x, :wnext,
# :ball, :doautoall and the :*do commands. A probe run first finds, with
# one autocommand per event counting, which commands fire which event; a
# combination runs only those that fire its event. The events of start-up
# (also on s.txt with and without -r) and exit run in editors of their own.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../scratch.bash"
jub=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
table=events
if [ "${1:-}" = windows ]; then table=windows; shift; fi
shard=1 shards=1
if [[ ${1:-} =~ ^([0-9]+)/([0-9]+)$ ]]; then
  shard=${BASH_REMATCH[1]} shards=${BASH_REMATCH[2]}
  shift
fi
stall=${JUB_MATRIX_STALL:-60}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/jubmatrix.XXXXXX")
# JUB_MATRIX_KEEP=1 keeps the runs' directories for a look afterwards.
[ -n "${JUB_MATRIX_KEEP:-}" ] && echo "runs in $scratch" || trap 'scratch_remove "$scratch"' EXIT

actions=('bwipe!' 'bdelete!' 'bunload!' 'close' 'only' 'tabclose' 'e! b.txt'
         'enew!' 'new' 'tabnew' 'bnext' 'q!')
# SwapExists has the answers to the question too, as actions of its own.
swap_answers=('let v:swapchoice = "o"' 'let v:swapchoice = "e"' 'let v:swapchoice = "r"'
              'let v:swapchoice = "d"' 'let v:swapchoice = "q"' 'let v:swapchoice = "a"'
              'let v:swapchoice = ""')

# The commands that may fire an event, one a line. " ;; " parts a command
# into steps typed one after another; "@NAME" is a block of headless steps.
triggers=(
  'e c.txt' 'e! a.txt' 'e new.txt' 'split b.txt' 'wincmd w' 'close' 'new' 'only!'
  'tabnew b.txt' 'tabnext' 'tab split' 'tabclose' 'bnext' 'bunload! 3' 'bwipe! c.txt'
  'set hidden | e c.txt | set nohidden' 'setlocal bufhidden=wipe | e b.txt' 'sball'
  'ball' 'windo let g:x = 1' 'bufdo let g:x = 1' 'tabdo let g:x = 1'
  'args a.txt b.txt c.txt | next | argdo let g:x = 1' 'args a.txt b.txt | wnext'
  'w!' 'r c.txt' 'normal! ix' 'saveas! new1.txt' 'file renamed.txt'
  "split d.txt | if winnr('\$') > 1 | wq | endif"
  "split d.txt | if winnr('\$') > 1 | x | endif"
  'vsplit | pedit c.txt | pclose' 'copen | cclose' 'help'
  'doautoall BufEnter' 'doautoall BufWinEnter' 'doautoall User'
  "normal! 'A" 'jubgrep /d/ d.txt' 'ljubgrep /d/ d.txt' 'jubgrep /a/ a.txt b.txt'
  # a real swap file: found on :edit and :tabnew, then recovered
  'set swapfile | e s.txt | set noswapfile ;; bwipe! s.txt'
  'set swapfile | tabnew s.txt | set noswapfile ;; bwipe! s.txt'
  'recover s.txt'
  # a.txt changed on disk: asked about, then reloaded by 'autoread'
  'split a.txt | call writefile(["changed", "x"], "a.txt") | checktime'
  'split a.txt | set autoread ;; silent !touch -t 200001010000 a.txt ;; checktime | set noautoread'
  'w! out.txt' 'wall!' 'w >> out.txt' '1w! part.txt' 'r b.txt' '%!cat' '!true'
  'split a.txt | e! | set ro | normal! x' 'mksession! ses.jub | source ses.jub' 'set ft=text syntax=text'
  'set spell spelllang=xx | set nospell spelllang=en' 'colorscheme mine' 'source src.jub'
  'call NoSuchFunction()' 'set encoding=latin1 | set encoding=utf-8'
  '@keys' '@focus'
)
# More commands that open s.txt and ask about its swap file, run for
# SwapExists only (the other events they fire are fired by those above).
swap_triggers=(
  'set swapfile | badd s.txt | b s.txt | set noswapfile ;; bwipe! s.txt'
  'set swapfile | badd s.txt | sb s.txt | set noswapfile ;; bwipe! s.txt'
  'set swapfile | badd s.txt | sball | set noswapfile ;; bwipe! s.txt'
  'set swapfile | split s.txt | set noswapfile ;; bwipe! s.txt'
)
# Steps of the headless back end: typed commands, the clock, the screen.
block_keys=(
  'keys ixy<Left>z<Insert>w<Esc>jk0l' 'keys <C-W>s<C-W>w<C-W>cgtgT<C-^>' 'keys i'
  'wait 40' 'keys <Esc>' 'wait 40' 'focus off' 'focus on' 'resize 41 11'
  'resize 40 10' 'keys <C-\><C-N>q:<C-C>' 'click 3 3 right' 'keys <Esc>'
)
# The focus check finds a.txt changed and reloads it by 'autoread'.
block_focus=(
  'keys <C-\><C-N>:silent! split a.txt | set autoread<CR>:silent !touch -t 200101010000 a.txt<CR>'
  'focus off' 'focus on' 'keys <C-\><C-N>:set noautoread<CR>'
)
# The window table: autocommands that close, open or switch windows and
# tab pages while a window or tab page is left or entered ...
win_autocmds=(
  'WinLeave close' 'WinLeave only' 'WinLeave tabclose' 'WinLeave nested tabclose'
  'WinLeave nested bwipe!' 'WinLeave nested new' 'WinEnter nested close'
  'WinEnter nested only' 'WinEnter nested tabclose' 'WinEnter nested tabnew'
  'WinEnter nested wincmd w' 'TabLeave close' 'TabLeave tabclose'
  'TabLeave nested tabonly' 'TabEnter nested tabclose' 'TabEnter nested close'
  'TabEnter nested tabnext' 'TabEnter nested only' 'BufLeave close'
  'BufLeave nested tabclose' 'BufEnter nested close' 'BufEnter nested tabclose'
  'BufWinLeave close' 'BufWinEnter nested tabclose' 'BufWinEnter nested only'
  'BufHidden nested bwipe!' 'WinLeave argglobal' 'WinEnter nested arglocal'
  'BufLeave nested argdelete *' 'WinLeave lclose'
  # the list a command holds, given up by the window for another or freed
  # with the window, while a new buffer is made
  'BufAdd argglobal' 'BufNew argglobal' 'BufAdd arglocal' 'BufAdd close' 'BufNew tabclose'
  # windows that close, and splits the other way, while :all and :ball
  # lay windows out
  'BufEnter tabclose' 'TabEnter tabonly' 'BufEnter split' 'BufWinEnter vsplit'
  'BufWinEnter split'
)
# ... against the commands that go to, make, move or close windows and tab
# pages (" ;; " parts steps as in triggers).
win_commands=(
  'wincmd s' 'wincmd v' 'wincmd n' 'wincmd c' 'wincmd q' 'wincmd o' 'wincmd w'
  'wincmd W' 'wincmd j' 'wincmd k' 'wincmd t' 'wincmd b' 'wincmd p' 'wincmd x'
  'wincmd r' 'wincmd R' 'wincmd K' 'wincmd L' 'wincmd T' '2wincmd T' 'wincmd ^'
  'wincmd =' 'wincmd _' 'call setline(1, "c.txt") | wincmd f'
  'call setline(1, "c.txt") | wincmd gf' 'pedit c.txt ;; wincmd P ;; wincmd z'
  'tabnext' 'tabprevious' 'tabfirst' 'tablast' '2tabnext' 'tabmove 0' 'tabonly'
  'tabclose' 'tabclose 2' 'tabnew' 'tab split' 'tabedit c.txt' 'tabfind c.txt'
  'normal! gt' 'normal! gT' 'sbuffer c.txt' 'sbuffer a.txt' 'sball' 'ball'
  'tab sball' 'args a.txt b.txt | all' 'tab all' 'sview c.txt' 'new' 'vnew'
  'close' 'hide' 'quit' 'only' 'pedit c.txt | pclose' 'copen | wincmd p'
  'ljubgrep /a/ a.txt | lopen' 'jubgrep /a/ a.txt | tab copen'
  'help | close' 'windo let g:x = 1' 'tabdo let g:x = 1'
  # the commands that close windows while they walk a list a window owns
  'all' 'sall' '2;+1all' 'vert all' 'tab sall' 'vert ball' 'bufdo let g:x = 1'
  'argdo let g:x = 1' 'windo only' 'tabdo only' 'windo close' 'argdo close'
  'lopen | lnext' 'tabonly | only'
  # the argument list's own commands, and the layouts :all and :ball take
  # over: windows of another row or column, tab pages, a window below on a
  # file not in the list
  'arglocal ;; argedit d.txt' '2argedit d.txt' 'argedit a.txt' 'argadd d.txt ;; last ;; 2previous'
  'e # ;; vert all' 'split d.txt ;; vert all' 'vsplit d.txt ;; all' 'vert sall' 'unhide'
  'vert unhide' 'vert sball' 'tab ball' 'below split d.txt ;; wincmd k ;; all'
  'call settabwinvar(2, 1, "&list", 1)' 'call setwinvar(2, "&list", 1)'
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

is_in() { local x=$1; shift; for y in "$@"; do [ "$x" = "$y" ] && return 0; done; return 1; }

# This shard's events: every SHARDS-th of the ones asked for.
asked=("$@")
[ ${#asked[@]} -gt 0 ] || asked=("${all_events[@]}")
events=()
for ((i = shard - 1; i < ${#asked[@]}; i += shards)); do events+=("${asked[$i]}"); done

# The files every run starts from, and the functions its steps call.
make_files() {
  local dir=$1
  mkdir -p "$dir/home" "$dir/tmp" "$dir/work/colors"
  cp "$scratch/s.keep" "$dir/work/s.txt.swp"
  cp "$scratch/s.keep" "$dir/work/s.keep"
  # the file mark A in d.txt, a file not loaded
  printf "# File marks:\n'A  1  0  %s/d.txt\n" "$dir/work" > "$dir/work/info"
  printf 'let g:sourced = 1\n' > "$dir/work/src.jub"
  printf 'hi clear\nlet g:colors_name = "mine"\n' > "$dir/work/colors/mine.jub"
  cat > "$dir/work/setup.jub" <<'EOF'
set rtp^=. nomore shortmess=aoOstTWI updatetime=10 mousemodel=popup swapsync=
silent! an PopUp.Next :bnext<CR>
let g:answered = []
" A known layout: two tab pages, three windows, four buffers, the files as
" they were. The window on b.txt and the one of the second tab page share
" a local argument list, a location list and local option values that the
" window on a.txt does not have.
function! Reset()
  au!
  set eventignore=
  silent! tabonly!
  silent! only!
  silent! argglobal
  silent! %bwipe!
  silent! %argdelete
  silent! set nohidden noro nospell noautoread noswapfile ft= syntax=
  call writefile(['a', 'ab'], 'a.txt')
  call writefile(['b'], 'b.txt')
  call writefile(['c'], 'c.txt')
  call writefile(['d'], 'd.txt')
  call writefile(['s'], 's.txt')
  silent! e! a.txt
  silent! split b.txt
  silent! arglocal
  silent! argadd a.txt b.txt c.txt
  call setloclist(0, [{'filename': 'a.txt', 'lnum': 2, 'text': 'ab'}])
  silent! setlocal list number foldcolumn=1 scrolloff=1 statusline=%f
  silent! badd c.txt
  silent! tabnew c.txt
  silent! tabprev
  call Swap()
endfunction
" The swap file of s.txt is back when an answer deleted it.
function! Swap()
  if !filereadable('s.txt.swp')
    call writefile(readfile('s.keep', 'b'), 's.txt.swp', 'b')
  endif
endfunction
" Keeps what tab pages an action opens in every event in bounds (a nested
" tabnew from BufEnter opens ten for each), without running autocommands.
function! Trim()
  if tabpagenr('$') > 6
    set eventignore=all
    silent! tabonly!
    set eventignore=
  endif
endfunction
" The editor answers: the combination is written down.
function! Answer(what)
  call add(g:answered, a:what)
  call writefile(g:answered, 'answered')
endfunction
EOF
}

# Runs the editor on the headless steps in $dir/steps; "$@" are extra
# arguments. Standard input comes from $dir/stdin when it exists. When no
# new line reaches $dir/work/answered for $stall seconds the editor is
# killed and the status is "hang".
run_editor() {
  local dir=$1; shift
  local input=/dev/null
  [ -f "$dir/stdin" ] && input="$dir/stdin"
  (cd "$dir/work" && exec env -i PATH="$PATH" HOME="$dir/home" TMPDIR="$dir/tmp" \
    LANG=C LC_ALL=C TZ=UTC SHELL=/bin/sh TERM=dumb USER=tester \
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    JUB_BACKEND=headless JUB_SCRIPT="$dir/steps" JUB_DUMP_DIR="$dir" \
    "$jub" -N -u NONE -i info --cmd 'set go-=r go-=L' "$@" <"$input" >"$dir/stdout" 2>"$dir/stderr") &
  local pid=$! seen=-1 idle=0 lines
  while kill -0 $pid 2>/dev/null; do
    sleep 1
    lines=()
    [ -f "$dir/work/answered" ] && mapfile -t lines < "$dir/work/answered"
    if [ ${#lines[@]} != "$seen" ]; then seen=${#lines[@]} idle=0; continue; fi
    idle=$((idle + 1))
    if [ $idle -ge "$stall" ]; then
      kill -KILL $pid 2>/dev/null
      wait $pid
      return 200
    fi
  done
  wait $pid
}

# Checks a finished run: exit status 0, no sanitizer report, and every
# combination in $dir/expected answered.
check_run() {
  local dir=$1 status=$2 label=$3
  local bad="" done=()
  [ -f "$dir/work/answered" ] && mapfile -t done < "$dir/work/answered"
  case $status in
    0) ;;
    200) bad="no answer within $stall seconds (a hang)" ;;
    *) bad="exit status $status" ;;
  esac
  if grep -q -E 'Sanitizer|runtime error' "$dir/stderr"; then bad="$bad; sanitizer report"; fi
  if [ -f "$dir/expected" ] && ! cmp -s "$dir/expected" "$dir/work/answered"; then
    bad="$bad; not every combination answered"
  fi
  if [ -n "$bad" ]; then
    local todo=()
    [ -f "$dir/expected" ] && mapfile -t todo < "$dir/expected"
    echo "FAIL $label: $bad"
    [ ${#todo[@]} -gt ${#done[@]} ] && echo "  in combination: ${todo[${#done[@]}]}"
    grep -E 'ERROR|SUMMARY|^    #[0-9] |runtime error|script is used up' "$dir/stderr" | head -12 | sed 's/^/  /'
    return 1
  fi
  return 0
}

# The probe and the combinations run without the menus, whose Buffers menu
# is built again for every buffer added (they cost half the time), and on a
# smaller screen; the runs of start-up and exit have them.
light=(--cmd 'set go+=M')

# The steps of a trigger.
trigger_steps() {
  case $1 in
    '@keys') printf '%s\n' "${block_keys[@]}" ;;
    '@focus') printf '%s\n' "${block_focus[@]}" ;;
    *) local rest=$1 part
       while :; do
         part=${rest%% ;; *}
         echo "keys <C-\\><C-N>:silent! $part<CR>"
         [ "$part" = "$rest" ] && break
         rest=${rest#* ;; }
       done ;;
  esac
}

# The probe: one editor counts which events each trigger fires (every
# trigger in turn from the known layout, as a combination runs them).
# Sets fired[EVENT] to the numbers of the triggers that fire it.
declare -A fired
probe() {
  local dir="$scratch/probe" e n
  make_files "$dir"
  {
    echo 'resize 40 10'
    echo 'keys :source setup.jub<CR>:call Reset()<CR>:let g:fired = {}<CR>'
    # the events of the *Cmd kind take the place of reading or writing:
    # they are counted in passes of their own, BufReadCmd alone
    local pass kind
    for pass in other BufReadCmd cmd; do
      echo 'keys <C-\><C-N>:call Reset()<CR>'
      for e in "${events[@]}"; do
        is_in "$e" "${startup_events[@]}" "${exit_events[@]}" && continue
        kind=other
        [ "${e%Cmd}" = "$e" ] || kind=cmd
        [ "$e" = BufReadCmd ] && kind=BufReadCmd
        [ "$kind" = "$pass" ] || continue
        echo "keys :au $e * let g:fired['$e'] = 1<CR>"
      done
      for ((n = 0; n < ${#triggers[@]}; n++)); do
        echo 'keys <C-\><C-N>:call Trim()<CR>'
        trigger_steps "${triggers[$n]}"
        echo "keys <C-\\><C-N>:call Answer(join([$n] + keys(g:fired))) | let g:fired = {}<CR>"
      done
    done
    echo 'keys <C-\><C-N>:qa!<CR>'
  } > "$dir/steps"
  run_editor "$dir" "${light[@]}"
  check_run "$dir" $? "probe" || return 1
  local line words
  while read -r line; do
    words=($line)
    for e in "${words[@]:1}"; do fired[$e]+=" ${words[0]}"; done
  done < "$dir/work/answered"
}

# The steps of one combination: a known layout, the autocommand, every
# trigger that fires the event, then the editor must answer.
combination_steps() {
  local event=$1 combo=$2 n t
  echo 'keys <C-\><C-N>:call Reset()<CR>'
  echo "keys :au $event * $combo<CR>"
  for n in ${fired[$event]:-}; do
    echo 'keys <C-\><C-N>:call Trim() | call Swap()<CR>'
    trigger_steps "${triggers[$n]}"
  done
  if [ "$event" = SwapExists ]; then
    for t in "${swap_triggers[@]}"; do
      echo 'keys <C-\><C-N>:call Trim() | call Swap()<CR>'
      trigger_steps "$t"
    done
  fi
  echo 'keys <C-\><C-N>:au!<CR>'
  echo "keys :call Answer('$event $combo')<CR>"
}

# The chain: every combination of the shard's events in one editor, q!
# last for each event. An action that quits the editor (q! in its last
# window) ends the run; the next run starts after it.
run_chain() {
  local dir="$scratch/chain" combos=() e nested action
  for e in "${events[@]}"; do
    is_in "$e" "${startup_events[@]}" "${exit_events[@]}" && continue
    for nested in '' 'nested '; do
      for action in "${actions[@]}"; do
        [ "$action" = 'q!' ] || combos+=("$e $nested$action")
      done
    done
    [ "$e" = SwapExists ] && for action in "${swap_answers[@]}"; do combos+=("$e $action"); done
    combos+=("$e q!" "$e nested q!")
  done
  chained=${#combos[@]}
  local from=0 status i
  while [ $from -lt ${#combos[@]} ]; do
    rm -rf "$dir"
    make_files "$dir"
    : > "$dir/expected"
    {
      echo 'resize 40 10'
      echo 'keys :source setup.jub<CR>'
      for ((i = from; i < ${#combos[@]}; i++)); do
        combination_steps "${combos[$i]%% *}" "${combos[$i]#* }"
        echo "${combos[$i]}" >> "$dir/expected"
      done
      echo 'keys <C-\><C-N>:qa!<CR>'
    } > "$dir/steps"
    run_editor "$dir" "${light[@]}"
    status=$?
    local done=()
    [ -f "$dir/work/answered" ] && mapfile -t done < "$dir/work/answered"
    local next=$((from + ${#done[@]}))
    if [ $status = 0 ] && [ $next -lt ${#combos[@]} ] && [ "${combos[$next]##* }" = 'q!' ] \
       && ! grep -q -E 'Sanitizer|runtime error' "$dir/stderr"; then
      from=$((next + 1))
      runs=$((runs + 1))
      continue
    fi
    check_run "$dir" $status "combinations from ${combos[$from]}"
    return
  done
}

# A run for an event that fires once, at start-up or at exit: every action
# runs from it, one autocommand each, in turn, in both forms (q!, which
# ends the editor, in a run of its own). With `files` (shell words) the
# editor starts on those instead of a.txt b.txt: the events of opening
# s.txt and of recovering it.
run_once() {
  local event=$1 quit=$2 files=${3:-}
  local dir="$scratch/once"
  rm -rf "$dir"
  make_files "$dir"
  printf 'a\nab\n' > "$dir/work/a.txt"
  printf 'b\n' > "$dir/work/b.txt"
  printf 's\n' > "$dir/work/s.txt"
  local cmds=() action nested
  if [ -n "$quit" ]; then
    cmds=("au $event * $quit")
  else
    for nested in '' 'nested '; do
      for action in "${actions[@]}"; do
        [ "$action" = 'q!' ] || cmds+=("au $event * $nested$action")
      done
    done
  fi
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
  check_run "$dir" $? "$event ${quit:-every other action}${files:+ on $files}"
}

# The window table: every window autocommand of the shard against every
# window and tab-page command, from the known layout, in one editor.
run_window_table() {
  local dir="$scratch/windows" i c n=0 answer
  make_files "$dir"
  : > "$dir/expected"
  {
    echo 'resize 40 10'
    echo 'keys :source setup.jub<CR>'
    for ((i = shard - 1; i < ${#win_autocmds[@]}; i += shards)); do
      for c in "${win_commands[@]}"; do
        echo 'keys <C-\><C-N>:call Reset()<CR>'
        echo "keys :au ${win_autocmds[$i]/ / * }<CR>"
        trigger_steps "$c"
        answer="${win_autocmds[$i]} => $c"
        echo 'keys <C-\><C-N>:au!<CR>'
        echo "keys :call Answer('${answer//\'/\'\'}')<CR>"
        echo "$answer" >> "$dir/expected"
        n=$((n + 1))
      done
    done
    echo 'keys <C-\><C-N>:qa!<CR>'
  } > "$dir/steps"
  run_editor "$dir" "${light[@]}"
  check_run "$dir" $? "window table $shard/$shards" || return 1
  echo "ok window table $shard/$shards: $n autocommand and command pairs"
}

# The swap file of s.txt: an edit with a change kept in its swap file,
# copied aside before that editor ends.
mkdir -p "$scratch/fixture/home" "$scratch/fixture/tmp"
printf 's\n' > "$scratch/fixture/s.txt"
(cd "$scratch/fixture" && env -i PATH="$PATH" HOME="$scratch/fixture/home" TMPDIR="$scratch/fixture/tmp" \
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" timeout 60 "$jub" -N -u NONE -i NONE -e -s s.txt \
  <<<$'normal! ix\npreserve\nsilent !cp s.txt.swp ../s.keep\nqa!' >/dev/null 2>&1)
[ -f "$scratch/s.keep" ] || { echo "FAIL: no swap file for the fixture"; exit 1; }

if [ $table = windows ]; then
  run_window_table
  exit
fi

fail=0 runs=1 chained=0
probe || fail=1
never=()
for e in "${events[@]}"; do
  is_in "$e" "${startup_events[@]}" "${exit_events[@]}" && continue
  [ -n "${fired[$e]:-}" ] || never+=("$e")
done
if [ $fail = 0 ]; then run_chain || fail=1; fi
once=0
for e in "${events[@]}"; do
  if is_in "$e" "${startup_events[@]}" "${exit_events[@]}"; then
    run_once "$e" '' || fail=1
    run_once "$e" 'q!' || fail=1
    run_once "$e" 'nested q!' || fail=1
    once=$((once + 3))
  fi
  for f in "${startup_files[@]}"; do
    [ "${f%%:*}" = "$e" ] || continue
    run_once "$e" '' "${f#*:}" || fail=1
    run_once "$e" 'q!' "${f#*:}" || fail=1
    run_once "$e" 'nested q!' "${f#*:}" || fail=1
    once=$((once + 3))
  done
done
[ ${#never[@]} = 0 ] || echo "never fired here: ${never[*]}"
[ $fail = 0 ] && echo "ok autocommand matrix $shard/$shards: ${#events[@]} events, ${#actions[@]} actions, with and without nested ($chained combinations in $runs chained runs, $once runs of their own)"
exit $fail
