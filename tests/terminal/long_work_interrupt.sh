#!/usr/bin/env bash
# Long work always ends: CTRL-C stops a counted insert (typed, appended or
# repeated with "."), a wait of "gs" or ":sleep" with the largest count, a
# loop of ":badd", keys that feed themselves, the format of a line of
# megabytes; a 'path' search through a loop of
# links, ":lockvar!" of a structure that holds itself, ":sball" from a
# nested BufEnter with a second tab page and an exit whose BufWinLeave
# wipes the arguments out end by themselves. After each the editor answers
# a command and the text of the file is whole.
#
# SIGTERM during a counted insert, a long 'path' search, ":sball" and the
# format of a line of megabytes ends the editor with the fatal exit's
# message, and its swap file gives back a line typed just before.
set -u
jub=$1
. "$(dirname "$0")/headless.bash"
terminal_test_begin jublongwork

mkdir -p "$scratch/lp/a"
ln -s .. "$scratch/lp/a/up"
for f in a b c; do printf '%s\n' "$f" > "$scratch/$f.txt"; done

# Starts the editor afresh on f.txt (and a.txt, b.txt) in a shell that
# says how it ended; leaves the editor's process id in $editor.
# A server of its own each time.
start() {
  terminal_new_server
  rm -f "$scratch"/.*.sw? "$scratch"/*.sw? "$scratch/recovered"
  printf 'first\nend here\n' > "$scratch/f.txt"
  tmux -L "$sock" new-session -d -x 80 -y 24 \
    "cd '$scratch' && env HOME='$scratch/home' TMPDIR='$scratch/tmp' TERM=xterm-256color \
     ASAN_OPTIONS=detect_leaks=0 JUB_BACKEND=terminal '$jub' -N -i NONE --cmd 'set go-=r go-=L go+=M' \
     f.txt a.txt b.txt; echo \"EXITED \$?\"; sleep 120"
  wait_for_text '"f.txt"' || fail "the editor did not start"
  local shell
  shell=$(tmux -L "$sock" list-panes -F '#{pane_pid}' | head -1)
  editor=$(pgrep -P "$shell" | head -1)
  [ -n "$editor" ] || fail "no editor process"
}

# Types KEYS... (tmux key names), then CTRL-C, then asks for the last line
# of f.txt: the answer must come and show it whole. A wait reads the keys
# only at its next step, and keys typed with the CTRL-C go with it: the
# question is asked again each second until answered. With $evidence set
# the CTRL-C comes once that file exists (the work has run that far).
interrupt_case() {
  local name=$1; shift
  start
  tmux -L "$sock" send-keys "$@"
  if [ -n "${evidence:-}" ]; then
    for _ in $(seq 300); do [ -f "$scratch/$evidence" ] && break; sleep 0.1; done
    [ -f "$scratch/$evidence" ] || fail "$name: the work was not seen running"
    rm -f "$scratch/$evidence"
  else
    sleep 1
  fi
  tmux -L "$sock" send-keys C-c
  for _ in $(seq 30); do
    tmux -L "$sock" send-keys Escape ":echo 'ok:' . getbufline(bufnr('f.txt'), '\$')[0]" Enter
    for _ in $(seq 10); do
      tmux -L "$sock" capture-pane -p > "$scratch/cap"
      grep -q "^ok:end here" "$scratch/cap" && return 0
      sleep 0.1
    done
  done
  fail "$name: no answer after CTRL-C, or the text is not whole"
}

interrupt_case "counted insert" 99999999ix Escape
interrupt_case "counted append" 99999999Ay Escape
interrupt_case "repeated insert" Ax Escape 99999999.
interrupt_case "link loop" ":echo findfile('nosuch', 'lp/**', -1)" Enter
interrupt_case "lockvar!" ":let l = [] | call add(l, l) | call add(l, l) | lockvar! l" Enter
interrupt_case "nested sball" ":set hidden | au BufEnter * nested sball | tabnew c.txt" Enter
interrupt_case "gs with a huge count" 999999999gs
interrupt_case ":sleep of the largest count" ":2147483647sleep" Enter
# each step of formatting a line of megabytes is slow: the break checks
# still look at least ten times a second
interrupt_case "format of a long line" ":new | call setline(1, repeat('ab cd ', 2000000)) | normal! gqq" Enter
interrupt_case "badd loop" \
  ":try | for i in range(32800) | exe 'badd n' . i . '.txt' | endfor | catch | endtry" Enter
# Keys that feed themselves, a megabyte a round (Grow() writes "running"
# in its tenth round, when each further round copies ten megabytes of
# typeahead): a mapping whose keys begin with its own left-hand side (the
# rest is mapped again), and the expression register run with the largest
# count (queued that many times before any runs).
cat > "$scratch/grow.jub" <<'EOF'
let g:n = 0
function! Grow()
  let g:n += 1
  if g:n == 10
    call writefile(['x'], 'running')
  endif
  return repeat('0', 1000000)
endfunction
nmap <expr> 0 Grow()
EOF
evidence=running interrupt_case "mapping feeding itself" ":so grow.jub" Enter 0
evidence=running interrupt_case "register run with a count" ":so grow.jub" Enter 2147483647@=Grow\(\) Enter

start
tmux -L "$sock" send-keys ":au BufWinLeave * argdo bwipe!" Enter ":qa!" Enter
wait_for_text "^EXITED 0" || fail "the exit that wipes its arguments out did not end"

# SIGTERM: the line typed before the work is in the swap file kept.
term_case() {
  local name=$1; shift
  start
  tmux -L "$sock" send-keys Otyped' 'before Escape j
  wait_for_text "^typed before" || fail "$name: the line was not typed"
  tmux -L "$sock" send-keys "$@"
  sleep 1
  kill -TERM "$editor"
  wait_for_text "^EXITED 1" || fail "$name: SIGTERM did not end the editor"
  grep -q "Jub: Caught deadly signal TERM" "$scratch/cap" || fail "$name: no message of the fatal exit"
  ls -a "$scratch" | grep -qE '^\.?f\.txt\.sw[a-p]$' || fail "$name: the swap file was not kept"
  (cd "$scratch" && printf 'w! recovered\nqa!\n' | env HOME="$scratch/home" ASAN_OPTIONS=detect_leaks=0 \
    timeout 60 "$jub" -N -u NONE -i NONE -e -s -r f.txt > /dev/null 2>&1)
  grep -q "^typed before$" "$scratch/recovered" 2>/dev/null && grep -q "^end here$" "$scratch/recovered" \
    || fail "$name: the swap file does not give the text back"
}

term_case "counted insert" 99999999ix Escape
term_case "path search" ":echo findfile('nosuch', '/usr/**', -1)" Enter
term_case "nested sball" ":set hidden | au BufEnter * nested sball | tabnew c.txt" Enter
term_case "format of a long line" ":new | call setline(1, repeat('ab cd ', 2000000)) | normal! gqq" Enter
echo ok
