/*
 * The player's output on an AVR's pin: Timer2's fast PWM on OC2B (Arduino
 * Uno pin 3, Mega pin 9), no prescaler, and Timer1's compare interrupt at
 * the player's rate at F_CPU. Each interrupt first writes the sample that
 * the one before computed, as OCR2B = (uint8_t)((sample >> 8) + 128), and
 * then computes the next, so that the pin changes at exact intervals
 * whatever a sample costs. Include it in one file of the firmware: it
 * defines the interrupt (TIMER1_COMPA_vect).
 *
 *   static struct quendrel_player player;
 *   quendrel_player_init(&player, 8000);
 *   quendrel_avr_pwm_start(&player);      (enables interrupts)
 *   quendrel_player_start(&player, &door_sound, 256);
 *   ...
 *   quendrel_avr_pwm_stop();              (both timers off, the pin low)
 *
 * F_CPU / rate cycles must fit Timer1's 16 bits: 245 Hz and up at 16 MHz.
 */
#ifndef QUENDREL_AVR_PWM_H
#define QUENDREL_AVR_PWM_H

#include "quendrel_player.h"

#if defined(__AVR__)
#include <avr/interrupt.h>
#include <avr/io.h>

#ifndef F_CPU
#error "quendrel_avr_pwm.h: define F_CPU, the CPU's clock in hertz"
#endif

/* OC2B's pin. */
#if defined(__AVR_ATmega2560__) || defined(__AVR_ATmega1280__)
#define QUENDREL_AVR_PWM_DDR DDRH
#define QUENDREL_AVR_PWM_PORT PORTH
#define QUENDREL_AVR_PWM_BIT 6
#elif defined(__AVR_ATmega644P__) || defined(__AVR_ATmega1284P__) || defined(__AVR_ATmega644__) || \
    defined(__AVR_ATmega1284__)
#define QUENDREL_AVR_PWM_DDR DDRD
#define QUENDREL_AVR_PWM_PORT PORTD
#define QUENDREL_AVR_PWM_BIT 6
#else /* ATmega48/88/168/328 */
#define QUENDREL_AVR_PWM_DDR DDRD
#define QUENDREL_AVR_PWM_PORT PORTD
#define QUENDREL_AVR_PWM_BIT 3
#endif

/* The player the interrupt plays, and the sample it writes next. */
static struct quendrel_player *volatile quendrel_avr_pwm_player;
static volatile uint8_t quendrel_avr_pwm_level = 128;

/* The next level, in the interrupt's own line (a call of its own would
 * only add its cost): (quendrel_player_next >> 8) + 128 taken from the
 * sum's top 16 bits, which is the same level, saturated to 8 bits. */
QUENDREL_PLAYER_INLINE uint8_t quendrel_avr_pwm_next(struct quendrel_player *player) {
  const int32_t sum = quendrel_player_sum(player);
  const uint16_t top = (uint16_t)((uint32_t)sum >> 16);
  const uint8_t high = (uint8_t)(top >> 8), low = (uint8_t)top;
  /* In range when the top byte is the low byte's sign. */
  if (high != ((low & 0x80) ? 0xFFu : 0u)) return (high & 0x80) ? 0u : 0xFFu;
  return (uint8_t)(low ^ 0x80u);
}

ISR(TIMER1_COMPA_vect) {
  struct quendrel_player *player = quendrel_avr_pwm_player;
  OCR2B = quendrel_avr_pwm_level;
  if (player) quendrel_avr_pwm_level = quendrel_avr_pwm_next(player);
}

static inline void quendrel_avr_pwm_start(struct quendrel_player *p) {
  uint32_t period = p->rate ? (uint32_t)F_CPU / p->rate : 0;
  if (period < 2u) period = 2u;
  if (period > 65536u) period = 65536u;
  TIMSK1 = 0;
  quendrel_avr_pwm_player = p;
  quendrel_avr_pwm_level = 128;
  /* Timer2: fast PWM (mode 3, TOP 0xFF), OC2B cleared at the match, set at
   * the bottom; no prescaler: 62.5 kHz at 16 MHz. */
  OCR2B = 128;
  TCCR2A = (uint8_t)(1 << COM2B1 | 1 << WGM21 | 1 << WGM20);
  TCCR2B = (uint8_t)(1 << CS20);
  QUENDREL_AVR_PWM_DDR |= (uint8_t)(1 << QUENDREL_AVR_PWM_BIT);
  /* Timer1: CTC (mode 4) at F_CPU / rate, no prescaler. */
  TCCR1A = 0;
  TCCR1B = 0;
  TCNT1 = 0;
  OCR1A = (uint16_t)(period - 1u);
  TIFR1 = (uint8_t)(1 << OCF1A);
  TIMSK1 = (uint8_t)(1 << OCIE1A);
  TCCR1B = (uint8_t)(1 << WGM12 | 1 << CS10);
  sei();
}

static inline void quendrel_avr_pwm_stop(void) {
  TIMSK1 = 0;
  TCCR1B = 0;
  TCCR2B = 0;
  TCCR2A = 0; /* the pin back to PORT's bit */
  QUENDREL_AVR_PWM_PORT &= (uint8_t)~(1 << QUENDREL_AVR_PWM_BIT);
  quendrel_avr_pwm_player = 0;
}

#endif
#endif
