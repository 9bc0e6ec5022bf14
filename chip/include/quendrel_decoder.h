/*
 * The decoder of the sounds Quendrel writes as C: PCM of 8 or 16 bits,
 * G.711 mu-law, IMA ADPCM in the block layout of WAV format 0x0011 and QOA
 * streams.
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
 * can be asked for; an IMA ADPCM sound is decoded from the start of the
 * block that holds first, a QOA sound from the start of its frame (5120
 * frames, each with its own predictor state). quendrel_decode_at takes first as 32 bits, for
 * sounds of more than 65535 frames on parts whose size_t has 16.
 *
 *   struct quendrel_stream stream;
 *   quendrel_stream_start(&stream, &sound, first);
 *   size_t quendrel_stream_read(&stream, count, out);
 *
 * streams a long sound through a small buffer: each read decodes the next
 * frames (the same samples) and goes on where the last ended, never from a
 * block's or a QOA frame's start again.
 *
 * 8-bit PCM comes out as a player plays it: (v - 128) x 256 for unsigned
 * values, v x 256 for signed ones; mu-law as G.711 expands it.
 *
 * A sound of a bank image (quendrel-cli bank --image) is not in memory: its
 * descriptor's source names the firmware's read function, which fetches
 * bytes of the image (from an SPI flash, an SD card, a file), and offset
 * where the sound starts in it. The decoder reads through a window of
 * QUENDREL_SOURCE_BUFFER bytes (32 unless defined before this header) held
 * in each struct quendrel_reader, and so in each stream: every call of read
 * asks for a whole window of bytes that follow one another (fewer at the
 * end of the sound), each byte of a mono sound's data read once as it
 * streams. A window as large as an IMA ADPCM block makes each block one
 * read. read returns the bytes it fetched; those it could not are taken as
 * zeros. Until the firmware sets read, such a sound holds no frames.
 *
 * A firmware that reads no bank image may define QUENDREL_NO_SOURCE before
 * this header (the same in every file of the program): the reads through a
 * source are then compiled out, with their window (a reader, and so a
 * stream, holds QUENDREL_SOURCE_BUFFER + 6 bytes less RAM), and a sound whose
 * source is not 0 holds no frames: quendrel_decode and quendrel_stream_read
 * give 0 for it and read nothing at offset. The descriptor is the same with
 * or without it, so the C files and headers Quendrel writes compile either
 * way.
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
#define QUENDREL_QOA 3

/* Frames of a QOA frame (the last may hold fewer), 256 slices of 20. */
#define QUENDREL_QOA_FRAME_FRAMES 5120u

/* On AVR, data of more than QUENDREL_OBJECT_BYTES (the largest object
 * avr-gcc makes) is split into parts of QUENDREL_PART_BYTES, the last
 * holding the rest; data of no more is one object, whose address
 * part_address gives for any part. */
#define QUENDREL_PART_BYTES 16384u
#define QUENDREL_OBJECT_BYTES 32767u

/* The bytes of a bank image, as the firmware reads them: read copies count
 * bytes from offset (counted from the image's first byte) to to and returns
 * how many it copied; context is handed to it as it is. */
struct quendrel_source {
  size_t (*read)(void *context, uint32_t offset, uint8_t *to, size_t count);
  void *context;
};

/* Bytes of the window through which a source is read; at least 4 and at
 * most 65535. */
#ifndef QUENDREL_SOURCE_BUFFER
#define QUENDREL_SOURCE_BUFFER 32u
#endif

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
  uint8_t bits;         /* bits a sample as stored: 8 or 16 (PCM), 8 (mu-law), 4 (IMA ADPCM), 3 (QOA) */
  uint8_t codec;        /* QUENDREL_PCM, QUENDREL_ULAW, QUENDREL_IMA_ADPCM or QUENDREL_QOA */
  uint8_t is_signed;    /* PCM: 1 for signed values, 0 for unsigned */
  uint8_t in_flash;     /* AVR: 1 when the data sits in program memory (PROGMEM) */
  const struct quendrel_source *source; /* a bank image's reader; 0 for data in memory */
  uint32_t offset;      /* with a source: the data's first byte in the image */
};

/* The C files written before source and offset were added initialise a
 * descriptor up to in_flash: the two fields are left zero there, data in
 * memory, as C leaves them, and the warning that they are not named says
 * nothing wrong. */
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif

#if defined(__AVR__)
#if FLASHEND > 0xFFFF
/* On a part with more than 64 KiB of flash every object in program memory
 * is read through its far address (24 bits, ELPM), the decoder's own table
 * too: the linker gathers the objects' program memory at the start of flash
 * in link order, so that a large sound linked first puts the table past
 * 64 KiB. (A section that the default linker script keeps low would hold it
 * there, but a project's own script need not.) */
#define QUENDREL_FAR_ADDRESS(object) pgm_get_far_address(object)
#define QUENDREL_READ_FAR(address) pgm_read_byte_far(address)
#define QUENDREL_READ_FAR_WORD(address) pgm_read_word_far(address)
#else
#define QUENDREL_FAR_ADDRESS(object) ((uint32_t)(uint16_t)(object))
#define QUENDREL_READ_FAR(address) pgm_read_byte((const uint8_t *)(uint16_t)(address))
#define QUENDREL_READ_FAR_WORD(address) pgm_read_word((const uint16_t *)(uint16_t)(address))
#endif
/* A table of 16-bit words in program memory: where it lies (taken once,
 * before a loop), and word i of it. */
#define QUENDREL_TABLE PROGMEM
typedef uint32_t quendrel_table_at;
#define QUENDREL_TABLE_AT(table) QUENDREL_FAR_ADDRESS(table)
#define QUENDREL_TABLE_WORD(at, i) ((uint16_t)QUENDREL_READ_FAR_WORD((at) + 2u * (i)))
#else
#define QUENDREL_TABLE
typedef const int16_t *quendrel_table_at;
#define QUENDREL_TABLE_AT(table) (table)
#define QUENDREL_TABLE_WORD(at, i) ((uint16_t)(at)[i])
#endif

/* Reads the data byte after byte from any offset. */
struct quendrel_reader {
  const struct quendrel_sound *sound;
  uint32_t offset;   /* the next byte's offset in the data */
#if defined(__AVR__)
  uint32_t address;  /* its flash address, in split data */
  uint16_t left;     /* bytes of the part left from there; 0: look the part up */
#endif
#if !defined(QUENDREL_NO_SOURCE)
  uint32_t window;   /* with a source: the offset in the data of window's first byte */
  uint16_t filled;   /* bytes of window read; 0: none */
  uint8_t bytes[QUENDREL_SOURCE_BUFFER]; /* with a source: bytes window to window + filled - 1 */
#endif
};

static inline void quendrel_seek(struct quendrel_reader *reader, uint32_t offset) {
#if defined(__AVR__)
  /* Forward within the part: no need to look it up again. */
  if (offset >= reader->offset && offset - reader->offset < reader->left) {
    uint16_t step = (uint16_t)(offset - reader->offset);
    reader->address += step;
    reader->left = (uint16_t)(reader->left - step);
  } else {
    reader->left = 0;
  }
#endif
  reader->offset = offset;
}

static inline void quendrel_start_reader(struct quendrel_reader *reader, const struct quendrel_sound *sound,
                                         uint32_t offset) {
  reader->sound = sound;
  reader->offset = offset;
#if defined(__AVR__)
  reader->address = 0;
  reader->left = 0;
#endif
#if !defined(QUENDREL_NO_SOURCE)
  reader->window = 0;
  reader->filled = 0;
#endif
}

#if !defined(QUENDREL_NO_SOURCE)
/* A source's window moved to start at the reader's offset: one read of a
 * whole window, or of the data left when less is. */
static inline void quendrel_fill_window(struct quendrel_reader *reader) {
  const struct quendrel_sound *sound = reader->sound;
  const uint32_t left = reader->offset < sound->bytes ? sound->bytes - reader->offset : 0;
  const uint16_t want = left < QUENDREL_SOURCE_BUFFER ? (uint16_t)left : (uint16_t)QUENDREL_SOURCE_BUFFER;
  size_t got = 0;
  uint16_t i;
  if (want > 0) got = sound->source->read(sound->source->context, sound->offset + reader->offset, reader->bytes, want);
  for (i = got < want ? (uint16_t)got : want; i < want; ++i) reader->bytes[i] = 0;
  reader->window = reader->offset;
  /* Past the data (which the decoder never asks for) one zero. */
  if (want == 0) reader->bytes[0] = 0;
  reader->filled = want > 0 ? want : 1;
}

/* The byte at the reader's offset read through its source. */
static inline uint8_t quendrel_next_from_source(struct quendrel_reader *reader) {
  if (reader->offset < reader->window || reader->offset - reader->window >= reader->filled)
    quendrel_fill_window(reader);
  return reader->bytes[reader->offset++ - reader->window];
}
#endif

#if defined(__AVR__)
/* Looks up the flash address of the reader's offset and the bytes of its
 * part from there. */
static inline void quendrel_find_part(struct quendrel_reader *reader) {
  uint16_t within = (uint16_t)(reader->offset % QUENDREL_PART_BYTES);
  if (reader->sound->bytes <= QUENDREL_OBJECT_BYTES) {
    /* One object, which may hold more than a part: all of it from there. */
    reader->address = reader->sound->part_address(0) + reader->offset;
    reader->left = (uint16_t)(reader->sound->bytes - reader->offset);
    return;
  }
  reader->address = reader->sound->part_address((uint8_t)(reader->offset / QUENDREL_PART_BYTES)) + within;
  reader->left = (uint16_t)(QUENDREL_PART_BYTES - within);
}
#endif

/* The byte at the reader's offset, which lies within the data. */
static inline uint8_t quendrel_next(struct quendrel_reader *reader) {
  const struct quendrel_sound *sound = reader->sound;
#if defined(__AVR__)
  if (sound->in_flash) {
    uint8_t value;
    if (!sound->part_address) return pgm_read_byte(sound->data + (uint16_t)reader->offset++);
    if (reader->left == 0) quendrel_find_part(reader);
    value = QUENDREL_READ_FAR(reader->address);
    reader->address++;
    reader->left--;
    reader->offset++;
    return value;
  }
#endif
#if !defined(QUENDREL_NO_SOURCE)
  if (sound->source) return quendrel_next_from_source(reader);
#endif
  return sound->data[reader->offset++];
}

/* G.711 mu-law to 16 bits. */
static inline int16_t quendrel_ulaw(uint8_t value) {
  const uint8_t u = (uint8_t)~value;
#if defined(__AVR__) && defined(__AVR_HAVE_MUL__)
  /* The mantissa's 8 bits times 2 to the exponent in one 8 x 8 product,
   * where a 16-bit shift by a count held in a register is a loop. */
  const uint8_t exponent = (uint8_t)((u >> 4) & 7), base = (uint8_t)(((u & 0x0F) << 3) + 0x84);
  uint8_t power = (exponent & 1) ? 2u : 1u;
  int16_t magnitude;
  if (exponent & 2) power = (uint8_t)(power << 2);
  if (exponent & 4) power = (uint8_t)(power << 4);
  magnitude = (int16_t)((uint16_t)base * power);
#else
  const int16_t magnitude = (int16_t)(((int16_t)((u & 0x0F) << 3) + 0x84) << ((u & 0x70) >> 4));
#endif
  return (int16_t)((u & 0x80) ? 0x84 - magnitude : magnitude - 0x84);
}

/* Frames of an IMA ADPCM block of the sound; 0 when the block cannot hold a
 * header and whole groups of 4 bytes of every channel. */
static inline uint32_t quendrel_block_frames(const struct quendrel_sound *sound) {
  uint16_t header = (uint16_t)(4u * sound->channels);
  if (header == 0 || sound->block <= header || (sound->block - header) % header != 0) return 0;
  return (uint32_t)(sound->block - header) / sound->channels * 2u + 1u;
}

/* Bytes of a whole QOA frame of the sound: its header, each channel's
 * state and 256 slices of 8 bytes a channel. */
static inline uint32_t quendrel_qoa_frame_bytes(const struct quendrel_sound *sound) {
  return 8u + (16u + 256u * 8u) * sound->channels;
}

/* Frames the data holds whole, at most sound->frames. */
static inline uint32_t quendrel_frames_held(const struct quendrel_sound *sound) {
  uint32_t held = 0;
  if (sound->channels < 1 || sound->channels > 2) return 0;
#if defined(QUENDREL_NO_SOURCE)
  if (sound->source || (!sound->data && !sound->part_address)) return 0;
#else
  if (sound->source ? !sound->source->read : !sound->data && !sound->part_address) return 0;
#endif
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
    case QUENDREL_QOA: {
      /* After the file header, whole frames, then the slice rows of the
       * last that are there (a frame's header and states first). */
      const uint32_t full = quendrel_qoa_frame_bytes(sound), head = 8u + 16u * sound->channels;
      uint32_t whole, rest, part, left;
      if (sound->bytes < 8u) return 0;
      whole = (sound->bytes - 8u) / full;
      rest = (sound->bytes - 8u) % full;
      if (whole > sound->frames / QUENDREL_QOA_FRAME_FRAMES) return sound->frames;
      left = sound->frames - whole * QUENDREL_QOA_FRAME_FRAMES;
      part = rest >= head ? (rest - head) / (8u * sound->channels) * 20u : 0;
      return whole * QUENDREL_QOA_FRAME_FRAMES + (part < left ? part : left);
    }
    default:
      return 0;
  }
  return held < sound->frames ? held : sound->frames;
}

/* The 4 bytes of a group of IMA ADPCM nibbles at offset (a multiple of 4,
 * so that they never straddle two parts of split data) into bytes: the
 * data's place is looked up once for the 4, not for each byte. */
#if defined(__GNUC__)
__attribute__((always_inline)) /* in the loop over the frames, one call less a group */
#endif
static inline void quendrel_fetch_group(struct quendrel_reader *reader, uint32_t offset, uint8_t *bytes) {
  const struct quendrel_sound *sound = reader->sound;
  quendrel_seek(reader, offset);
#if defined(__AVR__)
  if (sound->in_flash) {
    if (!sound->part_address) {
      const uint8_t *at = sound->data + (uint16_t)offset;
      bytes[0] = pgm_read_byte(at);
      bytes[1] = pgm_read_byte(at + 1);
      bytes[2] = pgm_read_byte(at + 2);
      bytes[3] = pgm_read_byte(at + 3);
    } else {
      uint32_t address;
      if (reader->left == 0) quendrel_find_part(reader);
      address = reader->address;
      bytes[0] = QUENDREL_READ_FAR(address);
      bytes[1] = QUENDREL_READ_FAR(address + 1);
      bytes[2] = QUENDREL_READ_FAR(address + 2);
      bytes[3] = QUENDREL_READ_FAR(address + 3);
      reader->address = address + 4;
      reader->left = (uint16_t)(reader->left - 4);
    }
    reader->offset = offset + 4;
    return;
  }
#endif
#if !defined(QUENDREL_NO_SOURCE)
  if (sound->source) {
    bytes[0] = quendrel_next_from_source(reader);
    bytes[1] = quendrel_next_from_source(reader);
    bytes[2] = quendrel_next_from_source(reader);
    bytes[3] = quendrel_next_from_source(reader);
    return;
  }
#endif
  bytes[0] = sound->data[offset];
  bytes[1] = sound->data[offset + 1];
  bytes[2] = sound->data[offset + 2];
  bytes[3] = sound->data[offset + 3];
  reader->offset = offset + 4;
}

#if defined(__AVR__)
/* A flash address, in 16 bits where the flash ends below 64 KiB. */
#if FLASHEND > 0xFFFF
typedef uint32_t quendrel_flash_at;
#else
typedef uint16_t quendrel_flash_at;
#endif

#endif

/* The decoding state of one channel of an IMA ADPCM block. */
struct quendrel_ima_state {
  int32_t predictor;  /* the last frame's sample */
  uint8_t index;      /* the step index, 0 to 88 */
};

/* Where the IMA ADPCM step table lies, for QUENDREL_TABLE_WORD; the
 * decoder and the player read the one table. */
static inline quendrel_table_at quendrel_ima_steps(void) {
  static const int16_t steps[89] QUENDREL_TABLE = {
      7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
      25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
      88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
      307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
      1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
      3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
      12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
  return QUENDREL_TABLE_AT(steps);
}

#if defined(__GNUC__)
#define QUENDREL_NOINLINE __attribute__((noinline))
#define QUENDREL_ALWAYS_INLINE __attribute__((always_inline))
#else
#define QUENDREL_NOINLINE
#define QUENDREL_ALWAYS_INLINE
#endif

/* The sample an IMA ADPCM nibble makes from the level (the last sample +
 * 32768), which moves in 16 bits and saturates on its carry or borrow, and
 * the step index; both are left at the new sample's. */
QUENDREL_ALWAYS_INLINE static inline int16_t quendrel_ima_nibble(quendrel_table_at step_table, uint16_t *level,
                                                                 uint8_t *index, uint8_t nibble) {
  uint16_t step = QUENDREL_TABLE_WORD(step_table, *index), difference = 0;
  /* The step halved in place, one shift at a time (an 8-bit part shifts a
   * 16-bit word by 2 or 3 in a loop). */
  if (nibble & 4) difference = step;
  step >>= 1;
  if (nibble & 2) difference = (uint16_t)(difference + step);
  step >>= 1;
  if (nibble & 1) difference = (uint16_t)(difference + step);
  difference = (uint16_t)(difference + (step >> 1));
  if (nibble & 8) {
    *level = *level > difference ? (uint16_t)(*level - difference) : 0u;
  } else {
    *level = (uint16_t)(*level + difference);
    if (*level < difference) *level = 0xFFFFu;
  }
  if (nibble & 4) {
    *index = (uint8_t)(*index + ((nibble & 3) + 1) * 2);
    if (*index > 88) *index = 88;
  } else if (*index > 0) {
    --*index;
  }
  return (int16_t)((int32_t)*level - 32768);
}

/* Where quendrel_ima_nibbles reads its bytes: on AVR an address, in flash
 * or in RAM as it is told (a RAM address fits 16 bits), elsewhere the
 * bytes themselves. */
#if defined(__AVR__)
typedef quendrel_flash_at quendrel_ima_at;
#define QUENDREL_IMA_AT(bytes) ((quendrel_ima_at)(uint16_t)(bytes))
#define QUENDREL_IMA_PAST(at, offset) ((quendrel_ima_at)((at) + (offset)))
#define QUENDREL_IMA_BYTE(at, in_flash) ((in_flash) ? QUENDREL_READ_FAR(at) : *(const uint8_t *)(uint16_t)(at))
#else
typedef const uint8_t *quendrel_ima_at;
#define QUENDREL_IMA_AT(bytes) (bytes)
#define QUENDREL_IMA_PAST(at, offset) ((at) + (offset))
#define QUENDREL_IMA_BYTE(at, in_flash) ((void)(in_flash), *(at))
#endif

/* Where the data's first byte lies when the data is one object in memory
 * (on AVR in flash, or in RAM, as *in_flash says), read at that place and
 * its offset; 0 when it is not (split into parts on AVR, or read through a
 * source), and *in_flash 0 then: the group the decoder fetches is in RAM. */
static inline quendrel_ima_at quendrel_object_at(const struct quendrel_sound *sound, uint8_t *in_flash) {
#if defined(__AVR__)
  *in_flash = 0;
  if (!sound->in_flash) return sound->source ? 0 : QUENDREL_IMA_AT(sound->data);
  if (sound->part_address && sound->bytes > QUENDREL_OBJECT_BYTES) return 0;
  *in_flash = 1;
  if (!sound->part_address) return (quendrel_ima_at)(uint16_t)sound->data;
  return (quendrel_ima_at)sound->part_address(0);
#else
  *in_flash = 0;
  return sound->source ? 0 : sound->data;
#endif
}

/* count IMA ADPCM nibbles (at least one) of one channel from nibble
 * position of its bytes, the byte of that nibble at at (in flash when
 * in_flash, on AVR) and the next bytes after it, from the state's sample
 * and step index, which it leaves at the last. Each sample to out, then out
 * moves on by spacing (0: every sample to the one place, for frames only
 * decoded to reach one); returns out moved on past the last. Out of line
 * and small, so that an 8-bit part keeps all it holds in registers. */
QUENDREL_NOINLINE static int16_t *quendrel_ima_nibbles(struct quendrel_ima_state *state, quendrel_ima_at at,
                                                       uint8_t in_flash, uint8_t position, uint16_t count,
                                                       int16_t *out, uint8_t spacing) {
  const quendrel_table_at step_table = quendrel_ima_steps();
  uint16_t level = (uint16_t)(state->predictor + 32768);
  uint8_t index = state->index, byte = 0, odd = position & 1;
  if (odd) {
    byte = QUENDREL_IMA_BYTE(at, in_flash);
    at++;
  }
  do {
    uint8_t nibble;
    if (odd) {
      nibble = (uint8_t)(byte >> 4);
    } else {
      byte = QUENDREL_IMA_BYTE(at, in_flash);
      at++;
      nibble = (uint8_t)(byte & 0x0F);
    }
    odd = (uint8_t)(odd ^ 1u);
    *out = quendrel_ima_nibble(step_table, &level, &index, nibble);
    out += spacing;
  } while (--count);
  state->predictor = (int32_t)level - 32768;
  state->index = index;
  return out;
}

/* Frames from to to - 1 of channel channel of the IMA ADPCM block that
 * starts at byte start; state holds frame from - 1's (from 0 reads the
 * block's header into it) and frame to - 1's afterwards. Frames from keep on
 * go to out, one every channels samples. */
static inline void quendrel_ima_run(struct quendrel_reader *reader, uint32_t start, uint8_t channel,
                                    struct quendrel_ima_state *state, uint32_t from, uint32_t to,
                                    uint32_t keep, int16_t *out) {
  const uint8_t channels = reader->sound->channels;
  const uint16_t stride = (uint16_t)(4u * channels); /* from a group of the channel to its next */
  uint32_t frame = from, group, left, drop;
  uint8_t position, bytes[4], in_flash;
  int16_t dropped;
  const quendrel_ima_at object = quendrel_object_at(reader->sound, &in_flash);
  if (frame == 0) {
    uint16_t low, high;
    quendrel_seek(reader, start + 4u * channel);
    low = quendrel_next(reader);
    high = quendrel_next(reader);
    state->predictor = (int32_t)(low | (high << 8));
    if (state->predictor > 32767) state->predictor -= 65536;
    state->index = quendrel_next(reader);
    if (state->index > 88) state->index = 88;
    if (keep == 0) {
      *out = (int16_t)state->predictor;
      out += channels;
    }
    frame = 1;
  }
  if (frame >= to) return;
  /* Data of one object in memory: read at its place as the nibbles come,
   * with no reader to keep, in runs of at most 65535 frames (those only
   * decoded to reach the first one kept in runs of their own). Nibble
   * frame - 1 of the channel lies in its group (frame - 1) / 8, the low
   * nibble of a byte first. */
  if (object && channels == 1) {
    while (frame < to) {
      const uint32_t nibble = frame - 1;
      uint32_t end = keep > frame && keep < to ? keep : to;
      const quendrel_ima_at at = QUENDREL_IMA_PAST(object, start + 4u + nibble / 2u);
      if (end - frame > 0xFFFFu) end = frame + 0xFFFFu;
      if (frame < keep)
        quendrel_ima_nibbles(state, at, in_flash, (uint8_t)(nibble & 1u), (uint16_t)(end - frame), &dropped, 0);
      else
        out = quendrel_ima_nibbles(state, at, in_flash, (uint8_t)(nibble & 1u), (uint16_t)(end - frame), out, 1);
      frame = end;
    }
    return;
  }
  /* Otherwise a group at a time (of one object: read where it lies; of
   * other data: its 4 bytes fetched at once). */
  position = (uint8_t)((frame - 1) & 7);
  group = start + stride * (1u + (frame - 1) / 8u) + 4u * channel;
  left = to - frame;
  drop = keep > frame ? keep - frame : 0;
  while (left > 0) {
    uint8_t count = (uint8_t)(8u - position), kept;
    quendrel_ima_at at;
    if (count > left) count = (uint8_t)left;
    if (object) {
      at = QUENDREL_IMA_PAST(object, group + (position >> 1));
    } else {
      quendrel_fetch_group(reader, group, bytes);
      at = QUENDREL_IMA_AT(bytes + (position >> 1));
    }
    kept = count;
    if (drop > 0) {
      const uint8_t skipped = count > drop ? (uint8_t)drop : count;
      quendrel_ima_nibbles(state, at, in_flash, position, skipped, &dropped, 0);
      drop -= skipped;
      kept = (uint8_t)(kept - skipped);
      at = QUENDREL_IMA_PAST(at, (uint8_t)(((position + skipped) >> 1) - (position >> 1)));
      position = (uint8_t)(position + skipped);
    }
    if (kept > 0) out = quendrel_ima_nibbles(state, at, in_flash, position, kept, out, channels);
    left -= count;
    position = 0;
    group += stride;
  }
}

/* The predictor of one channel of a QOA frame: its last four samples (the
 * most recent last) and their weights. */
struct quendrel_qoa_state {
  int16_t history[4];
  int16_t weights[4];
};

/* A big-endian 16-bit field of the data as a signed value. */
static inline int16_t quendrel_next_big16(struct quendrel_reader *reader) {
  uint16_t high = quendrel_next(reader), word = (uint16_t)(high << 8 | quendrel_next(reader));
  return (int16_t)(word >= 0x8000u ? (int32_t)word - 65536 : (int32_t)word);
}

/* A weight moved by delta towards the sign of its sample, held in 16 bits
 * (wrapping, as the core's decoder holds it). */
static inline int16_t quendrel_qoa_nudge(int16_t weight, int16_t sample, int16_t delta) {
  uint16_t moved = (uint16_t)((uint16_t)weight + (uint16_t)(sample < 0 ? -delta : delta));
  return (int16_t)(moved >= 0x8000u ? (int32_t)moved - 65536 : (int32_t)moved);
}

/* Where QOA's residuals lie, for QUENDREL_TABLE_WORD: each scale factor's
 * residuals of the codes 0, 2, 4 and 6 (the odd codes are their
 * negatives), round(sf x 0.75, 2.5, 4.5, 7). The decoder and the player
 * read the one table. */
static inline quendrel_table_at quendrel_qoa_residuals(void) {
  static const int16_t residuals[64] QUENDREL_TABLE = {
      1,    3,    5,    7,     5,    18,   32,   49,    16,   53,   95,   147,   34,   113,  203,  315,
      63,   210,  378,  588,   104,  345,  621,  966,   158,  528,  950,  1477,  228,  760,  1368, 2128,
      316,  1053, 1895, 2947,  422,  1405, 2529, 3934,  548,  1828, 3290, 5117,  696,  2320, 4176, 6496,
      868,  2893, 5207, 8099,  1064, 3548, 6386, 9933,  1286, 4288, 7718, 12005, 1536, 5120, 9216, 14336};
  return QUENDREL_TABLE_AT(residuals);
}

/* Frames from to to - 1 of channel channel of the QOA frame that starts at
 * byte start; state holds the predictor after frame from - 1 (from 0 reads
 * the frame's state into it) and after frame to - 1 afterwards. Frames from
 * keep on go to out, one every channels samples. A slice is read a byte at
 * a time as its 3-bit codes are needed: its scale factor in the top 4 bits
 * of its first byte, then 20 codes, the first highest; bits holds the have
 * bits not yet taken at its top, so that each code is taken with shifts of
 * a fixed count, which an 8-bit part makes without a loop. */
static inline void quendrel_qoa_run(struct quendrel_reader *reader, uint32_t start, uint8_t channel,
                                    struct quendrel_qoa_state *state, uint32_t from, uint32_t to,
                                    uint32_t keep, int16_t *out) {
  const quendrel_table_at table = quendrel_qoa_residuals();
  const uint8_t channels = reader->sound->channels;
  const uint32_t slices = start + 8u + 16u * channels + 8u * channel; /* the channel's first slice */
  uint32_t frame = from;
  int16_t h0, h1, h2, h3, w0, w1, w2, w3;
  uint16_t bits = 0;
  uint8_t have = 0, scale = 0, position = (uint8_t)(from % 20u), open = 0;
  if (frame == 0) {
    uint8_t i;
    quendrel_seek(reader, start + 8u + 16u * channel);
    for (i = 0; i < 4; ++i) state->history[i] = quendrel_next_big16(reader);
    for (i = 0; i < 4; ++i) state->weights[i] = quendrel_next_big16(reader);
  }
  if (frame >= to) return;
  h0 = state->history[0], h1 = state->history[1], h2 = state->history[2], h3 = state->history[3];
  w0 = state->weights[0], w1 = state->weights[1], w2 = state->weights[2], w3 = state->weights[3];
  for (; frame < to; ++frame) {
    uint32_t sum;
    uint16_t high;
    int32_t sample;
    int16_t residual, delta;
    uint8_t code;
    if (!open) {
      /* The slice that holds the frame, its codes before it skipped. */
      uint8_t skip;
      quendrel_seek(reader, slices + frame / 20u * 8u * channels);
      bits = quendrel_next(reader);
      scale = (uint8_t)((bits >> 4) * 4u);
      bits = (uint16_t)(bits << 12);
      have = 4;
      for (skip = 0; skip < position; ++skip) {
        if (have < 3) {
          bits = (uint16_t)(bits | (uint16_t)quendrel_next(reader) << (8 - have));
          have = (uint8_t)(have + 8);
        }
        bits = (uint16_t)(bits << 3);
        have = (uint8_t)(have - 3);
      }
      open = 1;
    }
    if (have < 3) {
      bits = (uint16_t)(bits | (uint16_t)quendrel_next(reader) << (8 - have));
      have = (uint8_t)(have + 8);
    }
    code = (uint8_t)(bits >> 13);
    bits = (uint16_t)(bits << 3);
    have = (uint8_t)(have - 3);
    residual = (int16_t)QUENDREL_TABLE_WORD(table, (uint8_t)(scale + (code >> 1)));
    if (code & 1) residual = (int16_t)-residual;
    /* The 32-bit sum of the products, wrapping, shifted down by 13 with
     * its sign (a floor, as an arithmetic shift gives): its signed top 16
     * bits times 8, and the top 3 of the low 16. */
    sum = (uint32_t)((int32_t)w0 * h0) + (uint32_t)((int32_t)w1 * h1) + (uint32_t)((int32_t)w2 * h2) +
          (uint32_t)((int32_t)w3 * h3);
    high = (uint16_t)(sum >> 16);
    sample = (high >= 0x8000u ? (int32_t)high - 65536 : (int32_t)high) * 8 + (int32_t)((uint16_t)sum >> 13) +
             residual;
    if (sample > 32767) sample = 32767;
    else if (sample < -32768) sample = -32768;
    delta = (int16_t)(residual >= 0 ? residual >> 4 : ~(~residual >> 4));
    w0 = quendrel_qoa_nudge(w0, h0, delta);
    w1 = quendrel_qoa_nudge(w1, h1, delta);
    w2 = quendrel_qoa_nudge(w2, h2, delta);
    w3 = quendrel_qoa_nudge(w3, h3, delta);
    h0 = h1, h1 = h2, h2 = h3, h3 = (int16_t)sample;
    if (frame >= keep) {
      *out = h3;
      out += channels;
    }
    if (++position == 20) {
      position = 0;
      open = 0;
    }
  }
  state->history[0] = h0, state->history[1] = h1, state->history[2] = h2, state->history[3] = h3;
  state->weights[0] = w0, state->weights[1] = w1, state->weights[2] = w2, state->weights[3] = w3;
}

/* One PCM or mu-law sample from its bytes (high is 0 for 8-bit ones). */
#define QUENDREL_ULAW_KIND 0
#define QUENDREL_PCM16_KIND 1
#define QUENDREL_PCM8_KIND 2
static inline int16_t quendrel_plain_sample(uint8_t kind, uint16_t flip, uint8_t low, uint8_t high) {
  if (kind == QUENDREL_ULAW_KIND) return quendrel_ulaw(low);
  if (kind == QUENDREL_PCM16_KIND) {
    uint16_t word = (uint16_t)((low | ((uint16_t)high << 8)) ^ flip);
    return (int16_t)(word >= 0x8000u ? (int32_t)word - 65536 : (int32_t)word);
  }
  /* (v - 128) x 256 unsigned, v x 256 signed: the byte, its top bit
   * flipped when unsigned, as the high byte of a signed sample. */
  low = (uint8_t)(low ^ flip);
  return (int16_t)(((int16_t)low - ((low & 0x80) ? 256 : 0)) * 256);
}

/* PCM and mu-law: samples samples from the reader's offset into out. */
static inline void quendrel_plain_run(struct quendrel_reader *reader, uint32_t samples, int16_t *out) {
  const struct quendrel_sound *sound = reader->sound;
  const uint8_t kind = sound->codec == QUENDREL_ULAW ? QUENDREL_ULAW_KIND
                       : sound->bits == 16         ? QUENDREL_PCM16_KIND
                                                   : QUENDREL_PCM8_KIND;
  const uint8_t width = kind == QUENDREL_PCM16_KIND ? 2 : 1;
  const uint16_t flip = sound->codec == QUENDREL_ULAW || sound->is_signed ? 0
                        : kind == QUENDREL_PCM16_KIND                     ? 0x8000u
                                                                          : 0x80u;
  uint32_t i;
#if defined(__AVR__)
  if (sound->in_flash) {
    /* A run of samples at a time from one part, its address kept at hand
     * (a 16-bit sample never straddles two parts: they hold an even number
     * of bytes). */
    while (samples > 0) {
      uint32_t address;
      uint16_t run, j;
      if (sound->part_address) {
        if (reader->left == 0) quendrel_find_part(reader);
        address = reader->address;
        run = (uint16_t)(reader->left / width);
      } else {
        address = (uint16_t)(sound->data + (uint16_t)reader->offset);
        run = (uint16_t)(0x7FFFu / width);
      }
      if (run > samples) run = (uint16_t)samples;
      for (j = 0; j < run; ++j) {
        uint8_t low = QUENDREL_READ_FAR(address), high = 0;
        if (width == 2) high = QUENDREL_READ_FAR(address + 1);
        address += width;
        *out++ = quendrel_plain_sample(kind, flip, low, high);
      }
      reader->address = address;
      reader->left = (uint16_t)(reader->left - (sound->part_address ? run * width : 0));
      reader->offset += (uint32_t)run * width;
      samples -= run;
    }
    return;
  }
#endif
  for (i = 0; i < samples; ++i) {
    uint8_t low = quendrel_next(reader), high = width == 2 ? quendrel_next(reader) : 0;
    out[i] = quendrel_plain_sample(kind, flip, low, high);
  }
}

/* quendrel_decode_at through the reader given, started on the sound: a
 * stream's own, so that a source's window read for its last call serves
 * the next. */
static inline size_t quendrel_decode_through(struct quendrel_reader *reader, uint32_t first, size_t count,
                                             int16_t *out) {
  const struct quendrel_sound *sound = reader->sound;
  const uint32_t held = quendrel_frames_held(sound);
  const uint8_t channels = sound->channels;
  uint32_t frames;
  if (first >= held) return 0;
  frames = held - first;
  /* From here frames is at most count, so that it fits in a size_t. */
  if ((uint32_t)count < frames && (size_t)(uint32_t)count == count) frames = (uint32_t)count;
  if (sound->codec == QUENDREL_IMA_ADPCM) {
    const uint32_t per_block = quendrel_block_frames(sound);
    uint32_t done = 0;
    while (done < frames) {
      const uint32_t frame = first + done;
      const uint32_t block = frame / per_block, within = frame % per_block;
      uint32_t take = per_block - within;
      uint8_t channel;
      if (take > frames - done) take = frames - done;
      for (channel = 0; channel < channels; ++channel) {
        struct quendrel_ima_state state;
        quendrel_ima_run(reader, block * sound->block, channel, &state, 0, within + take, within,
                         out + (size_t)done * channels + channel);
      }
      done += take;
    }
    return (size_t)frames;
  }
  if (sound->codec == QUENDREL_QOA) {
    const uint32_t full = quendrel_qoa_frame_bytes(sound);
    uint32_t done = 0;
    while (done < frames) {
      const uint32_t frame = first + done;
      const uint32_t at = frame / QUENDREL_QOA_FRAME_FRAMES, within = frame % QUENDREL_QOA_FRAME_FRAMES;
      uint32_t take = QUENDREL_QOA_FRAME_FRAMES - within;
      uint8_t channel;
      if (take > frames - done) take = frames - done;
      for (channel = 0; channel < channels; ++channel) {
        struct quendrel_qoa_state state;
        quendrel_qoa_run(reader, 8u + at * full, channel, &state, 0, within + take, within,
                         out + (size_t)done * channels + channel);
      }
      done += take;
    }
    return (size_t)frames;
  }
  quendrel_seek(reader, first * channels * (sound->codec == QUENDREL_PCM && sound->bits == 16 ? 2u : 1u));
  quendrel_plain_run(reader, frames * channels, out);
  return (size_t)frames;
}

static inline size_t quendrel_decode_at(const struct quendrel_sound *sound, uint32_t first, size_t count,
                                        int16_t *out) {
  struct quendrel_reader reader;
  quendrel_start_reader(&reader, sound, 0);
  return quendrel_decode_through(&reader, first, count, out);
}

static inline size_t quendrel_decode(const struct quendrel_sound *sound, size_t first, size_t count,
                                     int16_t *out) {
  if ((size_t)(uint32_t)first != first) return 0;
  return quendrel_decode_at(sound, (uint32_t)first, count, out);
}

/* A sound decoded from one frame on, call after call, as a player streams
 * it: each call goes on from where the last ended, so an IMA ADPCM sound is
 * never decoded from a block's start again. The samples are those
 * quendrel_decode gives for the same frames. */
struct quendrel_stream {
  const struct quendrel_sound *sound;
  struct quendrel_reader reader;
  uint32_t frame;                       /* the next frame */
  uint32_t held;                        /* the frames the data holds (quendrel_frames_held) */
  uint32_t per_block;                   /* IMA ADPCM: frames a block */
  uint32_t block_start;                 /* IMA ADPCM: the byte where the next frame's block starts */
  uint32_t within;                      /* IMA ADPCM: the next frame's place in its block */
  uint8_t going;                        /* 1: ima or qoa holds the frame before it, in its block or frame */
  struct quendrel_ima_state ima[2];     /* IMA ADPCM: each channel's state */
  struct quendrel_qoa_state qoa[2];     /* QOA: each channel's predictor */
};

/* Starts the stream at frame first of the sound. */
static inline void quendrel_stream_start(struct quendrel_stream *stream, const struct quendrel_sound *sound,
                                         uint32_t first) {
  stream->sound = sound;
  stream->frame = first;
  stream->going = 0;
  /* What each read would work out again, with a division or two: once. */
  stream->held = quendrel_frames_held(sound);
  stream->per_block = 0;
  stream->block_start = 0;
  stream->within = 0;
  if (sound->codec == QUENDREL_IMA_ADPCM && stream->held > 0) {
    stream->per_block = quendrel_block_frames(sound);
    stream->block_start = first / stream->per_block * sound->block;
    stream->within = first % stream->per_block;
  }
  quendrel_start_reader(&stream->reader, sound, 0);
}

/* Decodes the stream's next count frames (at most) into out, as
 * quendrel_decode does, and returns how many: 0 at the end of the sound. */
static inline size_t quendrel_stream_read(struct quendrel_stream *stream, size_t count, int16_t *out) {
  const struct quendrel_sound *sound = stream->sound;
  const uint32_t held = stream->held;
  const uint8_t channels = sound->channels;
  uint32_t frames, done = 0;
  if (stream->frame >= held) return 0;
  if (sound->codec != QUENDREL_IMA_ADPCM && sound->codec != QUENDREL_QOA) {
    frames = (uint32_t)quendrel_decode_through(&stream->reader, stream->frame, count, out);
    stream->frame += frames;
    return (size_t)frames;
  }
  frames = held - stream->frame;
  /* From here frames is at most count, so that it fits in a size_t. */
  if ((uint32_t)count < frames && (size_t)(uint32_t)count == count) frames = (uint32_t)count;
  while (done < frames && sound->codec == QUENDREL_QOA) {
    const uint32_t at = stream->frame / QUENDREL_QOA_FRAME_FRAMES, within = stream->frame % QUENDREL_QOA_FRAME_FRAMES;
    uint32_t take = QUENDREL_QOA_FRAME_FRAMES - within;
    uint8_t channel;
    if (take > frames - done) take = frames - done;
    for (channel = 0; channel < channels; ++channel)
      quendrel_qoa_run(&stream->reader, 8u + at * quendrel_qoa_frame_bytes(sound), channel, &stream->qoa[channel],
                       stream->going && within > 0 ? within : 0, within + take, within,
                       out + (size_t)done * channels + channel);
    stream->going = 1;
    stream->frame += take;
    done += take;
  }
  while (done < frames) {
    const uint32_t within = stream->within;
    uint32_t take = stream->per_block - within;
    uint8_t channel;
    if (take > frames - done) take = frames - done;
    for (channel = 0; channel < channels; ++channel)
      quendrel_ima_run(&stream->reader, stream->block_start, channel, &stream->ima[channel],
                       stream->going && within > 0 ? within : 0, within + take, within,
                       out + (size_t)done * channels + channel);
    stream->going = 1;
    stream->frame += take;
    done += take;
    stream->within = within + take;
    if (stream->within == stream->per_block) {
      stream->within = 0;
      stream->block_start += sound->block;
    }
  }
  return (size_t)frames;
}

#endif
