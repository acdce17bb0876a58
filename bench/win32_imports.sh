#!/usr/bin/env bash
# Fails unless EXE imports exactly the DLLs named (lower case, any order):
# a floor under pmk.exe's start-up must load no more than its rows say.
# Usage: win32_imports.sh OBJDUMP EXE DLL...
set -euo pipefail
objdump=$1 exe=$2
shift 2

imported=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' |
  tr '[:upper:]' '[:lower:]' | sort)
expected=$(printf '%s\n' "$@" | sort)
if [ "$imported" != "$expected" ]; then
  echo "$exe imports:" $imported "; expected:" $expected >&2
  exit 1
fi
