#!/usr/bin/env bash
# Usage: catalogs_test.sh SOURCE_DIR XGETTEXT SOURCES... -- XGETTEXT_ARGS...
# Fails when po/pmk.pot is not what xgettext makes of the sources (run
# `cmake --build build --target pot`, then `--target update-po`), or when a
# catalog of po/LINGUAS leaves a text untranslated or fuzzy, lacks one of
# the template's texts, has a format that does not match its source, or
# has no Plural-Forms header, or one other than gettext's own rule for its
# language.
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

# The plural rules of gettext's documentation, for the languages it lists.
declare -A plural_rules=(
  [one]="nplurals=1; plural=0;"
  [two]="nplurals=2; plural=(n != 1);"
  [french]="nplurals=2; plural=(n > 1);"
  [slavic]="nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);"
)
declare -A plural_of=(
  [ja]=one [ko]=one [zh_CN]=one [zh_TW]=one [vi]=one [th]=one [id]=one
  [en]=two [de]=two [es]=two [it]=two [nl]=two [sv]=two [da]=two [nb]=two
  [fi]=two [el]=two [hu]=two [pt]=two [bg]=two [tr]=two
  [fr]=french [pt_BR]=french
  [ru]=slavic [uk]=slavic [be]=slavic [sr]=slavic [hr]=slavic [bs]=slavic
)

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
  forms=$(sed -n 's/^"Plural-Forms: \(.*\)\\n"$/\1/p' "$po")
  if [ -z "$forms" ]; then
    echo "$po: no Plural-Forms header" >&2
    status=1
  elif [ -n "${plural_of[$language]:-}" ]; then
    want=${plural_rules[${plural_of[$language]}]}
    if [ "$forms" != "$want" ]; then
      echo "$po: Plural-Forms \"$forms\", not \"$want\"" >&2
      status=1
    fi
  fi
  if ! LC_ALL=C msgcmp "$po" po/pmk.pot 2>"$work/msgcmp"; then
    cat "$work/msgcmp" >&2
    echo "$po lacks texts of po/pmk.pot: cmake --build build --target update-po" >&2
    status=1
  fi
done
exit $status
