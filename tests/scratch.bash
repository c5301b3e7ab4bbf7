# Sourced by the test scripts: removes a scratch directory only once no
# process works in it any more.
#
#   scratch_remove DIR
#
# An editor still running in DIR when DIR goes (started in the background
# by a check, or ending on the hang-up of a tmux server just killed) would
# write its swap file into the next entry of 'directory', a directory every
# test shares (/var/tmp), and a later recovery there would find two swap
# files. So the processes whose working directory lies in DIR are waited
# for (a hang-up preserves and exits within a second; the sanitizers may
# take a few), sent SIGHUP when they do not end by themselves, and killed
# when even that does not end them within 20 seconds.
# The processes working in DIR, zombies left out (they hold nothing; a
# container's first process may never reap them).
scratch_pids() {
  local p
  for p in $(find /proc/[0-9]*/cwd -maxdepth 0 \( -lname "$1" -o -lname "$1/*" \) 2>/dev/null \
             | sed 's|^/proc/\([0-9]*\)/cwd$|\1|'); do
    [ "$(awk '{print $3}' "/proc/$p/stat" 2>/dev/null)" = Z ] || echo "$p"
  done
}

scratch_remove() {
  local dir=$1 pids start=$SECONDS hup=
  [ -n "$dir" ] && [ -d "$dir" ] || return 0
  dir=$(cd "$dir" && pwd -P)
  cd / || return 1
  while pids=$(scratch_pids "$dir"); [ -n "$pids" ]; do
    if [ $((SECONDS - start)) -ge 20 ]; then
      kill -KILL $pids 2>/dev/null; sleep 0.2; break
    elif [ -z "$hup" ] && [ $((SECONDS - start)) -ge 2 ]; then
      kill -HUP $pids 2>/dev/null; hup=1
    fi
    sleep 0.2
  done
  rm -rf "$dir"
}
