#!/usr/bin/env bash
# Usage: install_test.sh <build dir> [<whole-game test executable>]
# With the second argument, a whole game is also played on the installed
# game through its launcher, and its score must land beside the installed
# executable.
set -euo pipefail
build=$1
whole_game=${2:-}
work=$(mktemp -d)
xvfb_pid=
game_pid=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export HOME=$work/home
mkdir -p "$HOME"
prefix=$HOME/.local

# Installing without a prefix must land in the user's home.
grep -q "^CMAKE_INSTALL_PREFIX:PATH=" "$build/CMakeCache.txt" ||
  fail "no install prefix in the cache"
cmake --install "$build" --prefix "$prefix" > "$work/install.log"

game=$prefix/share/pmk/pmk
launcher=$prefix/bin/pmk
desktop=$prefix/share/applications/pmk.desktop
for f in "$game" "$launcher" "$desktop" \
  "$prefix/share/icons/hicolor/32x32/apps/pmk.png" \
  "$prefix/share/icons/hicolor/128x128/apps/pmk.png"; do
  [ -f "$f" ] || fail "missing after install: $f"
done
[ -x "$game" ] || fail "game not executable"
[ -x "$launcher" ] || fail "launcher not executable"

# PNG width and height from the IHDR chunk.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $3*256+$4 "x" $7*256+$8}'; }
[ "$(png_size "$prefix/share/icons/hicolor/32x32/apps/pmk.png")" = 32x32 ] ||
  fail "32 x 32 icon has the wrong size"
[ "$(png_size "$prefix/share/icons/hicolor/128x128/apps/pmk.png")" = 128x128 ] ||
  fail "128 x 128 icon has the wrong size"

desktop-file-validate "$desktop" || fail "desktop entry does not validate"
grep -q "^Exec=$launcher\$" "$desktop" || fail "desktop entry does not run the launcher"
grep -q '^Categories=.*Game;' "$desktop" || fail "desktop entry not in Games"

# The launcher starts the installed game: its start button maps on Xvfb.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(head -n1 "$work/display")
(cd / && exec "$launcher") > "$work/game.log" 2>&1 &
game_pid=$!
mapped=
for _ in $(seq 400); do
  if xwininfo -root -children 2>/dev/null | grep -q '80x21+0+747'; then
    mapped=1
    break
  fi
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.05
done
[ -n "$mapped" ] || { cat "$work/game.log" >&2; fail "the start button did not appear"; }
kill "$game_pid"
wait "$game_pid" || true
game_pid=

# A whole game on the installed game, started through the launcher: the
# score it records lands next to the installed executable.
if [ -n "$whole_game" ]; then
  [ -x "$whole_game" ] || fail "the whole-game test is not built: $whole_game"
  [ ! -e "$prefix/share/pmk/PMK.ini" ] || fail "PMK.ini before any game"
  PMK_E2E_LAUNCHER=$launcher PMK_E2E_GAME_DIR=$prefix/share/pmk \
    "$whole_game" --gtest_filter='WholeGameTest.*' > "$work/whole_game.log" 2>&1 ||
    { cat "$work/whole_game.log" >&2; fail "the whole game on the installed game failed"; }
  grep -q 'running the installed game through' "$work/whole_game.log" ||
    { cat "$work/whole_game.log" >&2; fail "the whole-game test did not run the launcher"; }
  grep -q '^\[  PASSED  \] 1 test' "$work/whole_game.log" ||
    { cat "$work/whole_game.log" >&2; fail "the whole-game test ran no game"; }
  grep -a -q '^HISCORE1=[0-9/]* [0-9:]*,[0-9]*'$'\r''$' "$prefix/share/pmk/PMK.ini" ||
    fail "no score beside the installed executable"
  grep "game of" "$work/whole_game.log" || true
fi

# Scores are kept beside the installed executable; uninstalling keeps them.
printf '[Data]\r\nHISCORE1=2026/12/20 10:00:00,7\r\n' > "$prefix/share/pmk/PMK.ini"
cmake --build "$build" --target uninstall > "$work/uninstall.log"
for f in "$game" "$launcher" "$desktop" \
  "$prefix/share/icons/hicolor/32x32/apps/pmk.png"; do
  [ ! -e "$f" ] || fail "left after uninstall: $f"
done
[ -f "$prefix/share/pmk/PMK.ini" ] || fail "uninstall removed the scores"
echo "install test passed"
