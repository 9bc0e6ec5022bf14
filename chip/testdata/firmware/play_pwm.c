/* Firmware for the PWM test: the player on OC2B through quendrel_avr_pwm.h,
 * one scenario a build (SCENARIO 1, 2 or 3). Each start and stop is marked
 * by a write to PORTB, which the harness records beside the OCR2B writes,
 * so that it knows the sample before which each took effect: a start with
 * interrupts on, as firmware starts sounds (its voice plays from the first
 * interrupt after it is whole, at most one before the mark), a stop with
 * interrupts off:
 *   1: sound a alone at unity gain, to its end;
 *   2: sound a at gain 300, then sound b over it at gain 90;
 *   3: sound a (which loops) through at least three loops, then stopped.
 * PORTB 1 and 2 mark the starts and stops in order, 3 the output's stop.
 * The run ends asleep with interrupts off. */
#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>
#include <util/delay.h>

#include "a.h"
#include "b.h"
#include "quendrel_avr_pwm.h"

static struct quendrel_player player;

static int start_marked(const struct quendrel_sound *sound, uint16_t gain) {
  int voice = quendrel_player_start(&player, sound, gain);
  PORTB = 1;
  return voice;
}

int main(void) {
  int first, second;
  quendrel_player_init(&player, PLAY_RATE);
  quendrel_avr_pwm_start(&player);
  _delay_ms(2);
  first = start_marked(&a_sound, SCENARIO == 2 ? 300 : 256);
#if SCENARIO == 2
  _delay_ms(40);
  second = start_marked(&b_sound, 90);
  while (quendrel_player_busy(&player, first) || quendrel_player_busy(&player, second)) {
  }
#elif SCENARIO == 3
  (void)second;
  _delay_ms(LOOPED_MS);
  /* Interrupts off well before Timer1's next match, so that the stop and
   * its mark hold back no interrupt (whose write the harness times). */
  while (TCNT1 >= OCR1A - 64u) {
  }
  cli();
  quendrel_player_stop(&player, first);
  PORTB = 2;
  sei();
#else
  (void)second;
  while (quendrel_player_busy(&player, first)) {
  }
#endif
  _delay_ms(2);
  quendrel_avr_pwm_stop();
  PORTB = 3;
  cli();
  SMCR = 1 << SE | 1 << SM1;
  sleep_cpu();
  return 0;
}
