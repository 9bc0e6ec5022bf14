#!/usr/bin/env bash
# Run by hand: the cycles the decoder header takes a frame on an ATmega328P
# at 16 MHz (simavr), for each codec, 64 frames a call, through
# quendrel_decode_at from each frame and through a quendrel_stream.
#   chip/bench/decoder_cycles.sh QUENDREL_CLI [IN.wav]
# Without IN.wav, a second of a 440 Hz tone at 8000 Hz, mono, made with SoX.
# QUENDREL_MCU=atmega2560 (or another ATmega with UART0 and Timer1) takes
# that part instead: above 64 KiB of flash the decoder reads with far reads.
# For mono IMA ADPCM it also prints a plain textbook decoder's cycles a
# frame for the same bytes, measured in the same firmware, and whether its
# samples are the stream's.
set -euo pipefail
cli=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
input=${2:-}
if [ -z "$input" ]; then
  input=$work/tone.wav
  sox -n -r 8000 -c 1 -b 16 "$input" synth 1 sine 440 vol 0.8
fi
mcu=${QUENDREL_MCU:-atmega328p}
echo "$mcu at 16 MHz in simavr, 64 frames a call"
for codec in "pcm --bits 8" "pcm --bits 16" "ulaw" "ima-adpcm" "qoa"; do
  rm -f "$work"/clip.* "$work"/firmware.elf
  # shellcheck disable=SC2086
  "$cli" c "$input" -o "$work/clip.c" --header "$work/clip.h" --name clip --codec $codec \
    --target avr --decoder "$work/quendrel_decoder.h"
  avr-gcc -mmcu="$mcu" -Os -std=c99 -I"$work" "$here/decode_cycles.c" "$work/clip.c" -o "$work/firmware.elf"
  line=$(timeout 300 simavr -m "$mcu" -f 16000000 "$work/firmware.elf" 2>&1 | sed 's/\x1b\[[0-9;]*m//g' |
         grep -o 'cycles [0-9]* stream [0-9]* frames [0-9]*\( textbook [0-9]* same [0-9] of [0-9]*\)\?' | head -1)
  read -r _ cycles _ streamed _ frames _ textbook _ same _ decoded <<<"$line"
  awk -v c="$codec" -v n="$cycles" -v s="$streamed" -v f="$frames" \
    'BEGIN { printf "%-14s %6d frames: decode_at %7.1f cycles a frame, stream %7.1f (%.1f%% of the CPU at 8 kHz)\n", c, f, n / f, s / f, s / f * 8000 / 16e6 * 100 }'
  if [ -n "${textbook:-}" ]; then
    awk -v t="$textbook" -v s="$streamed" -v f="$frames" -v d="$decoded" -v same="$same" \
      'BEGIN { printf "%-14s %6d frames: textbook decoder %5.1f cycles a frame, the stream %.2fx its cost; %s\n", "", d, t / d, (s / f) / (t / d), same == 1 ? "the same samples" : "SAMPLES DIFFER" }'
  fi
done
