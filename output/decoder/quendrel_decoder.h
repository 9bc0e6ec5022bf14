/*
 * The decoder of the sounds Quendrel writes as C: PCM of 8 or 16 bits,
 * G.711 mu-law and IMA ADPCM in the block layout of WAV format 0x0011.
 * C99 (and C++), no allocation, no floating point, nothing beyond
 * <stdint.h> and <stddef.h> (and <avr/pgmspace.h> on AVR, where the data
 * sits in program memory).
 *
 *   size_t quendrel_decode(const struct quendrel_sound *sound, size_t first,
 *                          size_t count, int16_t *out);
 *
 * decodes frames first to first + count - 1 into out as interleaved signed
 * 16-bit samples (count x channels of them) and returns how many frames it
 * decoded: fewer than count at the end of the sound, 0 past it. Any frame
 * can be asked for, so a long sound streams through a small buffer; an IMA
 * ADPCM sound is decoded from the start of the block that holds first, so
 * asking a block at a time costs nothing extra. quendrel_decode_at takes
 * first as 32 bits, for sounds of more than 65535 frames on parts whose
 * size_t has 16.
 *
 * 8-bit PCM comes out as a player plays it: (v - 128) x 256 for unsigned
 * values, v x 256 for signed ones; mu-law as G.711 expands it.
 */
#ifndef QUENDREL_DECODER_H
#define QUENDREL_DECODER_H

#include <stddef.h>
#include <stdint.h>
#if defined(__AVR__)
#include <avr/pgmspace.h>
#endif

/* quendrel_sound.codec */
#define QUENDREL_PCM 0
#define QUENDREL_ULAW 1
#define QUENDREL_IMA_ADPCM 2

/* On AVR, data of more than 32767 bytes (the largest object avr-gcc makes)
 * is split into parts of this many bytes, the last holding the rest. */
#define QUENDREL_PART_BYTES 16384u

/* One sound: its data and how to read it. */
struct quendrel_sound {
  const uint8_t *data;  /* the encoded bytes; 0 in the C written for avr, whose data
                           may lie past the 64 KiB a pointer reaches */
  uint32_t (*part_address)(uint8_t part); /* avr: the flash address of data part number part
                                             (QUENDREL_PART_BYTES each); 0: read through data */
  uint32_t bytes;       /* bytes of data */
  uint32_t frames;      /* frames the data decodes to */
  uint32_t rate;        /* frames per second */
  uint32_t loop_start;  /* first frame of the loop */
  uint32_t loop_end;    /* the frame after the loop; equal to loop_start: no loop */
  uint16_t block;       /* IMA ADPCM: bytes a block; 0 for the other codecs */
  uint8_t channels;     /* 1 or 2 (any other count decodes nothing) */
  uint8_t bits;         /* bits a sample as stored: 8 or 16 (PCM), 8 (mu-law), 4 (IMA ADPCM) */
  uint8_t codec;        /* QUENDREL_PCM, QUENDREL_ULAW or QUENDREL_IMA_ADPCM */
  uint8_t is_signed;    /* PCM: 1 for signed values, 0 for unsigned */
  uint8_t in_flash;     /* AVR: 1 when the data sits in program memory (PROGMEM) */
};

#if defined(__AVR__)
#if FLASHEND > 0xFFFF
/* The address of an object in program memory, past the first 64 KiB too. */
#define QUENDREL_FAR_ADDRESS(object) pgm_get_far_address(object)
#define QUENDREL_READ_FAR(address) pgm_read_byte_far(address)
#else
#define QUENDREL_FAR_ADDRESS(object) ((uint32_t)(uint16_t)(object))
#define QUENDREL_READ_FAR(address) pgm_read_byte((const uint8_t *)(uint16_t)(address))
#endif
#define QUENDREL_TABLE PROGMEM
#define QUENDREL_TABLE_WORD(table, i) ((int16_t)pgm_read_word(&(table)[i]))
#else
#define QUENDREL_TABLE
#define QUENDREL_TABLE_WORD(table, i) ((table)[i])
#endif

/* Reads the data byte after byte from any offset. */
struct quendrel_reader {
  const struct quendrel_sound *sound;
  uint32_t offset;   /* the next byte's offset in the data */
#if defined(__AVR__)
  uint32_t address;  /* its flash address, in split data */
  uint16_t left;     /* bytes of the part left from there; 0: look the part up */
#endif
};

static inline void quendrel_seek(struct quendrel_reader *reader, uint32_t offset) {
  reader->offset = offset;
#if defined(__AVR__)
  reader->left = 0;
#endif
}

/* The byte at the reader's offset, which lies within the data. */
static inline uint8_t quendrel_next(struct quendrel_reader *reader) {
  const struct quendrel_sound *sound = reader->sound;
#if defined(__AVR__)
  if (sound->in_flash) {
    uint8_t value;
    if (!sound->part_address) return pgm_read_byte(sound->data + (uint16_t)reader->offset++);
    if (reader->left == 0) {
      uint16_t within = (uint16_t)(reader->offset % QUENDREL_PART_BYTES);
      reader->address = sound->part_address((uint8_t)(reader->offset / QUENDREL_PART_BYTES)) + within;
      reader->left = (uint16_t)(QUENDREL_PART_BYTES - within);
    }
    value = QUENDREL_READ_FAR(reader->address);
    reader->address++;
    reader->left--;
    reader->offset++;
    return value;
  }
#endif
  return sound->data[reader->offset++];
}

/* G.711 mu-law to 16 bits. */
static inline int16_t quendrel_ulaw(uint8_t value) {
  uint8_t u = (uint8_t)~value;
  int16_t magnitude = (int16_t)(((int16_t)((u & 0x0F) << 3) + 0x84) << ((u & 0x70) >> 4));
  return (int16_t)((u & 0x80) ? 0x84 - magnitude : magnitude - 0x84);
}

/* Frames of an IMA ADPCM block of the sound; 0 when the block cannot hold a
 * header and whole groups of 4 bytes of every channel. */
static inline uint32_t quendrel_block_frames(const struct quendrel_sound *sound) {
  uint16_t header = (uint16_t)(4u * sound->channels);
  if (header == 0 || sound->block <= header || (sound->block - header) % header != 0) return 0;
  return (uint32_t)(sound->block - header) / sound->channels * 2u + 1u;
}

/* Frames the data holds whole, at most sound->frames. */
static inline uint32_t quendrel_frames_held(const struct quendrel_sound *sound) {
  uint32_t held = 0;
  if (sound->channels < 1 || sound->channels > 2) return 0;
  if (!sound->data && !sound->part_address) return 0;
  switch (sound->codec) {
    case QUENDREL_PCM:
      if (sound->bits == 8) held = sound->bytes / sound->channels;
      else if (sound->bits == 16) held = sound->bytes / 2u / sound->channels;
      break;
    case QUENDREL_ULAW:
      held = sound->bytes / sound->channels;
      break;
    case QUENDREL_IMA_ADPCM: {
      uint32_t per_block = quendrel_block_frames(sound);
      uint32_t header = 4u * sound->channels, rest;
      if (per_block == 0) return 0;
      held = sound->bytes / sound->block * per_block;
      rest = sound->bytes % sound->block;
      if (rest >= header) held += 1u + (rest - header) / header * 8u;
      break;
    }
    default:
      return 0;
  }
  return held < sound->frames ? held : sound->frames;
}

/* Channel channel of frames first to first + count - 1 of one IMA ADPCM
 * block, which starts at byte start, into out (every channels-th sample). */
static inline void quendrel_ima_block(struct quendrel_reader *reader, uint32_t start, uint8_t channel,
                                      uint32_t first, uint32_t count, int16_t *out) {
  static const int16_t steps[89] QUENDREL_TABLE = {
      7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
      25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
      88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
      307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
      1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
      3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
      12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
  const uint8_t channels = reader->sound->channels;
  const uint32_t end = first + count;
  uint32_t frame;
  int32_t predictor;
  uint8_t index, byte = 0;
  uint16_t low, high;
  quendrel_seek(reader, start + 4u * channel);
  low = quendrel_next(reader);
  high = quendrel_next(reader);
  predictor = (int32_t)(low | (high << 8));
  if (predictor > 32767) predictor -= 65536;
  index = quendrel_next(reader);
  if (index > 88) index = 88;
  if (first == 0) out[0] = (int16_t)predictor;
  for (frame = 1; frame < end; ++frame) {
    uint32_t k = frame - 1;
    uint8_t nibble;
    int32_t step, difference;
    if ((k & 7) == 0) quendrel_seek(reader, start + 4u * channels * (1u + k / 8u) + 4u * channel);
    if ((k & 1) == 0) {
      byte = quendrel_next(reader);
      nibble = byte & 0x0F;
    } else {
      nibble = byte >> 4;
    }
    step = QUENDREL_TABLE_WORD(steps, index);
    difference = step >> 3;
    if (nibble & 4) difference += step;
    if (nibble & 2) difference += step >> 1;
    if (nibble & 1) difference += step >> 2;
    if (nibble & 8) predictor -= difference;
    else predictor += difference;
    if (predictor > 32767) predictor = 32767;
    if (predictor < -32768) predictor = -32768;
    if (nibble & 4) {
      index = (uint8_t)(index + ((nibble & 3) + 1) * 2);
      if (index > 88) index = 88;
    } else if (index > 0) {
      --index;
    }
    if (frame >= first) out[(size_t)(frame - first) * channels] = (int16_t)predictor;
  }
}

static inline size_t quendrel_decode_at(const struct quendrel_sound *sound, uint32_t first, size_t count,
                                        int16_t *out) {
  struct quendrel_reader reader;
  const uint32_t held = quendrel_frames_held(sound);
  const uint8_t channels = sound->channels;
  uint32_t frames, i;
  if (first >= held) return 0;
  frames = held - first;
  if ((uint32_t)count < frames && (size_t)(uint32_t)count == count) frames = (uint32_t)count;
  reader.sound = sound;
  if (sound->codec == QUENDREL_IMA_ADPCM) {
    const uint32_t per_block = quendrel_block_frames(sound);
    uint32_t done = 0;
    while (done < frames) {
      const uint32_t frame = first + done;
      const uint32_t block = frame / per_block, within = frame % per_block;
      uint32_t take = per_block - within;
      uint8_t channel;
      if (take > frames - done) take = frames - done;
      for (channel = 0; channel < channels; ++channel)
        quendrel_ima_block(&reader, block * sound->block, channel, within, take,
                           out + (size_t)done * channels + channel);
      done += take;
    }
    return frames;
  }
  {
    const uint32_t samples = frames * channels;
    const uint8_t width = sound->codec == QUENDREL_PCM && sound->bits == 16 ? 2 : 1;
    quendrel_seek(&reader, first * channels * width);
    for (i = 0; i < samples; ++i) {
      uint8_t value = quendrel_next(&reader);
      if (sound->codec == QUENDREL_ULAW) {
        out[i] = quendrel_ulaw(value);
      } else if (width == 1) {
        out[i] = (int16_t)(((int16_t)value - (sound->is_signed ? ((value & 0x80) ? 256 : 0) : 128)) * 256);
      } else {
        uint16_t word = (uint16_t)(value | ((uint16_t)quendrel_next(&reader) << 8));
        if (!sound->is_signed) word ^= 0x8000u;
        out[i] = (int16_t)(word >= 0x8000u ? (int32_t)word - 65536 : (int32_t)word);
      }
    }
  }
  return frames;
}

static inline size_t quendrel_decode(const struct quendrel_sound *sound, size_t first, size_t count,
                                     int16_t *out) {
  if ((size_t)(uint32_t)first != first) return 0;
  return quendrel_decode_at(sound, (uint32_t)first, count, out);
}

#endif
