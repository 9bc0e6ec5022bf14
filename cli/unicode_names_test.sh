#!/usr/bin/env bash
# quendrel-cli.exe under Wine in a Cyrillic, a Japanese and a Western UTF-8
# locale, each in a prefix of its own: a table of names beyond the system's
# code page (Cyrillic, Greek, Japanese, emoji, accented Latin beside its
# unaccented decoy, a path over 260 characters) is read and written beside
# it as a C file with a header and as a mix, each byte for byte what an
# ASCII name gives but for the name itself, in the C file's comment in
# UTF-8; the decoy is never read, and no file takes the decoy's name. A
# missing file's message reaches a pipe in UTF-8, and a console (Wine's, on
# a terminal that script(1) gives it) as the characters they are.
#
#   unicode_names_test.sh PATH-TO-quendrel-cli.exe
set -uo pipefail
cli=$1
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export SOURCE_DATE_EPOCH=1299506702
fail() { echo "unicode_names_test ($locale): $*" >&2; exit 1; }

work=$(mktemp -d /tmp/quendrel-names.XXXXXX)
trap 'rm -rf "$work"; quendrel_wine_cleanup 2>/dev/null' EXIT
winwork="Z:${work//\//\\}"

# A stereo 16-bit sound, and the decoy: mono, 8 bits, other frames.
python3 - "$work" <<'PY'
import struct, sys
def wav(channels, bits, frames):
    data = bytes((i * 37 + c) % 256 for i in range(frames * channels * bits // 8) for c in [0])
    fmt = struct.pack('<HHIIHH', 1, channels, 11025, 11025 * channels * bits // 8, channels * bits // 8, bits)
    body = b'WAVE' + b'fmt ' + struct.pack('<I', 16) + fmt + b'data' + struct.pack('<I', len(data)) + data
    return b'RIFF' + struct.pack('<I', len(body)) + body
open(sys.argv[1] + '/sound.wav', 'wb').write(wav(2, 16, 700))
open(sys.argv[1] + '/decoy.wav', 'wb').write(wav(1, 8, 333))
PY

long=""
for part in 1 2 3 4 5; do long+="a-folder-of-sixty-characters-to-make-the-path-long-number-$part/"; done
# Folder, file stem: each pair is written beside the sound as STEM.c,
# STEM.h and STEM-mix.wav. The Japanese folder ends in a character whose
# last UTF-8 byte is a lead byte of code page 932.
names=(
  "звук" "микс"
  "ήχος" "μίξη"
  "音声あ" "効果音"
  "🎵" "🔔"
  "Café" "café_naïve"
  "${long}Café" "résumé"
)

to_windows() { local path="$winwork/$1"; echo "${path//\//\\}"; }

run_locale() {
  locale=$1
  . "$root/scripts/wine-locale.sh" "$locale" || fail "no Wine in $locale"
  rm -rf "$work/out" && mkdir -p "$work/out/plain"
  cp "$work/sound.wav" "$work/out/plain/plain.wav"
  local plain=$(to_windows out/plain/plain)
  wine "$cli" c "$plain.wav" -o "$plain.c" --stereo --bits 16 --header "$plain.h" </dev/null 2>/dev/null ||
    fail "the ASCII name is not converted"
  wine "$cli" wav "$plain.wav" -o "$plain-mix.wav" --stereo --bits 16 </dev/null 2>/dev/null || fail "no mix of the ASCII name"
  local guards=""
  for ((i = 0; i < ${#names[@]}; i += 2)); do
    local folder=${names[i]} stem=${names[i + 1]}
    local decoyFolder=$(echo "$folder" | sed 's/é/e/g') decoyStem=$(echo "$stem" | sed 's/é/e/g; s/ï/i/g')
    mkdir -p "$work/out/$folder" "$work/out/$decoyFolder"
    cp "$work/sound.wav" "$work/out/$folder/$stem.wav"
    [ "$decoyFolder/$decoyStem" != "$folder/$stem" ] && cp "$work/decoy.wav" "$work/out/$decoyFolder/$decoyStem.wav"
    local base=$(to_windows "out/$folder/$stem")
    wine "$cli" c "$base.wav" -o "$base.c" --stereo --bits 16 --header "$base.h" </dev/null 2>"$work/err.txt" ||
      fail "$folder/$stem.wav is not converted: $(cat "$work/err.txt")"
    wine "$cli" wav "$base.wav" -o "$base-mix.wav" --stereo --bits 16 </dev/null 2>"$work/err.txt" ||
      fail "$folder/$stem.wav is not mixed: $(cat "$work/err.txt")"
    local out="$work/out/$folder/$stem"
    cmp -s "$work/out/plain/plain-mix.wav" "$out-mix.wav" || fail "$stem-mix.wav is not the mix of the sound"
    sed "s/^\(\* FileName:\t\t\t\)plain\.c\r$/\1$stem.c\r/" "$work/out/plain/plain.c" >"$work/expected.c"
    cmp -s "$work/expected.c" "$out.c" || fail "$stem.c differs from the ASCII name's but for its name"
    [ -f "$out.h" ] || fail "no $stem.h"
    guards+="$(sed -n 's/^#ifndef //p' "$out.h" | tr -d '\r')"$'\n'
    if [ "$decoyFolder/$decoyStem" != "$folder/$stem" ]; then
      local extra=$(ls "$work/out/$decoyFolder" | grep -v "^$decoyStem\.wav$" | grep -v "^$stem")
      [ -z "$extra" ] || fail "the decoy's folder holds $extra"
    fi
  done
  [ "$(echo -n "$guards" | sort -u | wc -l)" = "$(echo -n "$guards" | wc -l)" ] ||
    fail "include guards are not unique: $guards"
  # A message names the file in UTF-8.
  wine "$cli" info "$(to_windows "out/звук/нет.wav")" </dev/null 2>"$work/err.txt" && fail "a missing file is read"
  grep -q "out.звук.нет\.wav: " "$work/err.txt" || fail "the message does not name the file: $(cat "$work/err.txt")"
  local missing=$(to_windows "out/звук/нет.wav")
  script -qec "wine '$cli' info '$missing'" /dev/null </dev/null >"$work/console.txt" 2>&1
  # The console's cursor and line controls aside.
  sed 's/\x1b\[[?0-9;]*[a-zA-Z]//g' "$work/console.txt" | grep -q "out.звук.нет\.wav: " ||
    fail "the console does not show the name: $(cat "$work/console.txt")"
  quendrel_wine_cleanup
}

for locale in ru_RU ja_JP de_DE; do run_locale "$locale"; done
echo "unicode_names_test: all names read and written in ru_RU, ja_JP and de_DE"
