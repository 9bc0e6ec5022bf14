/* Firmware for the PWM test of the player's reading: clip_sound (however
 * its data lies: split into parts, past the first 64 KiB of flash, in RAM)
 * played alone at unity gain through quendrel_avr_pwm.h at PLAY_RATE for
 * SAMPLES interrupts, then the output stopped. The start is made with
 * interrupts off and marked by writing 1 to PORTB, so that the voice plays
 * from the first interrupt after the mark; 3 marks the output's stop. The
 * main program sleeps (idle, the timers running) between the interrupts,
 * each of which wakes it once. The run ends asleep with interrupts off. */
#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>
#include <util/delay.h>

#include "clip.h"
#include "quendrel_avr_pwm.h"

static struct quendrel_player player;

int main(void) {
  uint32_t woken;
  quendrel_player_init(&player, PLAY_RATE);
  quendrel_avr_pwm_start(&player);
  _delay_ms(1);
  cli();
  quendrel_player_start(&player, &clip_sound, 256);
  PORTB = 1;
  SMCR = 1 << SE;
  sei();
  for (woken = 0; woken < SAMPLES; ++woken) sleep_cpu();
  cli();
  quendrel_avr_pwm_stop();
  PORTB = 3;
  SMCR = 1 << SE | 1 << SM1;
  sleep_cpu();
  return 0;
}
