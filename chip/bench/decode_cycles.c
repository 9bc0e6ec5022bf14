/* Benchmark firmware for an ATmega328P (or another ATmega) in simavr: the
 * cycles the decoder takes for the whole of clip_sound, 64 frames a call,
 * through quendrel_decode_at from each frame and through a
 * quendrel_stream, counted by Timer1 at the CPU clock; printed on UART0 as
 *   "cycles 1234567 stream 234567 frames 8000"
 * and for a mono IMA ADPCM sound of one object in flash (blocks of 259
 * bytes at most), beside it, the
 * cycles of a plain textbook decoder of the same bytes, a block at a time
 * (its step table in flash), whether its samples are the stream's and the
 * frames it decoded (whole blocks):
 *   " textbook 123456 same 1 of 8080" */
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

/* The textbook decoder, as every description of the codec gives it: a
 * block at a time, its predictor and step index in locals, the step table
 * in flash beside the table of index changes. */
static const uint16_t textbook_steps[89] PROGMEM = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
static const int8_t textbook_index_change[16] PROGMEM = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

static inline int16_t textbook_nibble(int32_t *predictor, int8_t *index, uint8_t nibble) {
  uint16_t step = pgm_read_word(&textbook_steps[*index]);
  int32_t difference = step >> 3;
  if (nibble & 4) difference += step;
  if (nibble & 2) difference += step >> 1;
  if (nibble & 1) difference += step >> 2;
  if (nibble & 8) *predictor -= difference;
  else *predictor += difference;
  if (*predictor > 32767) *predictor = 32767;
  else if (*predictor < -32768) *predictor = -32768;
  *index = (int8_t)(*index + (int8_t)pgm_read_byte(&textbook_index_change[nibble]));
  if (*index < 0) *index = 0;
  else if (*index > 88) *index = 88;
  return (int16_t)*predictor;
}

/* The frames of the mono block of bytes bytes at flash address at into
 * out; returns how many. */
static uint16_t textbook_block(uint16_t at, uint16_t bytes, int16_t *out) {
  int32_t predictor = (int16_t)(pgm_read_byte(at) | pgm_read_byte(at + 1) << 8);
  int8_t index = (int8_t)pgm_read_byte(at + 2);
  uint16_t i, frames = (uint16_t)(2u * (bytes - 4u) + 1u);
  uint8_t byte = 0;
  if (index > 88) index = 88;
  *out++ = (int16_t)predictor;
  for (i = 0; i < frames - 1u; ++i) {
    uint8_t nibble;
    if (i & 1) {
      nibble = byte >> 4;
    } else {
      byte = pgm_read_byte(at + 4u + i / 2u);
      nibble = byte & 0x0F;
    }
    *out++ = textbook_nibble(&predictor, &index, nibble);
  }
  return frames;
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
  if (clip_sound.codec == QUENDREL_IMA_ADPCM && clip_sound.channels == 1 && clip_sound.part_address &&
      clip_sound.bytes <= QUENDREL_OBJECT_BYTES && clip_sound.block <= 259u) {
    static int16_t plain[2 * 255 + 1]; /* a block of 259 bytes at most */
    const uint16_t data = (uint16_t)clip_sound.part_address(0), block = clip_sound.block;
    const uint16_t blocks = (uint16_t)(clip_sound.bytes / block);
    uint16_t b, got, i, j, n, read;
    uint32_t compared = 0;
    uint8_t same = 1;
    start_count();
    for (b = 0; b < blocks; ++b) textbook_block((uint16_t)(data + b * block), block, plain);
    cycles = stop_count();
    /* Again, against the stream, uncounted. */
    quendrel_stream_start(&stream, &clip_sound, 0);
    for (b = 0; same && b < blocks; ++b) {
      got = textbook_block((uint16_t)(data + b * block), block, plain);
      for (i = 0; i < got; i = (uint16_t)(i + n)) {
        n = (uint16_t)(got - i < 64 ? got - i : 64);
        /* The last block's frames past the sound's are not held. */
        read = (uint16_t)quendrel_stream_read(&stream, n, buffer);
        compared += read;
        for (j = 0; j < read; ++j)
          if (plain[i + j] != buffer[j]) same = 0;
      }
    }
    if (compared != clip_sound.frames) same = 0;
    put_text(" textbook ");
    put_decimal(cycles);
    put_text(" same ");
    put_decimal(same);
    put_text(" of ");
    put_decimal((uint32_t)blocks * (uint32_t)(2u * (block - 4u) + 1u));
  }
  put_text("\n");
  SMCR = 1 << SE | 1 << SM1;
  sleep_cpu();
  return 0;
}
