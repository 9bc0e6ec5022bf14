/* Benchmark firmware for an ATmega328P (or another ATmega) in simavr: the
 * cycles the decoder takes for the whole of clip_sound, 64 frames a call,
 * through quendrel_decode_at from each frame and through a
 * quendrel_stream, counted by Timer1 at the CPU clock; printed on UART0 as
 *   "cycles 1234567 stream 234567 frames 8000" */
#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>
#include <stdint.h>

#include "clip.h"
#include "quendrel_decoder.h"

static volatile uint16_t overflows;

ISR(TIMER1_OVF_vect) { ++overflows; }

static void put_char(char c) {
  while (!(UCSR0A & (1 << UDRE0))) {
  }
  UDR0 = (uint8_t)c;
}

static void put_decimal(uint32_t value) {
  char digits[11];
  int n = 0;
  do {
    digits[n++] = (char)('0' + value % 10);
    value /= 10;
  } while (value);
  while (n) put_char(digits[--n]);
}

static void put_text(const char *text) {
  while (*text) put_char(*text++);
}

static void start_count(void) {
  overflows = 0;
  TCCR1A = 0;
  TCNT1 = 0;
  TIFR1 = 1 << TOV1;
  TIMSK1 = 1 << TOIE1;
  sei();
  TCCR1B = 1 << CS10;
}

static uint32_t stop_count(void) {
  uint16_t low;
  uint32_t cycles;
  cli();
  low = TCNT1;
  TCCR1B = 0;
  cycles = (uint32_t)overflows << 16 | low;
  /* An overflow not yet counted, when the count has just wrapped. */
  if ((TIFR1 & (1 << TOV1)) && low < 0x8000u) cycles += 65536u;
  return cycles;
}

int main(void) {
  static int16_t buffer[64 * 2];
  static struct quendrel_stream stream;
  uint32_t first = 0, cycles, streamed;
  size_t got;
  UBRR0H = 0;
  UBRR0L = 8;
  UCSR0B = 1 << TXEN0;
  start_count();
  while ((got = quendrel_decode_at(&clip_sound, first, 64 / clip_sound.channels, buffer)) > 0) first += got;
  cycles = stop_count();
  start_count();
  quendrel_stream_start(&stream, &clip_sound, 0);
  while (quendrel_stream_read(&stream, 64 / clip_sound.channels, buffer) > 0) {
  }
  streamed = stop_count();
  put_text("cycles ");
  put_decimal(cycles);
  put_text(" stream ");
  put_decimal(streamed);
  put_text(" frames ");
  put_decimal(first);
  put_text("\n");
  SMCR = 1 << SE | 1 << SM1;
  sleep_cpu();
  return 0;
}
