#!/usr/bin/env bash
# Folds while editing: a 100,000-line file of blocks of ten lines (a line
# "block N {", eight indented lines, the middle three indented deeper, and
# "}") on the headless back end gets 30 edits spread over the file, each
# followed by the screen update: after "zv", which opens the folds at the
# cursor, a line opened above ("O"), a line deleted ("dd") and a word
# changed ("cw"), in turn. The same edits run with no
# folds ('foldmethod' manual) and with 'foldmethod' expr, with a 'foldexpr'
# giving the level from the indent and with one testing the text for the
# start and end of a block (">1", "<1", else "="); then with indent and
# marker folds. The editor reads its own processor time (the main thread's
# from /proc/self/schedstat, kept in microseconds; clock ticks from
# /proc/self/stat where that is missing) before the first edit and after the last screen
# update, so starting and loading (where 'foldexpr' is evaluated on every
# line) are not counted. The runs take turns, three rounds; each figure is
# the best of its three. The texts written at the end must all be equal.
# With "instructions" the edits are also counted in instructions (valgrind
# --tool=callgrind: each run, without the clock, less the same run without
# the edits), which a loaded machine does not change.
# A second table types: 300 times "O  x<Esc>" at line 50,000, with no folds
# and with 'foldexpr' "indent(v:lnum)/4", timed the same way.
#
#   bench/foldexpr_bench.sh [JUB] [instructions]   (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
work=$(mktemp -d "${TMPDIR:-/tmp}/jubfdx.XXXXXX")
trap 'rm -rf "$work"' EXIT
awk 'BEGIN { for (i = 1; i <= 100000; i++) {
  k = i % 10
  if (k == 1) printf "block %06d {\n", i
  else if (k == 0) printf "}\n"
  else printf "%s%06d the quick brown fox jumps over the lazy dog\n", (k >= 5 && k <= 7 ? "    " : "  "), i } }' \
  > "$work/big"
cat > "$work/us.jub" <<'EOF'
" the processor time of the editor so far, in microseconds (a Number
" holds nanoseconds for two seconds only)
function! BenchUs()
  if filereadable('/proc/self/schedstat')
    let ns = split(readfile('/proc/self/schedstat')[0])[0]
    return str2nr(strpart(ns, 0, len(ns) - 3))
  endif
  let f = split(readfile('/proc/self/stat')[0])
  return (str2nr(f[13]) + str2nr(f[14])) * 10000
endfunction
EOF
{ printf 'wait 100\nkeys :source us.jub<CR>\nkeys :let g:t0 = BenchUs()<CR>\n'
  for i in $(seq 0 29); do
    l=$((1703 + i * 3300))
    case $((i % 3)) in
      0) printf 'keys %dGzvO  added line<Esc>\n' "$l" ;;
      1) printf 'keys %dGzvdd\n' "$l" ;;
      2) printf 'keys %dGzvwcwsly<Esc>\n' "$l" ;;
    esac
  done
  printf 'keys :let g:t1 = BenchUs()<CR>\n'
  printf 'keys :call writefile([string(g:t1 - g:t0)], "us")<CR>\n'
  printf 'dump screen\nkeys :w! out<CR>:qa!<CR>\n'; } > "$work/script"
# for counting instructions: without reading the clock and writing files
# (which make the count vary by a few million), and without the edits
grep -v 'BenchUs\|writefile\|^keys :source' "$work/script" | sed 's/^keys :w! out<CR>/keys /' > "$work/script1"
grep -v '^keys [0-9]*Gzv' "$work/script1" > "$work/script0"
# typing at one place: the same frame around other edits
sed -n '1,3p' "$work/script" > "$work/type"
for _ in $(seq 300); do printf 'keys 50000GO  x<Esc>\n'; done >> "$work/type"
grep -v '^keys [0-9]*G' "$work/script" | sed -n '4,$p' >> "$work/type"
grep -v 'BenchUs\|writefile\|^keys :source' "$work/type" | sed 's/^keys :w! out<CR>/keys /' > "$work/type1"
mkdir -p "$work/dumps" "$work/home" "$work/tmp"
cd "$work"

# each run: its name, the script it runs (the first of each script is the
# run without folds, which the others are measured against), its label and
# its options
names=(none expr-indent expr-text indent marker type-none type-expr)
scripts=(script script script script script type type)
labels=("no folds" "expr, indent(v:lnum)/&sw" "expr, block start and end" "indent" "marker"
  "no folds" "expr, indent(v:lnum)/4")
opts=("set fdm=manual"
  "set fdm=expr sw=2 fde=indent(v:lnum)/&sw"
  "set fdm=expr fde=getline(v:lnum)=~'{\$'?'>1':getline(v:lnum)=~'^}'?'<1':'='"
  "set fdm=indent sw=2"
  "set fdm=marker fmr={,}"
  "set fdm=manual"
  "set fdm=expr fde=indent(v:lnum)/4")
declare -A best peer
for k in "${!names[@]}"; do
  if [ "$k" = 0 ] || [ "${scripts[$k]}" != "${scripts[$((k - 1))]}" ]; then p=$k; fi
  peer[$k]=$p
done
for _ in 1 2 3; do
  for k in "${!names[@]}"; do
    rm -f us out
    env HOME="$work/home" TMPDIR="$work/tmp" JUB_BACKEND=headless JUB_SCRIPT="$work/${scripts[$k]}" \
      JUB_DUMP_DIR="$work/dumps" "$jub" -u NONE -i NONE -N -n -c "${opts[$k]}" big > /dev/null 2>&1 || true
    t=$(cat us 2>/dev/null || echo)
    [ -n "$t" ] || { echo "${names[$k]}: the run gave no time" >&2; exit 1; }
    if [ ! -e "out.${names[$k]}" ]; then mv out "out.${names[$k]}"; fi
    b=${best[$k]:-}
    if [ -z "$b" ] || [ "$t" -lt "$b" ]; then best[$k]=$t; fi
  done
done
for k in "${!names[@]}"; do
  p=${names[${peer[$k]}]}
  cmp -s "out.$p" "out.${names[$k]}" || { echo "${names[$k]}: the text differs from $p" >&2; exit 1; }
done
# ratio A B: A / B, or "-" when B is 0 (below the clock's resolution)
ratio() { if [ "$2" = 0 ]; then echo -; else printf '%.2f' "$(echo "$1 / $2" | bc -l)"; fi; }
for k in "${!names[@]}"; do
  if [ "${peer[$k]}" = "$k" ]; then
    case ${scripts[$k]} in
      script) printf '%-28s %12s %8s\n' "30 edits, folds" "processor" "ratio" ;;
      *) printf '%-28s %12s %8s\n' "300 times O at 50,000" "processor" "ratio" ;;
    esac
  fi
  printf '%-28s %10.1f ms %8s\n' "${labels[$k]}" "$(echo "${best[$k]} / 1000" | bc -l)" \
    "$(ratio "${best[$k]}" "${best[${peer[$k]}]}")"
done
echo "last screen, first row: $(head -1 "$work/dumps/screen.text" 2>/dev/null || echo none)"
[ "${2:-}" = instructions ] || exit 0
command -v valgrind > /dev/null || { echo "instructions: needs valgrind"; exit 1; }
# instructions SCRIPT OPTIONS: the instructions of one run
instructions() {
  env HOME="$work/home" TMPDIR="$work/tmp" JUB_BACKEND=headless JUB_SCRIPT="$1" JUB_DUMP_DIR="$work/dumps" \
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$jub" -u NONE -i NONE -N -n -c "$2" big 2>&1 \
    | awk '/Collected/ { print $4 }'
}
for k in "${!names[@]}"; do
  if [ "${peer[$k]}" = "$k" ]; then
    case ${scripts[$k]} in
      script) printf '%-28s %12s %8s\n' "30 edits, folds" "instructions" "ratio" ;;
      *) printf '%-28s %12s %8s\n' "300 times O at 50,000" "instructions" "ratio" ;;
    esac
  fi
  n=$(( $(instructions "$work/${scripts[$k]}1" "${opts[$k]}") - $(instructions "$work/script0" "${opts[$k]}") ))
  [ "${peer[$k]}" != "$k" ] || n0=$n
  printf '%-28s %10.1f M %8.2f\n' "${labels[$k]}" "$(echo "$n / 1000000" | bc -l)" "$(echo "$n / $n0" | bc -l)"
done
