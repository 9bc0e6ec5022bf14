/* A firmware that decodes the sound clip_sound through the decoder header,
 * a few frames at a time, first with quendrel_decode_at from each frame and
 * then through a quendrel_stream, and prints for each a checksum of the
 * samples (FNV-1a over their little-endian bytes) and the frame count:
 *   "sum 0123abcd frames 4000"
 * on the ATmega's UART0 (simavr), through semihosting on the Cortex-M
 * (QEMU) and on standard output on the host. */
#include <stddef.h>
#include <stdint.h>

#include "clip.h"
#include "quendrel_decoder.h"

#if defined(__AVR__)
#include <avr/io.h>
#include <avr/interrupt.h>
#include <avr/sleep.h>

static void start_output(void) {
  UBRR0H = 0;
  UBRR0L = 8;
  UCSR0B = 1 << TXEN0;
}
static void put_char(char c) {
  while (!(UCSR0A & (1 << UDRE0))) {
  }
  UDR0 = (uint8_t)c;
}
static void stop(void) {
  cli();
  SMCR = 1 << SE | 1 << SM1;
  sleep_cpu();
}
#else
#include <stdio.h>
static void start_output(void) {}
static void put_char(char c) { putchar(c); }
static void stop(void) {}
#endif

/* Frames decoded a call: not a divisor of any block, so that calls start
 * inside blocks (a test may choose another). */
#ifndef CHUNK
#define CHUNK 37
#endif

static void put_text(const char *text) {
  while (*text) put_char(*text++);
}

static void put_hex(uint32_t value) {
  int shift;
  for (shift = 28; shift >= 0; shift -= 4) put_char("0123456789abcdef"[(value >> shift) & 15]);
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

static uint32_t sum_of(const int16_t *samples, size_t count, uint32_t sum) {
  size_t i;
  for (i = 0; i < count; ++i) {
    uint16_t v = (uint16_t)samples[i];
    sum = (sum ^ (v & 0xFFu)) * 16777619u;
    sum = (sum ^ (v >> 8)) * 16777619u;
  }
  return sum;
}

static void put_sum(uint32_t sum, uint32_t frames) {
  put_text("sum ");
  put_hex(sum);
  put_text(" frames ");
  put_decimal(frames);
  put_text("\n");
}

int main(void) {
  static int16_t buffer[CHUNK * 2];
  static struct quendrel_stream stream;
  uint32_t sum = 2166136261u, first = 0;
  size_t got;
  start_output();
  while ((got = quendrel_decode_at(&clip_sound, first, CHUNK, buffer)) > 0) {
    sum = sum_of(buffer, got * clip_sound.channels, sum);
    first += (uint32_t)got;
  }
  put_sum(sum, first);
  sum = 2166136261u;
  first = 0;
  quendrel_stream_start(&stream, &clip_sound, 0);
  while ((got = quendrel_stream_read(&stream, CHUNK, buffer)) > 0) {
    sum = sum_of(buffer, got * clip_sound.channels, sum);
    first += (uint32_t)got;
  }
  put_sum(sum, first);
  stop();
  return 0;
}
