#!/bin/sh
# Checks that a built program is a 32-bit PE of the given subsystem that
# imports nothing but Windows system DLLs (the runtimes are linked in).
#
#   check-pe-imports.sh <objdump> <exe> <gui|console>
objdump=$1 exe=$2 kind=$3
headers=$("$objdump" -p "$exe") || exit 1
echo "$headers" | grep -q 'Magic.*(PE32)$' || { echo "$exe: not a PE32 image"; exit 1; }
case $kind in
  gui) subsystem='(Windows GUI)' ;;
  console) subsystem='(Windows CUI)' ;;
esac
echo "$headers" | grep -q "^Subsystem.*$subsystem" || { echo "$exe: subsystem is not $subsystem"; exit 1; }
status=0
for dll in $(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
  case $(echo "$dll" | tr '[:upper:]' '[:lower:]') in
    kernel32.dll | user32.dll | gdi32.dll | msvcrt.dll | comctl32.dll | comdlg32.dll | shell32.dll | shlwapi.dll | winmm.dll) ;;
    *) echo "$exe imports $dll, which is not a Windows system DLL"; status=1 ;;
  esac
done
exit $status
