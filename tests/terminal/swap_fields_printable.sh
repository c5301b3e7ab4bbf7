#!/usr/bin/env bash
# A swap file planted by someone else (planted.swp: escapes in its user,
# host and file names, a name with an escape of its own) reaches neither the
# screen nor the terminal raw: the E325 message and the "-r" listing show
# every such field in its printable form.
set -u
jub=$1
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/jubplant.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/tmp" "$scratch/dumps"
fail() { echo "FAIL: $*"; exit 1; }

. "$(dirname "$0")/headless.bash"

printf 'hello\n' > "$scratch/in"
cp "$here/planted.swp" "$scratch/in.swp"
# The question closed without an answer leaves the message on the screen.
run_headless e325 $'dialog 0\nwait 100\ndump e325\nkeys <CR>' in
d="$scratch/dumps/e325.text"
[ -f "$d" ] || fail "no dump"
grep -qF 'file name: ^[[31mred^[]0;t^G/in' "$d" || fail "file name: $(grep 'file name' "$d")"
grep -qF 'user name: ^[[2J^[]0;owned^G   host name: host^[|x~[31m' "$d" \
  || fail "user and host: $(grep 'user name' "$d")"

# The listing goes to the terminal before the screen is taken.
cp "$here/planted.swp" "$scratch/$(printf 'x\033[2Jy.swp')"
run_headless list '' -r
out="$scratch/out.list"
grep -qF 'user name: ^[[2J^[]0;owned^G   host name: host^[|x~[31m' "$out" \
  || fail "listing: $(grep 'user name' "$out" | head -1)"
grep -qF 'x^[[2Jy.swp' "$out" || fail "the swap file's own name is not shown printable"
! LC_ALL=C grep -q $'[\033\007\233]' "$out" || fail "raw control bytes in the listing"
echo ok
