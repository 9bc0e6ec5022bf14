#!/bin/bash
# The download as a Windows user gets it: unpacks the release zip into an
# empty folder and checks what it holds (the two programs, the guide with
# every picture it shows, the licence), reads both programs' version blocks
# as Windows does, runs quendrel-cli.exe from the unpacked folder (--version and
# a conversion, compared byte for byte), and starts Quendrel.exe from there
# and from a folder of drive C: that holds nothing else, finds its main
# window and closes it with Alt+F4.
#
#   release/release_test.sh <release zip> <path of file_version.exe>
#
# Runs on the display and in the Wine prefix already exported (as CTest does
# after scripts/wine-env.sh); without them it makes its own and cleans up.
set -u

zip=${1:?usage: release_test.sh <release zip> <path of file_version.exe>}
file_version=${2:?usage: release_test.sh <release zip> <path of file_version.exe>}
# The test changes folders: relative paths must still find both.
zip=$(cd "$(dirname "$zip")" && pwd)/$(basename "$zip")
file_version=$(cd "$(dirname "$file_version")" && pwd)/$(basename "$file_version")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
e2e=$root/app/e2e

fail() {
  echo "release: FAILED: $*" >&2
  exit 1
}

. "$e2e/e2e_setup.sh" quendrel-release
# A folder of drive C: that will hold only Quendrel.exe, with a blank in its name.
alone=$(mktemp -d "$WINEPREFIX/drive_c/Quendrel alone.XXXXXX")
trap 'rm -rf "$alone"; finish' EXIT

. "$e2e/drive_window.sh"

# What the zip holds: one folder named after the release, and in it exactly
# these files, with soxr's source package (named after Debian's version of
# it) in soxr/ beside its licences.
mkdir "$work/unpacked" || fail "no folder to unpack into"
(cd "$work/unpacked" && cmake -E tar xf "$zip") || fail "could not unpack $zip"
release_name=$(basename "$zip" -win32.zip)
folder=$work/unpacked/$release_name
[ -d "$folder" ] || fail "the zip does not unpack into a folder $release_name: $(ls "$work/unpacked")"
listing=$(cd "$work/unpacked" && find . -mindepth 1 ! -name 'libsoxr_*' | LC_ALL=C sort)
expected_listing="./$release_name
./$release_name/LICENSE.txt
./$release_name/Quendrel.exe
./$release_name/export-dialog.png
./$release_name/main-window.png
./$release_name/quendrel-cli.exe
./$release_name/soxr
./$release_name/soxr/COPYING.LGPL.txt
./$release_name/soxr/LICENCE.txt
./$release_name/soxr/README.txt
./$release_name/soxr/pffft-LICENCE.txt
./$release_name/target-dialog.png
./$release_name/user-guide.html"
[ "$listing" = "$expected_listing" ] || fail "the zip holds
$listing
and not
$expected_listing"

# The licence opens in Notepad: Windows line ends throughout.
head -n1 "$folder/LICENSE.txt" | grep -q $'^MIT License\r$' || fail "LICENSE.txt does not start with the MIT licence"
grep -q $'^Copyright (c) 2026 The Quendrel developers\r$' "$folder/LICENSE.txt" || fail "LICENSE.txt lacks the notice"
[ "$(grep -c $'\r$' "$folder/LICENSE.txt")" = "$(wc -l <"$folder/LICENSE.txt")" ] ||
  fail "LICENSE.txt has lines without a carriage return"

# soxr's licences open in Notepad, and its source package is whole: one .dsc,
# and beside it every archive it lists, with the checksum it gives, and
# nothing else.
grep -q $'GNU LESSER GENERAL PUBLIC LICENSE\r$' "$folder/soxr/COPYING.LGPL.txt" || fail "soxr/COPYING.LGPL.txt is not the LGPL"
grep -q $'Lesser General Public License\r$' "$folder/soxr/LICENCE.txt" || fail "soxr/LICENCE.txt lacks soxr's notice"
grep -q $'^Copyright (c) 2004 the University Corporation for Atmospheric\r$' "$folder/soxr/pffft-LICENCE.txt" ||
  fail "soxr/pffft-LICENCE.txt lacks FFTPACK's notice"
grep -q $'^Quendrel.exe and quendrel-cli.exe hold soxr' "$folder/soxr/README.txt" ||
  fail "soxr/README.txt does not say what holds soxr"
dsc=$(cd "$folder/soxr" && ls libsoxr_*.dsc) || fail "soxr/ holds no .dsc"
[ "$(echo "$dsc" | wc -l)" = 1 ] || fail "soxr/ holds more than one .dsc: $dsc"
archives=$(sed -n '/^Checksums-Sha256:/,/^[^ ]/s/^ \([0-9a-f]\{64\}\) [0-9]* \(.*\)$/\1  \2/p' "$folder/soxr/$dsc")
[ -n "$archives" ] || fail "$dsc lists no archive"
(cd "$folder/soxr" && echo "$archives" | sha256sum --quiet -c -) || fail "soxr's archives do not match $dsc"
present=$(cd "$folder/soxr" && ls libsoxr_* | LC_ALL=C sort)
listed=$( (echo "$dsc"; echo "$archives" | sed 's/^[0-9a-f]*  //') | LC_ALL=C sort)
[ "$present" = "$listed" ] || fail "soxr/ holds $present, not $listed"

# Every picture and local page the guide names is in the folder beside it.
references=$(grep -o -E '(src|href)="[^"#:]+"' "$folder/user-guide.html" | sed -E 's/^[a-z]+="(.*)"$/\1/' | sort -u)
[ -n "$references" ] || fail "the guide names no picture"
for reference in $references; do
  [ -f "$folder/$reference" ] || fail "the guide names $reference, which is not in the zip"
done

# The version blocks, as Explorer's Properties read them: the two programs
# share the version and the makers, and name themselves.
check_version_block() {
  local program=$1 description=$2 internal_name=$3 version expected
  version=$(timeout 20 wine "$file_version" "$(winepath -w "$folder/$program" 2>/dev/null)" </dev/null 2>&1) ||
    fail "file_version $program failed: $version"
  version=${version//$'\r'/}
  expected="FILEVERSION 1.0.0.0
PRODUCTVERSION 1.0.0.0
FILEFLAGS 0x0
FILEOS 0x4
FILETYPE 0x1
Translation 0409 1200
CompanyName=The Quendrel developers
FileDescription=$description
FileVersion=1.0.0.0
InternalName=$internal_name
LegalCopyright=Copyright (C) 2026 The Quendrel developers
OriginalFilename=$program
ProductName=Quendrel
ProductVersion=1.0.0.0"
  [ "$version" = "$expected" ] || fail "$program's version block reads
$version"
}
check_version_block Quendrel.exe 'Quendrel: WAV to C source converter' Quendrel
check_version_block quendrel-cli.exe 'quendrel-cli: WAV to C source converter for the command line' quendrel-cli

# quendrel-cli.exe from the unpacked folder, run in a folder of its own.
mkdir "$work/sounds" || fail "no folder for the sounds"
cd "$work/sounds" || fail "no folder for the sounds"
cli_version=$(timeout 20 wine "$folder/quendrel-cli.exe" --version </dev/null 2>&1) ||
  fail "quendrel-cli.exe --version failed: $cli_version"
[ "${cli_version//$'\r'/}" = "quendrel-cli ${release_name#Quendrel-}" ] ||
  fail "quendrel-cli.exe --version prints '$cli_version'"
PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$e2e" python3 - beep.wav <<'PYTHON' || fail "could not write the input"
import sys
from wav_files import chunk, pcm_format, riff, write
write(sys.argv[1],
      riff([pcm_format(1, 8000, 8), chunk(b'data', bytes([128, 130, 135, 140, 138, 131, 120, 110, 105, 100, 99]))]))
PYTHON
run_cli() {
  local out
  out=$(timeout 60 wine "$folder/quendrel-cli.exe" "$@" </dev/null 2>&1) || fail "quendrel-cli.exe $* failed: $out"
}
run_cli c beep.wav -o beep.c
run_cli wav beep.wav -o mix.wav
sed '3s/^\* Date:\t\t\t\t.*\r$/* Date:\t\t\t\tDATE\r/' beep.c >beep-undated.c
cmp "$e2e/expected_beep.c" beep-undated.c || fail "the unpacked quendrel-cli.exe's C file differs from app/e2e/expected_beep.c"
cmp beep.wav mix.wav || fail "the unpacked quendrel-cli.exe's mix differs from the mono 8-bit input"

# Starts Quendrel.exe (a Unix or Windows path) with the working folder given,
# waits for its main window, closes it with Alt+F4 as from the close box, and
# checks that it ends with exit code 0.
start_and_close() {
  local exe=$1 cwd=$2 main rc deadline
  (cd "$cwd" && exec wine "$exe" </dev/null >/dev/null 2>"$work/stderr.txt") &
  app_pid=$!
  main=$(wait_window 'Quendrel') || exit 1
  keys_to "$main" alt+F4
  deadline=$((SECONDS + 30))
  while kill -0 "$app_pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
  kill -0 "$app_pid" 2>/dev/null && fail "$exe did not end after Alt+F4"
  wait "$app_pid"
  rc=$?
  app_pid=
  [ $rc = 0 ] || fail "$exe exited with $rc: $(cat "$work/stderr.txt")"
}

# From the unpacked folder, and alone in a folder of drive C: started by its
# Windows path from the root of the drive.
start_and_close "$folder/Quendrel.exe" "$folder"
cp "$folder/Quendrel.exe" "$alone/" || fail "could not copy Quendrel.exe to drive C:"
start_and_close "C:\\$(basename "$alone")\\Quendrel.exe" "$WINEPREFIX/drive_c"
[ "$(ls -A "$alone")" = Quendrel.exe ] || fail "Quendrel.exe left files beside itself: $(ls -A "$alone")"

echo "release: passed"
