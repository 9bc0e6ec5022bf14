#!/usr/bin/env bash
# The flash the decoder header's code takes on each part, for each codec:
# a minimal firmware that calls quendrel_decode and streams the sound
# through quendrel_stream ("decoder"; "player": the player's init, start and
# next as well, for QOA built with QUENDREL_PLAYER_QOA, which it needs),
# less the same firmware without them, which holds the same sound and
# buffer.
# The sound's unit is built on its own, as a firmware project builds it, so
# the compiler does not see which codec the descriptor names.
#   chip/bench/code_size.sh QUENDREL_CLI
# prints one line a part, codec and header: "avr pcm8 decoder 1234".
# QUENDREL_CODE_DEFINES (say "-DQUENDREL_NO_SOURCE") are given to every
# compile, to measure the headers as a firmware that defines them builds
# them; the table holds the figures without.
# quendrel-cli's --count-code table (cli/code_size_table.cpp) holds these
# figures; code_size_test.sh holds it against them.
set -euo pipefail
cli=$1
defines=${QUENDREL_CODE_DEFINES:-}
here=$(cd "$(dirname "$0")" && pwd)
firmware=$here/../testdata/firmware
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A second of silence, 8000 Hz mono 16-bit: the code does not depend on it.
{
  printf 'RIFF\x44\x3e\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x40\x1f\x00\x00\x80\x3e\x00\x00\x02\x00\x10\x00'
  printf 'data\x00\x3e\x00\x00'
  head -c 16000 /dev/zero
} >"$work/tone.wav"

cat >"$work/main.c" <<'C'
#include "clip.h"
#if defined(WITH_PLAYER)
#include "quendrel_player.h"
#elif defined(WITH_DECODER)
#include "quendrel_decoder.h"
#endif
volatile int16_t sink;
static int16_t buffer[64];
int main(void) {
#if defined(WITH_DECODER)
  static struct quendrel_stream stream;
  size_t n = quendrel_decode(&clip_sound, 0, 64, buffer);
  sink = buffer[n - 1];
  quendrel_stream_start(&stream, &clip_sound, 0);
  while ((n = quendrel_stream_read(&stream, 64, buffer)) != 0) sink = buffer[n - 1];
#if defined(WITH_PLAYER)
  static struct quendrel_player player;
  quendrel_player_init(&player, 8000);
  quendrel_player_start(&player, &clip_sound, 256);
  while (quendrel_player_busy(&player, 0)) sink = quendrel_player_next(&player);
#endif
#else
  sink = (int16_t)(uintptr_t)&clip_sound;
  sink = buffer[sink & 63];
#endif
  for (;;) {
  }
}
C

# The flash a firmware takes: text and initialised data.
flash() { "$1" -B "$2" | awk 'NR == 2 { print $1 + $2 }'; }

avr_cc="avr-gcc -mmcu=atmega328p -Os -std=c99"
arm_cc() { echo "arm-none-eabi-gcc -mcpu=$1 -mthumb -Os -std=c99"; }
if command -v arm-none-eabi-gcc >/dev/null; then
  for cpu in cortex-m0 cortex-m3; do
    $(arm_cc $cpu) -c "$firmware/cortex_m_start.c" -o "$work/start-$cpu.o"
  done
fi

# build PART DEFINES: the flash of the firmware of main.c and clip.c.
build() {
  local part=$1 define="$2 $defines" cc elf=$work/firmware.elf
  if [ "$part" = avr ]; then
    cc=$avr_cc
    $cc -I"$work" $define -c "$work/main.c" -o "$work/main.o"
    $cc $defines -c "$work/clip.c" -o "$work/clip.o"
    $cc "$work/main.o" "$work/clip.o" -o "$elf"
    flash avr-size "$elf"
  else
    cc=$(arm_cc "$part")
    $cc -I"$work" $define -c "$work/main.c" -o "$work/main.o"
    $cc $defines -c "$work/clip.c" -o "$work/clip.o"
    $cc "$work/main.o" "$work/clip.o" "$work/start-$part.o" -nostartfiles --specs=rdimon.specs \
      -T "$firmware/cortex_m.ld" -o "$elf"
    flash arm-none-eabi-size "$elf"
  fi
}

parts=()
command -v avr-gcc >/dev/null && command -v avr-size >/dev/null && parts+=(avr)
command -v arm-none-eabi-gcc >/dev/null && command -v arm-none-eabi-size >/dev/null && parts+=(cortex-m0 cortex-m3)
for part in "${parts[@]}"; do
  target=arm
  [ "$part" = avr ] && target=avr
  for codec in pcm8 pcm16 ulaw ima-adpcm qoa; do
    case $codec in
      pcm8) options="--codec pcm --bits 8" ;;
      pcm16) options="--codec pcm --bits 16" ;;
      *) options="--codec $codec" ;;
    esac
    rm -f "$work"/clip.*
    # shellcheck disable=SC2086
    "$cli" c "$work/tone.wav" -o "$work/clip.c" --header "$work/clip.h" --name clip $options \
      --target $target --decoder "$work/quendrel_decoder.h" --player "$work/quendrel_player.h"
    player="-DWITH_DECODER -DWITH_PLAYER"
    [ "$codec" = qoa ] && player="$player -DQUENDREL_PLAYER_QOA"
    base=$(build "$part" "")
    echo "$part $codec decoder $(($(build "$part" -DWITH_DECODER) - base))"
    echo "$part $codec player $(($(build "$part" "$player") - base))"
  done
done
