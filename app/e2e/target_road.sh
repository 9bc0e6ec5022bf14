#!/bin/bash
# From a WAV file to a sound on an ATmega, in one run of the real
# Quendrel.exe by the keyboard alone: a mono 8-bit file opened with Ctrl+O,
# mixed with Tools > Mix to Mono (its markers on the whole mix, where a mix
# puts them), then File > Export for a Target by Ctrl+T: avr chosen with the
# arrow keys, the rate typed (Alt+R, 8000), IMA ADPCM chosen (Alt+O), the
# whole section made to loop where the file's own loop was chosen (Alt+I,
# Down), the header and the decoder header asked for (Alt+H, Alt+E), OK by
# Enter and the C file named in the save dialog. The three files are
# compared byte for byte with quendrel-cli's of the same settings (the date
# lines by pattern), then built for the ATmega328P with avr-gcc and run in
# simavr, which must print the same decoding as the host's build of them.
#
#   app/e2e/target_road.sh <path of Quendrel.exe> <path of quendrel-cli.exe>
#
# Runs on the display and in the Wine prefix already exported (as CTest does
# after scripts/wine-env.sh); without them it makes its own and cleans up.
set -u

exe=${1:?usage: target_road.sh <path of Quendrel.exe> <path of quendrel-cli.exe>}
cli=${2:?usage: target_road.sh <path of Quendrel.exe> <path of quendrel-cli.exe>}
exe=$(realpath "$exe") cli=$(realpath "$cli")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)

. "$here/e2e_setup.sh" quendrel-target

fail() {
  echo "target: FAILED: $*" >&2
  echo "target: files in the work folder:" >&2
  ls -la "$work" >&2
  exit 1
}

. "$here/drive_window.sh"
. "$here/cli_twin.sh"

# A chime of a second and a half at 22050 Hz, 8 bits, with quiet ends, and
# a loop of its middle second in a smpl chunk after the data.
PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$here" python3 - "$work/chime.wav" <<'PY' || fail "could not write chime.wav"
import math, struct, sys
from wav_files import chunk, pcm_format, riff, write
n = 33075
frames = bytes(128 + int(100 * math.sin(math.pi * f / n) * math.sin(f * 2 * math.pi * 660 / 22050)) for f in range(n))
smpl = struct.pack('<9I', 0, 0, 45351, 60, 0, 0, 0, 1, 0) + struct.pack('<6I', 0, 0, 5512, 27562, 0, 0)
write(sys.argv[1], riff([pcm_format(1, 22050, 8), chunk(b'data', frames), chunk(b'smpl', smpl)]))
PY

cd "$work" || fail "no work folder"
wine "$exe" </dev/null >"$work/stdout.txt" 2>"$work/stderr.txt" &
app_pid=$!
main=$(wait_window 'Quendrel') || exit 1

keys_to "$main" ctrl+o
choose_file 'Open' "$winwork\\chime.wav"
main=$(wait_window 'Quendrel: chime.wav') || exit 1
keys_to "$main" alt+t m
keys_to "$main" ctrl+t
dialog=$(wait_window 'Export for a Target') || exit 1
# The focus starts on the target: generic, then avr.
keys_to "$dialog" Down
keys_to "$dialog" alt+r
type_to "$dialog" 8000
keys_to "$dialog" alt+o Down Down alt+i Down alt+h alt+e Return
wait_gone 'Export for a Target'
choose_file 'Save As' "$winwork\\chime.c"
exit_program "$main" "the program"

for name in chime.c chime.h chime_decoder.h; do
  [ -f "$work/$name" ] || fail "the window wrote no $name"
done
grep -q '^#define SOUND_RATE 8000.$' "$work/chime.c" || fail "chime.c is not at 8000 Hz"
grep -q '^\* Codec:.*ima-adpcm' "$work/chime.c" || fail "chime.c is not IMA ADPCM"
frames=$(sed -n 's/^#define SOUND_FRAMES \([0-9]*\).$/\1/p' "$work/chime.c")
grep -q '^#define SOUND_LOOP_START 0.$' "$work/chime.c" && grep -q "^#define SOUND_LOOP_END $frames.\$" "$work/chime.c" ||
  fail "chime.c does not loop its whole section"
expect_date_line "$work/chime.c"

mkdir "$work/cli" || fail "no folder for the command line's files"
run_cli c "$winwork\\chime.wav" --target avr --name sound --rate 8000 --codec ima-adpcm --loop section \
  --header "$winwork\\cli\\chime.h" --decoder "$winwork\\cli\\chime_decoder.h" -o "$winwork\\cli\\chime.c"
same_c "$work/chime.c" "$work/cli/chime.c" "quendrel-cli's chime.c differs from the window's"
same_c "$work/chime.h" "$work/cli/chime.h" "quendrel-cli's chime.h differs from the window's"
cmp "$work/chime_decoder.h" "$work/cli/chime_decoder.h" || fail "quendrel-cli's chime_decoder.h differs from the window's"

# The chip test's firmware over the written files: its clip is this sound.
if command -v avr-gcc >/dev/null && command -v simavr >/dev/null && command -v gcc >/dev/null; then
  firmware=$root/chip/testdata/firmware
  mkdir "$work/build" || fail "no build folder"
  printf '#include "chime.h"\n#define clip_sound sound_sound\n' >"$work/build/clip.h"
  printf '#include "chime_decoder.h"\n' >"$work/build/quendrel_decoder.h"
  cp "$work/chime.c" "$work/chime.h" "$work/chime_decoder.h" "$work/build/"
  # On the host, <avr/pgmspace.h> is not there: the generic twin of the files.
  run_cli c "$winwork\\chime.wav" --target generic --name sound --rate 8000 --codec ima-adpcm --loop section \
    --header "$winwork\\build\\host.h" --decoder "$winwork\\build\\host_decoder.h" -o "$winwork\\build\\host.c"
  mkdir "$work/host" || fail "no host folder"
  printf '#include "host.h"\n#define clip_sound sound_sound\n' >"$work/host/clip.h"
  printf '#include "host_decoder.h"\n' >"$work/host/quendrel_decoder.h"
  mv "$work/build/host.c" "$work/build/host.h" "$work/build/host_decoder.h" "$work/host/"
  gcc -O2 -I"$work/host" "$firmware/decode_clip.c" "$work/host/host.c" -o "$work/host/decode" 2>"$work/gcc.txt" ||
    fail "the host build failed: $(cat "$work/gcc.txt")"
  "$work/host/decode" >"$work/host.txt" || fail "the host's decoder failed"
  avr-gcc -mmcu=atmega328p -Os -I"$work/build" "$firmware/decode_clip.c" "$work/build/chime.c" \
    -o "$work/build/fw.elf" 2>"$work/avr-gcc.txt" || fail "avr-gcc failed: $(cat "$work/avr-gcc.txt")"
  timeout 120 simavr -m atmega328p -f 16000000 "$work/build/fw.elf" >"$work/simavr.txt" 2>&1
  frames=$(sed -n 's/^#define SOUND_FRAMES \([0-9]*\).$/\1/p' "$work/chime.c")
  expected=$(grep -o 'sum [0-9a-f]* frames [0-9]*' "$work/host.txt" | sort -u)
  [ -n "$expected" ] && [ "$(echo "$expected" | wc -l)" = 1 ] || fail "the host printed: $(cat "$work/host.txt")"
  echo "$expected" | grep -q " frames $frames\$" || fail "the host decoded other than $frames frames: $expected"
  printed=$(sed 's/\x1b\[[0-9;]*m//g' "$work/simavr.txt" | grep -o 'sum [0-9a-f]* frames [0-9]*' | sort -u)
  [ "$printed" = "$expected" ] || fail "simavr printed '$printed', the host '$expected': $(head -c 2000 "$work/simavr.txt")"
  echo "target: the ATmega328P in simavr and the host decode alike: $printed"
else
  echo "target: gcc-avr or simavr is not installed: the chip's part is skipped" >&2
fi

echo "target: passed"
