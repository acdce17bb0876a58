#!/usr/bin/env bash
# pmk.exe is one file that a player copies anywhere: it may import only
# DLLs that come with Windows itself. comctl32 is not among its imports:
# the game loads it at the first push button, since start-up needs none.
# Usage: imports_test.sh OBJDUMP PMK.EXE
set -euo pipefail
objdump=$1 exe=$2

dlls=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
if [ -z "$dlls" ]; then
  echo "no imported DLL read from $exe"
  exit 1
fi
status=0
for dll in $dlls; do
  case ${dll,,} in
    comctl32.dll)
      echo "imported, though loaded at the first push button: $dll"
      status=1
      ;;
    kernel32.dll | user32.dll | gdi32.dll | winmm.dll | msvcrt.dll | \
      advapi32.dll | shell32.dll | ole32.dll | imm32.dll)
      echo "system DLL: $dll"
      ;;
    *)
      echo "not a system DLL: $dll"
      status=1
      ;;
  esac
done
exit $status
