#!/usr/bin/env bash
# Usage: resources_test.sh <objdump> <objcopy> <pmk.exe> <version> <LINGUAS>
# pmk.exe's resources read back: the icon (RT_ICON images at 16, 32, 48
# and 256, one RT_GROUP_ICON), the version information (RT_VERSION with
# the product name, version and description), the manifest and the
# catalogs of the game's texts (RT_RCDATA "PMK_<language>", .mo files).
set -euo pipefail
export LC_ALL=C
objdump=$1
objcopy=$2
exe=$3
version=$4
linguas=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The types of the resource directory's first level, and how many names
# each holds.
"$objdump" -p "$exe" > "$work/headers"
types=$(sed -n '/The .rsrc Resource Directory section/,$p' "$work/headers" |
  sed -n 's/^[0-9a-f]*   Entry: ID: 0x\([0-9a-f]*\),.*/\1/p' |
  while read -r id; do echo $((16#$id)); done | sort -n | tr '\n' ' ')
[ "$types" = "3 10 14 16 24 " ] ||
  fail "resource types $types, not RT_ICON, RT_RCDATA, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST"

"$objcopy" -O binary --only-section=.rsrc "$exe" "$work/rsrc"
# Every PNG image's width and height (its IHDR, 16 bytes after the mark).
sizes=$(grep -obUa "$(printf '\211PNG')" "$work/rsrc" | cut -d: -f1 |
  while read -r at; do
    od -An -tu1 -j$((at + 16)) -N8 "$work/rsrc" |
      awk '{print ($3*256+$4) "x" ($7*256+$8)}'
  done | sort -n | tr '\n' ' ')
[ "$sizes" = "16x16 32x32 48x48 256x256 " ] || fail "icon images: $sizes"

# The version strings are UTF-16; without their zero bytes they read as
# ASCII.
tr -d '\0' < "$work/rsrc" > "$work/text"
grep -aq "ProductNamepmk" "$work/text" || fail "no product name"
grep -aq "ProductVersion$version" "$work/text" || fail "no product version $version"
grep -aq "FileVersion$version" "$work/text" || fail "no file version $version"
grep -aq "FileDescriptionpmk - " "$work/text" || fail "no description"
grep -aq "CompanyNamepmk developers" "$work/text" || fail "no company name"
grep -aq "LegalCopyrightCopyright (C) 2026 the pmk developers" "$work/text" ||
  fail "no copyright"
# The manifest, in the clear: per-monitor DPI awareness first, Windows 7 to
# 11 (their supportedOS ids), long paths.
grep -aq "<dpiAwareness[^>]*>PerMonitorV2, system<" "$work/rsrc" ||
  fail "the manifest does not ask for per-monitor awareness (V2)"
for id in 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a 1f676c76-80e1-4239-95bb-83d0f6d0da78 \
  4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 35138b9a-5d96-4fbd-8e2d-a2440225f93a; do
  grep -aq "supportedOS Id=\"{$id}\"" "$work/rsrc" || fail "no supportedOS $id"
done
grep -aq "<longPathAware[^>]*>true<" "$work/rsrc" || fail "not longPathAware"
# The English catalog: its name, a .mo file's mark (0x950412de, little
# endian) and an English text.
grep -aq "PMK_EN" "$work/text" || fail "no catalog named PMK_EN"
grep -aq "$(printf '\336\022\004\225')" "$work/rsrc" || fail "no .mo catalog"
grep -aq "End game" "$work/rsrc" || fail "no English text in the catalogs"
# Every catalog of po/LINGUAS, by its name (resource names are upper case).
for language in $(grep -v '^#' "$linguas" | tr -s ' \t' '\n\n'); do
  name=PMK_$(tr '[:lower:]' '[:upper:]' <<<"$language")
  grep -aq "$name" "$work/text" || fail "no catalog named $name"
done
grep -aq "结束游戏" "$work/rsrc" || fail "no Chinese text in the catalogs"
echo "resources of $exe: icon $sizes; version $version"
