#!/usr/bin/env bash
# Run by hand: the player's cost on an ATmega328P at 16 MHz (simavr), the
# interrupt of quendrel_avr_pwm.h whole (entry to reti), for 1, 2 and 4
# voices of pcm8, ulaw and ima-adpcm at 8 and 16 kHz, and 1 and 2 of qoa
# (built with QUENDREL_PLAYER_QOA) at 8 kHz, each voice looping (its wrap
# and its blocks' or slices' starts in the same interrupts as the others').
#   chip/bench/player_cycles.sh QUENDREL_CLI ISR_CYCLES
# ISR_CYCLES is build/linux-gcc/chip/bench/isr_cycles (QUENDREL_BENCH=ON).
set -euo pipefail
cli=$1
isr=$2
here=$(cd "$(dirname "$0")" && pwd)
include=$(cd "$here/../include" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mcu=${QUENDREL_MCU:-atmega328p}
echo "$mcu at 16 MHz in simavr: cycles of each interrupt (entry to reti) over 0.4 s of playing"
printf '%-10s %6s %6s %9s %6s %7s %s\n' codec rate voices average worst budget "CPU (average, worst)"
for rate in 8000 16000; do
  # 16,000 frames: 16 KB of pcm8, which the 328P's 32 KB of flash holds.
  sox -n -r "$rate" -c 1 -b 16 "$work/tone.wav" synth "$((16000 / rate))" sine 440 vol 0.8
  for codec in "pcm --bits 8" "ulaw" "ima-adpcm" "qoa"; do
    counts="1 2 4"
    defines=""
    if [ "$codec" = qoa ]; then
      # More than two voices, or one at 16 kHz, take more than the part.
      [ "$rate" = 8000 ] || continue
      counts="1 2"
      defines=-DQUENDREL_PLAYER_QOA
    fi
    rm -f "$work"/clip.*
    # shellcheck disable=SC2086
    "$cli" c "$work/tone.wav" -o "$work/clip.c" --header "$work/clip.h" --name clip --codec $codec --target avr
    for voices in $counts; do
      avr-gcc -mmcu="$mcu" -Os -std=c99 -DF_CPU=16000000UL -DPLAY_RATE="${rate}u" -DVOICES="$voices" -DMS=400 \
        $defines -I"$work" -I"$include" "$here/player_cycles_fw.c" "$work/clip.c" -o "$work/fw.elf"
      read -r _ count _ average _ worst <<<"$(timeout 600 "$isr" "$work/fw.elf" "$mcu" | tail -1)"
      awk -v c="${codec%% *}" -v r="$rate" -v v="$voices" -v a="$average" -v w="$worst" -v n="$count" \
        'BEGIN { b = 16e6 / r; printf "%-10s %6d %6d %9.1f %6d %7d %5.1f%%  %5.1f%%  (%d interrupts)\n", c, r, v, a, w, b, a / b * 100, w / b * 100, n }'
    done
  done
done
