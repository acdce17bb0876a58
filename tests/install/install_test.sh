#!/usr/bin/env bash
# Usage: install_test.sh <build dir> [<whole-game test executable>]
# With the second argument, a whole game is also played on the installed
# game through its launcher, and its score must land in the player's data
# folder, $XDG_DATA_HOME/pmk (by default ~/.local/share/pmk).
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
source "$(dirname "$0")/metainfo.sh"

export HOME=$work/home
unset XDG_DATA_HOME
mkdir -p "$HOME"
prefix=$work/prefix
scores=$HOME/.local/share/pmk

# The default prefix is CMake's own, whoever configured the build.
if grep -B1 '^CMAKE_INSTALL_PREFIX:PATH=' "$build/CMakeCache.txt" |
  grep -q '^//Install path prefix, prepended onto install directories.$'; then
  grep -q '^CMAKE_INSTALL_PREFIX:PATH=/usr/local$' "$build/CMakeCache.txt" ||
    fail "the default install prefix is not /usr/local"
fi
cmake --install "$build" --prefix "$prefix" > "$work/install.log"

game=$prefix/libexec/pmk/pmk
launcher=$prefix/bin/pmk
desktop=$prefix/share/applications/pmk.desktop
# The one metainfo file, named after the id it holds.
check_metainfo "$prefix/share/metainfo"
man=$prefix/share/man/man6/pmk.6.gz
catalog=$prefix/share/locale/en/LC_MESSAGES/pmk.mo
for f in "$game" "$launcher" "$desktop" "$metainfo" "$man" "$catalog"; do
  [ -f "$f" ] || fail "missing after install: $f"
done
# Every catalog of po/LINGUAS.
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
languages=$(grep -v '^#' "$source_dir/po/LINGUAS" | tr -s ' \t' '\n\n' | sed '/^$/d')
[ -n "$languages" ] || fail "no language in $source_dir/po/LINGUAS"
for language in $languages; do
  [ -f "$prefix/share/locale/$language/LC_MESSAGES/pmk.mo" ] ||
    fail "the $language catalog is not installed"
done
[ -x "$game" ] || fail "game not executable"
[ -x "$launcher" ] || fail "launcher not executable"
[ ! -e "$prefix/share/pmk" ] || fail "something installed under share/pmk"

# PNG width and height from the IHDR chunk.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $3*256+$4 "x" $7*256+$8}'; }
for size in 16 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/pmk.png
  [ -f "$icon" ] || fail "missing after install: $icon"
  [ "$(png_size "$icon")" = "${size}x${size}" ] ||
    fail "$size x $size icon has the wrong size"
done

desktop-file-validate "$desktop" || fail "desktop entry does not validate"
grep -q "^Exec=$launcher\$" "$desktop" || fail "desktop entry does not run the launcher"
grep -q '^Categories=.*Game;' "$desktop" || fail "desktop entry not in Games"
appstreamcli validate --no-net "$metainfo" > "$work/metainfo.log" 2>&1 ||
  { cat "$work/metainfo.log" >&2; fail "the metainfo file does not validate"; }
MANWIDTH=80 man -l "$man" 2>&1 | grep -q 'XDG_DATA_HOME' ||
  fail "the man page does not read"

# The options answer through the launcher, and make no score folder.
[ "$("$launcher" --version)" = "pmk $(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")" ] ||
  fail "pmk --version does not give the version"
[ ! -e "$scores" ] || fail "pmk --version made the score folder"

# The launcher starts the installed game: its start button maps on Xvfb.
# -noreset: without it the server resets when its last client leaves (the
# readiness check below), and a game that connects during the reset is
# turned away ("could not connect to display").
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" &
xvfb_pid=$!
# Xvfb writes its display number and a newline once it takes clients; the
# game starts once a client of the server's own gets an answer.
# Each wait is for what it names, with a limit generous for a busy machine.
deadline=$((SECONDS + 60))
while [ $SECONDS -lt $deadline ]; do grep -q '^[0-9][0-9]*$' "$work/display" && break; sleep 0.05; done
grep -q '^[0-9][0-9]*$' "$work/display" || fail "Xvfb wrote no display number within 60 s"
export DISPLAY=:$(head -n1 "$work/display")
deadline=$((SECONDS + 60))
while [ $SECONDS -lt $deadline ]; do xwininfo -root > /dev/null 2>&1 && break; sleep 0.05; done
xwininfo -root > /dev/null 2>&1 || fail "Xvfb on $DISPLAY took no clients within 60 s"
(cd / && exec "$launcher") > "$work/game.log" 2>&1 &
game_pid=$!
mapped=
deadline=$((SECONDS + 60))
while [ $SECONDS -lt $deadline ]; do
  if xwininfo -root -children 2>/dev/null | grep -q '80x21+0+747'; then
    mapped=1
    break
  fi
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.05
done
[ -n "$mapped" ] || { cat "$work/game.log" >&2; fail "the start button (80x21+0+747) did not appear within 60 s"; }
kill "$game_pid"
wait "$game_pid" || true
game_pid=

# A whole game on the installed game, started through the launcher: the
# score it records lands in the player's own data folder.
if [ -n "$whole_game" ]; then
  [ -x "$whole_game" ] || fail "the whole-game test is not built: $whole_game"
  PMK_E2E_LAUNCHER=$launcher PMK_E2E_GAME_DIR=$scores \
    "$whole_game" --gtest_filter='WholeGameTest.*' > "$work/whole_game.log" 2>&1 ||
    { cat "$work/whole_game.log" >&2; fail "the whole game on the installed game failed"; }
  grep -q 'running the installed game through' "$work/whole_game.log" ||
    { cat "$work/whole_game.log" >&2; fail "the whole-game test did not run the launcher"; }
  grep -q '^\[  PASSED  \] 1 test' "$work/whole_game.log" ||
    { cat "$work/whole_game.log" >&2; fail "the whole-game test ran no game"; }
  grep -a -q '^HISCORE1=[0-9/]* [0-9:]*,[0-9]*'$'\r''$' "$scores/PMK.ini" ||
    fail "no score in $scores/PMK.ini"
  [ ! -e "$prefix/libexec/pmk/PMK.ini" ] || fail "a score beside the installed executable"
  grep "game of" "$work/whole_game.log" || true
fi

# The launcher's choice of the score folder, read from the environment it
# hands the game: XDG_DATA_HOME when it is an absolute path, made when
# missing; otherwise ~/.local/share.
sed 's|^exec .*|exec env|' "$launcher" > "$work/env-launcher"
XDG_DATA_HOME=$work/data sh "$work/env-launcher" | grep -qx "PMK_SCORE_DIR=$work/data/pmk" ||
  fail "the launcher does not name \$XDG_DATA_HOME/pmk"
[ -d "$work/data/pmk" ] || fail "the launcher did not make \$XDG_DATA_HOME/pmk"
XDG_DATA_HOME=relative sh "$work/env-launcher" | grep -qx "PMK_SCORE_DIR=$scores" ||
  fail "the launcher took a relative XDG_DATA_HOME"

# Uninstalling removes every file and folder the install made, and keeps
# the scores.
mkdir -p "$scores"
printf '[Data]\r\nHISCORE1=2026/12/20 10:00:00,7\r\n' > "$scores/PMK.ini"
cmake --build "$build" --target uninstall > "$work/uninstall.log"
[ ! -e "$prefix" ] || { find "$prefix" >&2; fail "left after uninstall (above)"; }
[ -f "$scores/PMK.ini" ] || fail "uninstall removed the scores"
echo "install test passed"
