#!/usr/bin/env bash
# ":normal" over a range costs the same per line however far down the
# line is: ":%normal 0" and ":g/^/normal Ax" on files of 10,000, 20,000
# and 40,000 numbered lines, in Ex mode ("-e -s") and on the headless back
# end as its peer (best of three, net of the same run without the
# command), with the time per line and the ratio of the largest to the
# smallest. A cost that grows with the line number shows as a ratio well
# above 1.
#
#   bench/normal_range_bench.sh [JUB]     (default: build/jub, built if missing)
set -eu
. "$(dirname "$0")/bench_common.sh" "${1:-}"
work=$(mktemp -d "${TMPDIR:-/tmp}/jubnormal.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/dumps" "$work/home" "$work/tmp"
cd "$work"
sizes="10000 20000 40000"
for n in $sizes; do seq 1 "$n" > "q$n"; done
printf 'wait 100\nkeys :q!<CR>\n' > headless_script
# run BACKEND FILE [COMMAND]: the editor on FILE, running COMMAND first
run() {
  local backend=$1 file=$2
  shift 2
  local cmd=()
  [ $# -gt 0 ] && cmd=(-c "$1")
  if [ "$backend" = ex ]; then
    env HOME="$work/home" TMPDIR="$work/tmp" "$jub" -N -u NONE -i NONE -e -s "${cmd[@]}" -c 'qa!' "$file" < /dev/null
  else
    env HOME="$work/home" TMPDIR="$work/tmp" JUB_BACKEND=headless JUB_SCRIPT="$work/headless_script" \
      JUB_DUMP_DIR="$work/dumps" "$jub" -N -u NONE -i NONE -n "${cmd[@]}" "$file"
  fi
}
# per_line BACKEND N COMMAND: microseconds per line, net of the bare run
per_line() {
  local t t0
  t=$(best_of_three run "$1" "q$2" "$3")
  t0=$(best_of_three run "$1" "q$2")
  echo "($t - $t0) * 1000000 / $2" | bc -l
}
printf '%-22s %-9s' command "back end"
for n in $sizes; do printf ' %13s' "$n (us/line)"; done
printf ' %8s\n' ratio
for cmd in '%normal 0' 'g/^/normal Ax'; do
  for backend in ex headless; do
    printf '%-22s %-9s' ":$cmd" "$backend"
    first= last=
    for n in $sizes; do
      v=$(per_line "$backend" "$n" "$cmd")
      printf ' %13.2f' "$v"
      first=${first:-$v}
      last=$v
    done
    # a net time near zero makes the ratio meaningless: floor it at 0.01 us
    printf ' %8.2f\n' "$(echo "r = $first; if (r < 0.01) r = 0.01; $last / r" | bc -l)"
  done
done
