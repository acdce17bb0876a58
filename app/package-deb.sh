#!/usr/bin/env bash
# Usage: package-deb.sh <build dir> <version> <source dir>
# Builds pmk_<version>_<arch>.deb in the build folder with the Debian tools:
# the build's own install into a staging folder (prefix /usr, the launcher
# in /usr/games), the executable stripped, the documentation Debian asks
# for, dependencies found by dpkg-shlibdeps, files owned by root.
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2
source=$(cd "$3" && pwd)
arch=$(dpkg --print-architecture)
work=$build/deb
stage=$work/root
rm -rf "$work"
mkdir -p "$stage/DEBIAN"

# The lists of a `cmake --install` of this build, which uninstalling reads,
# stay as they were.
for list in install_manifest.txt install_folders.txt; do
  if [ -e "$build/$list" ]; then cp -p "$build/$list" "$work/$list.kept"; fi
done
DESTDIR=$stage cmake -DCMAKE_INSTALL_PREFIX=/usr -DPMK_LAUNCHER_DIR=games \
  -P "$build/cmake_install.cmake" > "$work/install.log"
for list in install_manifest.txt install_folders.txt; do
  rm -f "$build/$list"
  if [ -e "$work/$list.kept" ]; then mv "$work/$list.kept" "$build/$list"; fi
done
exe=$stage/usr/libexec/pmk/pmk
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$exe"

doc=$stage/usr/share/doc/pmk
mkdir -p "$doc"
cp "$source/app/debian-copyright" "$doc/copyright"
gzip -9nc "$source/app/debian-changelog" > "$doc/changelog.gz"
find "$stage" -type d -exec chmod 0755 {} +
find "$stage/usr" -type f -exec chmod 0644 {} +
chmod 0755 "$exe" "$stage/usr/games/pmk"

# dpkg-shlibdeps reads debian/control of the folder it runs in.
mkdir -p "$work/src/debian"
printf 'Source: pmk\n\nPackage: pmk\nArchitecture: any\n' > "$work/src/debian/control"
depends=$(cd "$work/src" && dpkg-shlibdeps -O -e"$exe" 2>"$work/shlibdeps.log" |
  sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { cat "$work/shlibdeps.log" >&2; echo "no dependencies found" >&2; exit 1; }
# The maintainer is the one who signs the changelog.
maintainer=$(dpkg-parsechangelog -l "$source/app/debian-changelog" -S Maintainer)
size=$(du -sk --exclude=DEBIAN "$stage" | cut -f1)
cat > "$stage/DEBIAN/control" <<CONTROL
Package: pmk
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $size
Depends: $depends
Recommends: fonts-ipafont-gothic, fonts-ipafont-mincho, fonts-dejavu-core, fonts-wqy-microhei | fonts-noto-cjk, fonts-nanum | fonts-noto-cjk
Section: games
Priority: optional
Description: naval battle game along the bottom edge of the screen
 A one-player naval battle game that lives in a thin strip along the
 bottom edge of the screen. Every board cell is a tiny window of its own,
 cut to the outline of its picture, so the two boards look like loose
 pieces lying on the desktop. Place three ships, then trade bombs with the
 computer's hidden fleet, stage after stage; the five best scores are kept
 in each player's data folder. The game's texts are Japanese, and in the
 locale's language where the game has it (English, German, French,
 Spanish, Brazilian Portuguese, Russian, Korean, Simplified and
 Traditional Chinese), English for any other (LANGUAGE, LANG).
CONTROL
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) > "$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"
deb=$build/pmk_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" > /dev/null
echo "$deb"
