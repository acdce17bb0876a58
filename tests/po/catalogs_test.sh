#!/usr/bin/env bash
# Usage: catalogs_test.sh SOURCE_DIR XGETTEXT SOURCES... -- XGETTEXT_ARGS...
# Fails when po/pmk.pot is not what xgettext makes of the sources (run
# `cmake --build build --target pot`, then `--target update-po`), or when a
# catalog of po/LINGUAS leaves a text untranslated or fuzzy, lacks one of
# the template's texts or has a format that does not match its source.
set -euo pipefail
source_dir=$1 xgettext=$2
shift 2
sources=()
while [ "$1" != -- ]; do sources+=("$1"); shift; done
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

cd "$source_dir"
"$xgettext" "$@" --output="$work/pmk.pot" "${sources[@]}" 2>/dev/null
sed -i -e '/^"POT-Creation-Date:/d' "$work/pmk.pot"
if ! diff -u po/pmk.pot "$work/pmk.pot"; then
  echo "po/pmk.pot is out of date: cmake --build build --target pot" >&2
  status=1
fi

languages=$(grep -v '^#' po/LINGUAS | tr -s ' \t' '\n\n' | sed '/^$/d')
[ -n "$languages" ] || { echo "po/LINGUAS names no language" >&2; exit 1; }
for language in $languages; do
  po=po/$language.po
  stats=$(LC_ALL=C msgfmt --check --statistics -o /dev/null "$po" 2>&1) || {
    echo "$po: $stats" >&2
    status=1
    continue
  }
  echo "$po: $stats"
  if ! grep -Eq '^[0-9]+ translated messages?\.$' <<<"$stats"; then
    echo "$po: not every text is translated, or some are fuzzy" >&2
    status=1
  fi
  if ! LC_ALL=C msgcmp "$po" po/pmk.pot 2>"$work/msgcmp"; then
    cat "$work/msgcmp" >&2
    echo "$po lacks texts of po/pmk.pot: cmake --build build --target update-po" >&2
    status=1
  fi
done
exit $status
