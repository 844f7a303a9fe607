#!/usr/bin/env bash
# check-pe.sh OBJDUMP DLL EXPORT...: the DLL exports exactly the given names, undecorated, and
# imports nothing but DLLs that every Windows system has.
set -euo pipefail
objdump=$1 dll=$2
shift 2
dump=$("$objdump" -p "$dll")

# The export name table: lines "[   n] Name" after "[Ordinal/Name Pointer] Table".
exports=$(awk '/\[Ordinal\/Name Pointer\] Table/ {on=1; next} on && /^[[:space:]]*\[ *[0-9]+\]/ {print $NF; next} on && NF==0 {on=0}' <<<"$dump" | sort)
want=$(printf '%s\n' "$@" | sort)
if [ "$exports" != "$want" ]; then
  echo "exports of $dll:"; echo "$exports"; echo "expected:"; echo "$want"
  exit 1
fi

system='^(kernel32|user32|gdi32|ole32|oleaut32|advapi32|shell32|shlwapi|msvcrt|ntdll|d2d1|dwrite|windowscodecs|imm32|comctl32|uxtheme|dwmapi|version|ws2_32|api-ms-win-.*)\.dll$'
status=0
imports=$(awk '/DLL Name:/ {print $3}' <<<"$dump")
[ -n "$imports" ] || { echo "no import table found in $dll"; exit 1; }
for name in $imports; do
  if ! grep -Eqi "$system" <<<"$name"; then
    echo "$dll imports $name, which is not a system DLL"
    status=1
  fi
done
echo "exports: $(echo $exports)"
echo "imports: $(echo $imports)"
exit $status
