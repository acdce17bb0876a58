#!/usr/bin/env bash
# Usage: package_test.sh <build dir> <version> <source dir> [<whole-game test>]
# Builds the Debian package, checks it with lintian (no errors) and
# appstreamcli, and looks at what it holds. As root (as in CI) and where the
# package is not installed already, it also installs it with dpkg -i, plays
# a whole game through /usr/games/pmk with a temporary HOME, whose score
# must land in $HOME/.local/share/pmk/PMK.ini, removes it with dpkg -r and
# checks that nothing of it is left. Elsewhere that part is skipped (status
# 77) with the reason.
set -euo pipefail
build=$1
version=$2
source=$3
whole_game=${4:-}
work=$(mktemp -d)
installed=
cleanup() {
  [ -n "$installed" ] && dpkg -r pmk > /dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/metainfo.sh"

arch=$(dpkg --print-architecture)
deb=$(bash "$source/app/package-deb.sh" "$build" "$version" "$source" | tail -n1)
[ "$deb" = "$build/pmk_${version}_${arch}.deb" ] || fail "package named $deb"
[ -f "$deb" ] || fail "no package at $deb"

# What Debian's own tools say of it.
lintian --tag-display-limit 0 "$deb" > "$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
! grep -q '^E: ' "$work/lintian.log" || fail "lintian reports errors"
grep -q '^Depends: .*libqt6widgets6' <(dpkg-deb -f "$deb") ||
  fail "the dependencies were not found: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -x "$deb" "$work/tree"
for f in usr/games/pmk usr/libexec/pmk/pmk usr/share/applications/pmk.desktop \
  usr/share/man/man6/pmk.6.gz usr/share/doc/pmk/copyright \
  usr/share/locale/en/LC_MESSAGES/pmk.mo \
  usr/share/doc/pmk/changelog.gz; do
  [ -f "$work/tree/$f" ] || fail "not in the package: /$f"
done
for language in $(grep -v '^#' "$source/po/LINGUAS" | tr -s ' \t' '\n\n'); do
  [ -f "$work/tree/usr/share/locale/$language/LC_MESSAGES/pmk.mo" ] ||
    fail "the $language catalog is not in the package"
done
grep -q '^Recommends: .*fonts-wqy-microhei.*fonts-nanum' <(dpkg-deb -f "$deb") ||
  fail "the package recommends no Chinese and Korean fonts: $(dpkg-deb -f "$deb" Recommends)"
for size in 16 24 32 48 64 128 256; do
  [ -f "$work/tree/usr/share/icons/hicolor/${size}x${size}/apps/pmk.png" ] ||
    fail "no $size x $size icon in the package"
done
# The one metainfo file, named after the id it holds, for the desktop entry.
check_metainfo "$work/tree/usr/share/metainfo"
appstreamcli validate --no-net "$metainfo" || fail "the metainfo file does not validate"
# The maintainer is the one who signs the package's changelog.
zcat "$work/tree/usr/share/doc/pmk/changelog.gz" > "$work/changelog"
signed=$(dpkg-parsechangelog -l "$work/changelog" -S Maintainer)
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$signed" ] ||
  fail "Maintainer $(dpkg-deb -f "$deb" Maintainer), the changelog signed by $signed"
grep -q '^Exec=/usr/games/pmk$' "$work/tree/usr/share/applications/pmk.desktop" ||
  fail "the desktop entry does not run /usr/games/pmk"

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: installing the package needs root (CI runs this as root)"
  exit 77
fi
if dpkg -s pmk > /dev/null 2>&1; then
  echo "SKIP: a package pmk is installed on this machine already; it stays"
  exit 77
fi
# What of the package's paths the system has before, to compare after.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|; s|/$||' | grep -v '^$' |
  sort > "$work/paths"
while read -r p; do [ -e "$p" ] && echo "$p"; done < "$work/paths" > "$work/before"
installed=1
dpkg -i "$deb" > "$work/dpkg-i.log" 2>&1 || { cat "$work/dpkg-i.log" >&2; fail "dpkg -i failed"; }
[ -x /usr/games/pmk ] || fail "no /usr/games/pmk after dpkg -i"

export HOME=$work/home
unset XDG_DATA_HOME
mkdir -p "$HOME"
[ "$(/usr/games/pmk --version)" = "pmk $version" ] || fail "pmk --version"
if [ -n "$whole_game" ]; then
  PMK_E2E_LAUNCHER=/usr/games/pmk PMK_E2E_GAME_DIR=$HOME/.local/share/pmk \
    "$whole_game" --gtest_filter='WholeGameTest.*' > "$work/whole_game.log" 2>&1 ||
    { cat "$work/whole_game.log" >&2; fail "the whole game on the package failed"; }
  grep -q '^\[  PASSED  \] 1 test' "$work/whole_game.log" ||
    { cat "$work/whole_game.log" >&2; fail "the whole-game test ran no game"; }
  grep -a -q '^HISCORE1=[0-9/]* [0-9:]*,[0-9]*'$'\r''$' "$HOME/.local/share/pmk/PMK.ini" ||
    fail "no score in \$HOME/.local/share/pmk/PMK.ini"
  grep "game of" "$work/whole_game.log" || true
fi

dpkg -r pmk > "$work/dpkg-r.log" 2>&1 || { cat "$work/dpkg-r.log" >&2; fail "dpkg -r failed"; }
installed=
while read -r p; do [ -e "$p" ] && echo "$p"; done < "$work/paths" > "$work/after"
diff "$work/before" "$work/after" > "$work/left" ||
  { cat "$work/left" >&2; fail "left after dpkg -r (above)"; }
[ -f "$HOME/.local/share/pmk/PMK.ini" ] || [ -z "$whole_game" ] ||
  fail "dpkg -r removed the player's scores"
echo "package test passed"
