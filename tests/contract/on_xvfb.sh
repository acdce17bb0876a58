#!/usr/bin/env bash
# Runs a contract test program on a private Xvfb: the Qt backend's where a
# promise needs an X server, and with --wine PREFIX the Windows build's under
# Wine, in a copy of that prefix (made by the test wine_prefix).
# Usage: on_xvfb.sh [--wine PREFIX] PROGRAM [ARGS...]
set -euo pipefail

prefix=''
if [ "${1:-}" = --wine ]; then
  prefix=$2
  shift 2
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/pmk-contract.XXXXXX")
xvfb=''
cleanup() {
  if [ -n "$prefix" ]; then
    WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null || true
  fi
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display itself and writes its number; -noreset
# keeps it from resetting, and turning clients away, between clients.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" \
  </dev/null >"$work/xvfb.log" 2>&1 &
xvfb=$!
# A limit generous for a busy machine.
deadline=$((SECONDS + 60))
while [ $SECONDS -lt $deadline ]; do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "Xvfb wrote no display number within 60 s:"
  cat "$work/xvfb.log"
  exit 1
fi
export DISPLAY=":$(cat "$work/display")"

if [ -z "$prefix" ]; then
  # In a sanitizer build: the session bus client and fontconfig, which Qt
  # loads on X, keep their buffers for the life of the process; leaks of
  # the backend still count.
  printf 'leak:libdbus-1.so\nleak:libfontconfig.so\n' >"$work/lsan.supp"
  export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0:suppressions=$work/lsan.supp"
  "$@"
  exit
fi

cp -a "$prefix" "$work/prefix"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine refuses a HOME it does not own (root with another user's HOME).
if [ -z "${HOME:-}" ] || [ ! -O "$HOME" ]; then
  export HOME="$work/prefix/home"
  mkdir -p "$HOME"
fi
cp "$1" "$work/contract.exe"
shift
cd "$work"
wine contract.exe "$@"
