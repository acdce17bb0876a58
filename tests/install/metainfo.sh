# Sourced by the install and package tests. check_metainfo DIR: DIR holds
# exactly one AppStream metainfo file, named after the id it holds, and it
# launches pmk.desktop; sets `metainfo` to its path. Needs `fail`.
check_metainfo() {
  metainfo=$(find "$1" -name '*.metainfo.xml' 2>/dev/null)
  [ "$(printf '%s' "$metainfo" | grep -c .)" = 1 ] ||
    fail "not one metainfo file under $1: $metainfo"
  local id
  id=$(sed -n 's|^ *<id>\(.*\)</id>$|\1|p' "$metainfo")
  [ "$(basename "$metainfo")" = "$id.metainfo.xml" ] ||
    fail "the metainfo file $(basename "$metainfo") holds the id $id"
  grep -q '<launchable type="desktop-id">pmk.desktop</launchable>' "$metainfo" ||
    fail "the metainfo file does not launch pmk.desktop"
}
