#!/usr/bin/env bash
# The view a file is shown in after autocommands that run while it is read
# moved the cursor or scrolled the window: every event that runs then
# (BufReadPost, BufRead, FileType, Syntax, StdinReadPost) against actions
# that move the cursor or the top line, reached by every way a file is read
# into a window (start-up, :e, :sp, :sb, :bn, :tabe, gf, :argdo, :bufdo,
# :e!, the reload of :checktime, "jub -").
#
#   read-view.sh JUB [SHARD/SHARDS]
#
# After each route the screen is dumped, then again after CTRL-L. Checks:
# the two dumps are the same; line('w0') <= line('.') <= line('w$'); the
# top row shows line w0 and the cursor's row shows the cursor line (the
# files' lines read "line N text"); and where the action says so, the
# column, the top line (a kept one) or the cursor row (a centred view,
# when the autocommands left the top line alone).
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../scratch.bash"
jub=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shard=1 shards=1
if [[ ${2:-} =~ ^([0-9]+)/([0-9]+)$ ]]; then
  shard=${BASH_REMATCH[1]} shards=${BASH_REMATCH[2]}
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/jubreadview.XXXXXX")
trap 'scratch_remove "$scratch"' EXIT

# ACTION | WANTED: "col N" the cursor column, "top N" the top line, "top
# -N" the top line N lines above the cursor ('scrolloff' N), "mid" a
# centred cursor line (":normal!" scrolls to the cursor), "far" a cursor
# line left where the window cannot show it: centred where the file is
# edited, on the last row where a buffer command enters it, "bot" the
# cursor line at the bottom, "-" only the general checks.
actions=(
  "normal! 150G|col 1 mid"
  "call cursor(150, 5)|col 5 far"
  "call winrestview({'lnum': 150, 'col': 4, 'topline': 140})|col 5 top 140"
  "normal! 150Gzt|col 1 top 150"
  "normal! 150Gzz|col 1 mid"
  "normal! 150Gzb|col 1 bot"
  "exe \"normal! 150Gzt\\<C-E>\"|top 151"
  "exe \"normal! /^line 200 \\r\"|col 1 mid"
  "exe \"normal! 150G4lmxgg\" | exe \"normal! g\`x\"|col 5 mid"
  "normal! 140Gzf9j150G|-"
  "set so=5 | normal! 150Gzt|col 1 top -5"
)
# EVENT | the actions run from it (indexes from 0, "all") | how the event
# is brought about for the files read. Every action runs from BufReadPost;
# the other events run the ones that take the column and the top line.
events=(
  "BufReadPost|all|"
  "BufRead|1 2|"
  "FileType|1 2|au BufReadPost f* setf viewtest"
  "Syntax|1 2|au BufReadPost f* setl syntax=viewtest"
)
stdin_actions="0 1 2"
# The routes of one editor, started on f0: NAME | keys. Each edits a file
# not read yet; what follows a route puts back one window in one tab page.
routes=(
  "start|"
  "e|:e f1<CR>"
  "sp|:sp f2<CR>"
  "sb|:only<CR>:badd f3<CR>:sb f3<CR>"
  "bn|:only<CR>:badd f4<CR>:b f3<CR>:bn<CR>"
  "tabe|:only<CR>:tabe f5<CR>"
  "gf|:tabonly<CR>:e list<CR>gf"
  "argdo|:argadd f7 f8<CR>:argdo let g:n = 1<CR>"
  "bufdo|:badd f9<CR>:bufdo let g:n = 1<CR>"
  "reedit|:e!<CR>"
  "checktime|:call writefile(readfile('f9') + ['line 301 text'], 'f9')<CR>:checktime<CR>"
)

fail=0
combos=0
run_editor() {   # DIR ARGS...: runs the editor in DIR with DIR/script
  local dir=$1; shift
  (cd "$dir/work" && env -i PATH="$PATH" HOME="$dir/home" TMPDIR="$dir/tmp" \
    LANG=C LC_ALL=C TZ=UTC SHELL=/bin/sh TERM=dumb USER=tester \
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    JUB_BACKEND=headless JUB_SCRIPT="$dir/script" JUB_DUMP_DIR="$dir/dumps" \
    timeout 120 "$jub" --cmd "set go+=M go-=r go-=L" "$@" <"$dir/stdin" >"$dir/stdout" 2>"$dir/stderr")
}
rows() { cat "$1.text" 2>/dev/null; }
# the rows above the command line (whose message CTRL-L clears)
text_rows() { rows "$1" | head -n -1; }
row_text() { rows "$1" | sed -n "$(($2 + 1))p" | sed 's/ *$//'; }
# check DIR LABEL WANTED: the results of the routes in DIR/res
check_results() {
  local dir=$1 label=$2 wanted=$3
  local name w0 cur bot col height wrow wcol
  if [ ! -s "$dir/work/res" ]; then
    echo "FAIL $label: no results (status $4)"; head -20 "$dir/stderr"; fail=1; return
  fi
  while read -r name w0 cur bot col height wrow; do
    combos=$((combos + 1))
    local d="$dir/dumps/$name" why=""
    if ! diff <(text_rows "$d") <(text_rows "$d-l") > /dev/null \
       || [ "$(grep -m1 '^cursor' "$d")" != "$(grep -m1 '^cursor' "$d-l")" ]; then
      why="the screen differs from the one CTRL-L draws"
    elif ! [ "$w0" -le "$cur" ] || ! [ "$cur" -le "$bot" ]; then
      why="w0 $w0, line $cur, w\$ $bot"
    else
      local crow
      crow=$(grep -m1 '^cursor' "$d" | cut -d' ' -f2)
      # (a closed fold shows on one row)
      [[ "$(row_text "$d" "$crow")" = "line $cur text" || "$(row_text "$d" "$crow")" = +-* ]] \
        || why="the cursor's row $crow shows '$(row_text "$d" "$crow")', not line $cur"
      local toptext
      toptext=$(row_text "$d" "$wrow")
      [ -z "$why" ] && [ "$w0" -gt 0 ] && [[ $toptext != "line $w0 text" && $toptext != +-* ]] \
        && why="the top row shows '$toptext', not line $w0"
      # the route's own expectations (not for the reload, which puts back
      # the view it had)
      if [ -z "$why" ] && [ "$name" != checktime ]; then
        set -- $wanted
        while [ $# -gt 0 ]; do
          case $1 in
            col) [ "$col" = "$2" ] || why="column $col, wanted $2"; shift ;;
            top) local want=$2
                 if [ "${2#-}" != "$2" ]; then
                   # 'scrolloff' is at most half the window
                   local so=${2#-}
                   [ "$so" -le $(((height - 1) / 2)) ] || so=$(((height - 1) / 2))
                   want=$((cur - so))
                 fi
                 # a top line the cursor would be below moves down to it
                 [ "$want" -ge $((cur - height + 1)) ] || want=$((cur - height + 1))
                 [ "$w0" = "$want" ] || why="top line $w0, wanted $want"; shift ;;
            mid|far) local row=$(((height - 1) / 2)) where="centred"
                 if [ "$1" = far ] && [[ $name = sb || $name = bn ]]; then row=$((height - 1)) where="at the bottom"; fi
                 [ $((cur - w0)) = $row ] || why="line $cur on row $((cur - w0)) of $height, not $where" ;;
            bot) [ $((cur - w0)) = $((height - 1)) ] || why="line $cur on row $((cur - w0)) of $height, not at the bottom" ;;
          esac
          shift
        done
      fi
    fi
    if [ -n "$why" ]; then
      echo "FAIL $label, $name: $why"; fail=1
      [ -n "${READ_VIEW_VERBOSE:-}" ] && diff <(rows "$d") <(rows "$d-l")
    fi
  done < "$dir/work/res"
}
new_dir() {
  local dir=$1
  rm -rf "$dir"; mkdir -p "$dir/home" "$dir/tmp" "$dir/work" "$dir/dumps"
  : > "$dir/stdin"
  for i in 0 1 2 3 4 5 6 7 8 9; do seq -f 'line %g text' 1 300 > "$dir/work/f$i"; done
  echo f6 > "$dir/work/list"
  # the results: the route, w0, the cursor line, w$, the column, the
  # window's height and its first screen row (the current window is the
  # top one, below the tab line when there is one)
  cat > "$dir/work/rc" <<'EOF'
set nocompatible hidden autoread
let g:res = []
func Rec(name)
  call add(g:res, printf('%s %d %d %d %d %d %d', a:name, line('w0'), line('.'), line('w$'), col('.'), winheight(0), tabpagenr('$') > 1))
endfunc
EOF
}

index=0
for ev in "${events[@]}"; do
  event=${ev%%|*} rest=${ev#*|}
  which=${rest%%|*} how=${rest#*|}
  [ "$which" = all ] && which=$(seq 0 $((${#actions[@]} - 1)))
  for a in $which; do
    act=${actions[$a]}
    index=$((index + 1))
    [ $(((index - 1) % shards + 1)) = "$shard" ] || continue
    action=${act%|*} wanted=${act##*|}
    dir="$scratch/c$index"
    new_dir "$dir"
    pat='f*'
    [ "$event" = FileType ] || [ "$event" = Syntax ] && pat=viewtest
    { [ -n "$how" ] && echo "$how"; echo "au $event $pat $action"; } >> "$dir/work/rc"
    {
      echo "resize 80 24"; echo "wait 100"
      for r in "${routes[@]}"; do
        name=${r%%|*} keys=${r#*|}
        [ -n "$keys" ] && echo "keys $keys"
        echo "dump $name"
        echo "keys <C-L>"
        echo "dump $name-l"
        echo "keys :call Rec('$name')<CR>"
      done
      echo "keys :call writefile(g:res, 'res')<CR>:qa!<CR>"
    } > "$dir/script"
    run_editor "$dir" -u rc f0
    check_results "$dir" "$event: $action" "$wanted" $?
  done
done

# Standard input: "jub -" with StdinReadPost.
for a in $stdin_actions; do
  act=${actions[$a]}
  index=$((index + 1))
  [ $(((index - 1) % shards + 1)) = "$shard" ] || continue
  action=${act%|*} wanted=${act##*|}
  dir="$scratch/c$index"
  new_dir "$dir"
  cp "$dir/work/f0" "$dir/stdin"
  echo "au StdinReadPost * $action" >> "$dir/work/rc"
  printf '%s\n' "resize 80 24" "wait 100" "dump stdin" "keys <C-L>" "dump stdin-l" \
    "keys :call Rec('stdin')<CR>:call writefile(g:res, 'res')<CR>:qa!<CR>" > "$dir/script"
  run_editor "$dir" -u rc -
  check_results "$dir" "StdinReadPost: $action" "$wanted" $?
done

[ $fail = 0 ] && echo "ok: $combos routes"
exit $fail
