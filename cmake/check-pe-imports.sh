#!/bin/sh
# Checks that a built program is a 32-bit PE of the given subsystem that
# imports nothing but Windows system DLLs (the runtimes are linked in), and
# with "wide", that it takes every file name through the wide calls: no ANSI
# call that takes or gives a path (whose best-fit mapping of a name outside
# the code page names another file), no narrow C runtime file call, no
# narrow arguments.
#
#   check-pe-imports.sh <objdump> <exe> <gui|console> [wide]
objdump=$1 exe=$2 kind=$3 names=${4:-}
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
    kernel32.dll | user32.dll | gdi32.dll | msvcrt.dll | comctl32.dll | comdlg32.dll | shell32.dll | shlwapi.dll | winmm.dll \
    | ole32.dll | oleaut32.dll | oleacc.dll) ;;
    *) echo "$exe imports $dll, which is not a Windows system DLL"; status=1 ;;
  esac
done
if [ "$names" = wide ]; then
  narrow='CreateFileA|CreateFileMappingA|DeleteFileA|MoveFileA|MoveFileExA|ReplaceFileA|CopyFileA|GetFileAttributesA'
  narrow="$narrow|GetFileAttributesExA|SetFileAttributesA|GetFullPathNameA|GetLongPathNameA|GetShortPathNameA"
  narrow="$narrow|GetFinalPathNameByHandleA|CreateDirectoryA|RemoveDirectoryA|GetTempPathA|GetTempFileNameA"
  narrow="$narrow|FindFirstFileA|FindFirstFileExA|FindNextFileA|GetCurrentDirectoryA|SetCurrentDirectoryA"
  narrow="$narrow|GetModuleFileNameA|GetCommandLineA|GetOpenFileNameA|GetSaveFileNameA|DragQueryFileA|ShellExecuteA"
  narrow="$narrow|PathFindFileNameA|fopen|freopen|_open|_sopen|_stat|_stat32|_stat64|_access|_mkdir|_rmdir|_unlink"
  narrow="$narrow|remove|rename|_tempnam|__getmainargs"
  found=$(echo "$headers" | awk '/^[[:space:]]*DLL Name:/ { in_table = 1 } in_table && NF == 3 && $2 ~ /^[0-9]+$/ { print $3 }' |
    grep -Ex "$narrow")
  if [ -n "$found" ]; then
    echo "$exe takes file names through the ANSI or narrow calls:" $found
    status=1
  fi
fi
exit $status
