/* Benchmark firmware: VOICES voices of clip_sound, each looping over a
 * sixteenth of it from its first sixteenth on (frames 1000 to 2000 of
 * 16,000), played through quendrel_avr_pwm.h at PLAY_RATE for MS
 * milliseconds: the loop's start and at least one wrap fall within the
 * span measured, however little the interrupts slow the delay. The voices
 * start together (interrupts off), so that their block headers and loop
 * wraps fall in the same interrupts. PORTB 2 and 3 mark the span the
 * harness measures. */
#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>
#include <util/delay.h>

#include "clip.h"
#include "quendrel_avr_pwm.h"

static struct quendrel_player player;
static struct quendrel_sound looped;

int main(void) {
  uint8_t i;
  looped = clip_sound;
  looped.loop_start = clip_sound.frames / 16u;
  looped.loop_end = looped.loop_start * 2u + 1u;
  quendrel_player_init(&player, PLAY_RATE);
  quendrel_avr_pwm_start(&player);
  cli();
  for (i = 0; i < VOICES; ++i) quendrel_player_start(&player, &looped, 64);
  sei();
  PORTB = 2;
  _delay_ms(MS);
  cli();
  PORTB = 3;
  quendrel_avr_pwm_stop();
  SMCR = 1 << SE | 1 << SM1;
  sleep_cpu();
  return 0;
}
