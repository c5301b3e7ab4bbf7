#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks for building and testing Jub.
# Quiet when everything is already there.
set -e
need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v make >/dev/null 2>&1 || need+=(make)
command -v tmux >/dev/null 2>&1 || need+=(tmux)
command -v diff >/dev/null 2>&1 || need+=(diffutils)
command -v jq >/dev/null 2>&1 || need+=(jq)
{ command -v ctags >/dev/null 2>&1 && command -v readtags >/dev/null 2>&1; } || need+=(universal-ctags)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
{ [ -f /usr/lib/x86_64-linux-gnu/libgtest.a ] || [ -f /usr/lib/libgtest.a ] || \
  ls /usr/lib/*/libgtest.a >/dev/null 2>&1; } || need+=(libgtest-dev)
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
if [ ${#need[@]} -gt 0 ]; then
  echo "Installing: ${need[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null
  apt-get install -y -qq "${need[@]}" >/dev/null
fi
# Ghostscript checks the printed documents; the print cases skip that check
# when it cannot be installed.
if ! command -v gs >/dev/null 2>&1; then
  export DEBIAN_FRONTEND=noninteractive
  if ! apt-get install -y -qq ghostscript >/dev/null 2>&1 &&
     ! { apt-get update -qq >/dev/null 2>&1 && apt-get install -y -qq ghostscript >/dev/null 2>&1; }; then
    echo "ghostscript could not be installed: the print cases skip their document checks" >&2
  fi
fi
