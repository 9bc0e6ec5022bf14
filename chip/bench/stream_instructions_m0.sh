#!/usr/bin/env bash
# Run by hand: the instructions the decoder header's quendrel_stream takes a
# frame on a Cortex-M0 (QEMU's microbit, whose instruction count -icount
# makes exact), for each codec, 64 frames a call. QEMU counts instructions,
# not cycles: on a Cortex-M0 most take one cycle, a load or store two and a
# taken branch three.
#   chip/bench/stream_instructions_m0.sh QUENDREL_CLI [IN.wav]
# Without IN.wav, a second of a 440 Hz tone at 8000 Hz, mono, made with SoX.
set -euo pipefail
cli=$1
here=$(cd "$(dirname "$0")" && pwd)
firmware=$here/../testdata/firmware
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
input=${2:-}
if [ -z "$input" ]; then
  input=$work/tone.wav
  sox -n -r 8000 -c 1 -b 16 "$input" synth 1 sine 440 vol 0.8
fi
cc="arm-none-eabi-gcc -mcpu=cortex-m0 -mthumb -Os -std=c99"
$cc -c "$firmware/cortex_m_start.c" -o "$work/start.o"
echo "cortex-m0 (QEMU microbit, -icount shift=0), 64 frames a call"
for codec in "pcm --bits 8" "pcm --bits 16" "ulaw" "ima-adpcm" "qoa"; do
  rm -f "$work"/clip.* "$work"/firmware.elf
  # shellcheck disable=SC2086
  "$cli" c "$input" -o "$work/clip.c" --header "$work/clip.h" --name clip --codec $codec \
    --target arm --decoder "$work/quendrel_decoder.h"
  $cc -I"$work" -c "$here/stream_count_m0.c" -o "$work/main.o"
  $cc -c "$work/clip.c" -o "$work/clip.o"
  $cc "$work/main.o" "$work/clip.o" "$work/start.o" -nostartfiles --specs=rdimon.specs \
    -T "$firmware/cortex_m.ld" -o "$work/firmware.elf"
  line=$(timeout 120 qemu-system-arm -M microbit -nographic -monitor none -icount shift=0 \
         -semihosting-config enable=on,target=native -kernel "$work/firmware.elf" 2>&1 |
         grep -o 'ticks [0-9]* frames [0-9]*' | head -1)
  read -r _ ticks _ frames <<<"$line"
  awk -v c="$codec" -v t="$ticks" -v f="$frames" \
    'BEGIN { printf "%-14s %6d frames: stream %7.1f instructions a frame\n", c, f, t * 62.5 / f }'
done
