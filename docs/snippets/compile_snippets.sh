#!/usr/bin/env bash
# The user guide's buffer-fill snippets built for their cores with
# arm-none-eabi-gcc under -Wall -Wextra -Wconversion -pedantic -Werror, over
# a sound quendrel-cli writes for arm and the player header it writes, with
# the stand-in registers of *_stub.h: the RP2040's (Cortex-M0+) and an
# STM32F4's (Cortex-M4); and the bank image's SPI flash reader over a bank
# image's unit, for a Cortex-M3. The ESP32's (Xtensa) is not built: Debian has no
# compiler for it. Each snippet must appear in the guide as it is here.
#   compile_snippets.sh QUENDREL_CLI GUIDE.html
set -euo pipefail
cli=$1
guide=$2
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "compile_snippets: skipped: $*" >&2; exit 77; }
fail() { echo "compile_snippets: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$guide" "$here" <<'PY' || fail "a snippet differs from the guide's text"
import html, sys
guide = html.unescape(open(sys.argv[1]).read())
for name in ("rp2040_pwm_dma.c", "stm32_dac.c", "esp32_i2s.c"):
    text = open(sys.argv[2] + "/" + name).read()
    body = text[text.index('#include "door.h"'):]
    if body.strip() not in guide:
        sys.exit(name + " is not in the guide as it is in docs/snippets")
text = open(sys.argv[2] + "/spi_flash_image.c").read()
if text[text.index('#include "sounds.h"'):].strip() not in guide:
    sys.exit("spi_flash_image.c is not in the guide as it is in docs/snippets")
PY
command -v arm-none-eabi-gcc >/dev/null || skip "gcc-arm-none-eabi is not installed"
# A short sound, as the WAV writer of quendrel-cli's own tests would make it.
python3 - "$work/door.wav" <<'PY'
import struct, sys, math
frames = [int(12000 * math.sin(i / 7.0)) for i in range(2000)]
data = b"".join(struct.pack("<h", v) for v in frames)
with open(sys.argv[1], "wb") as f:
    f.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " +
            struct.pack("<IHHIIHH", 16, 1, 1, 8000, 16000, 2, 16) + b"data" + struct.pack("<I", len(data)) + data)
PY
"$cli" c "$work/door.wav" -o "$work/door.c" --header "$work/door.h" --name door --codec ima-adpcm --target arm \
  --decoder "$work/quendrel_decoder.h" --player "$work/quendrel_player.h" || fail "quendrel-cli failed"
for build in "rp2040_pwm_dma.c -mcpu=cortex-m0plus" "stm32_dac.c -mcpu=cortex-m4"; do
  read -r snippet cpu <<<"$build"
  arm-none-eabi-gcc "$cpu" -mthumb -Os -std=c99 -Wall -Wextra -Wconversion -pedantic -Werror -I"$here" -I"$work" \
    -c "$here/$snippet" -o "$work/snippet.o" || fail "$snippet does not build for $cpu"
done
printf 'kick door.wav --codec ima-adpcm --target arm\nsnare door.wav --codec qoa\n' >"$work/sounds.txt"
"$cli" bank "$work/sounds.txt" --image "$work/sounds.bin" --header "$work/sounds.h" -o "$work/sounds.c" \
  --align 4096 --decoder "$work/quendrel_decoder.h" || fail "quendrel-cli bank --image failed"
for source in "$here/spi_flash_image.c" "$work/sounds.c"; do
  arm-none-eabi-gcc -mcpu=cortex-m3 -mthumb -Os -std=c99 -Wall -Wextra -Wconversion -pedantic -Werror -I"$here" \
    -I"$work" -c "$source" -o "$work/snippet.o" || fail "$(basename "$source") does not build for cortex-m3"
done
echo "compile_snippets: rp2040_pwm_dma.c, stm32_dac.c and spi_flash_image.c built; esp32_i2s.c not (no Xtensa compiler)"
