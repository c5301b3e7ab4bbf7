#!/usr/bin/env bash
# Shifting costs the same per byte of indent made however large the count:
# "V5j>" on six short lines repeated over 100,000 lines (the normal case,
# ":%>" beside it), and "V5jN>" with counts that give each of the six lines
# an indent of 2, 8 and 32 MB of Tabs ('shiftwidth' and 'tabstop' 8), on
# the headless back end without a swap file, each figure the best of
# three processor times net of the same run without the shift, with the
# megabytes made per second. A cost that grows faster than the indent
# shows as a falling rate. (The largest count, 2147483647, makes six lines
# of 268 MB: the same rate, CTRL-C stopping it between megabytes.)
#
#   bench/shift_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
work=$(mktemp -d "${TMPDIR:-/tmp}/jubshift.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/dumps" "$work/home" "$work/tmp"
cd "$work"
printf 'a\nb\nc\nd\ne\nf\n' > six
seq 1 100000 > many
# (a script of its own: the processor time is taken by /usr/bin/time)
cat > run_jub <<RUN
#!/usr/bin/env bash
# run_jub FILE KEYS
printf 'keys :set sw=8 ts=8<CR>%s:q!<CR>\\n' "\$2" > "$work/script"
exec env HOME="$work/home" TMPDIR="$work/tmp" JUB_BACKEND=headless JUB_SCRIPT="$work/script" \\
  JUB_DUMP_DIR="$work/dumps" "$jub" -u NONE -i NONE -N -n "\$1"
RUN
chmod +x run_jub
net() {   # FILE KEYS: seconds net of the run without keys
  local t t0
  t=$(best_cpu_of_three ./run_jub "$1" "$2")
  t0=$(best_cpu_of_three ./run_jub "$1" '')
  echo "$t - $t0" | bc -l
}
t=$(net many ':%><CR>')
printf '%-28s %8.3f s  %8.2f us/line\n' ':%> on 100,000 lines' "$t" "$(echo "$t * 10" | bc -l)"
t=$(net six 'V5j><Esc>')
printf '%-28s %8.3f s\n' 'V5j> on six lines' "$t"
for mb in 2 8 32; do
  count=$((mb * 1048576))
  t=$(net six "V5j${count}><Esc>")
  printf '%-28s %8.3f s  %8.1f MB/s\n' "V5j${count}>" "$t" "$(echo "6 * $mb / ($t + 0.0001)" | bc -l)"
done
