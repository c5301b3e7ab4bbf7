# Sourced by the sweeps run in shards (sweep-run.sh, long-names.sh):
# sweep_result SHARD SHARDS STATUS ends the shard from the files the sweep
# left in the current directory: "failed" says what went wrong, "done"
# that it came to its end; without either the editor stopped on the way
# (a sanitizer's report), at the step "progress" names.
sweep_result() {
  if [ -f failed ]; then cat failed; exit 1; fi
  if [ ! -f done ]; then
    echo "shard $1/$2: exit status $3 at $(cat progress 2>/dev/null)"
    grep -m5 -E "runtime error|ERROR|Assert|#[0-9] " out.txt
    exit 1
  fi
  exit 0
}
