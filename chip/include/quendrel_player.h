/*
 * A player for the sounds Quendrel writes as C: up to QUENDREL_PLAYER_VOICES
 * sounds at once, mixed to one channel of signed 16-bit samples, one sample
 * a call for a timer interrupt or a buffer at a time for I2S or DMA. C99
 * (and C++), no allocation, no floating point; built on quendrel_decoder.h.
 *
 *   static struct quendrel_player player;
 *   quendrel_player_init(&player, 8000);
 *   quendrel_player_start(&player, &door_sound, 256);   (256: unity gain;
 *                                                          -1: not started)
 *   int16_t sample = quendrel_player_next(&player);     (in the interrupt)
 *   quendrel_player_fill(&player, buffer, 256);         (or a buffer)
 *
 * The mix: each busy voice's sample (a stereo sound's as (L + R) >> 1)
 * times its gain (Q8: 256 is unity), summed in 32 bits, shifted right by 8
 * (arithmetically) and saturated to 16 bits. A voice decodes one frame of
 * its sound a sample: it keeps its decoder's state from sample to sample,
 * so no sample costs a block's decoding again, and a looping sound keeps
 * the state it had at loop_start (taken when the voice first passes it), so
 * the wrap costs a copy of that state and nothing more.
 *
 * A sound whose rate is not the player's is stepped to it at the nearest
 * frame, without interpolation: sample n of the voice is frame
 * floor(n x step + 1/2), step being the sound's rate over the player's in
 * 16.16 fixed point (rounded down, and below 255 frames a sample). At the
 * player's own rate step is 1: the samples are those quendrel_decode gives.
 *
 * quendrel_player_start, _stop and _set_gain may be called from the main
 * program while an interrupt on the same core calls quendrel_player_next:
 * a voice is handed over to the interrupt only once it is whole.
 *
 * QOA sounds play where QUENDREL_PLAYER_QOA is defined before this header,
 * the same in every file of the program (it changes struct
 * quendrel_player): each voice then holds a QOA decoder's state twice (now
 * and at loop_start), about 100 bytes more RAM, and the player's code grows
 * by QOA's. A voice decodes a QOA frame's predictor from its header once,
 * each slice's codes once as they come, and a frame a sample. Without the
 * macro quendrel_player_start refuses a QOA sound (-1), and a firmware pays
 * nothing for it. A sound of a bank image (a source set) is refused either
 * way: its reads do not belong in an interrupt; stream it.
 */
#ifndef QUENDREL_PLAYER_H
#define QUENDREL_PLAYER_H

#include "quendrel_decoder.h"

#if defined(__AVR__)
#include <avr/io.h>
#endif

#ifndef QUENDREL_PLAYER_VOICES
#define QUENDREL_PLAYER_VOICES 4
#endif

/* The highest gain: above it the 32-bit sum of every voice could overflow.
 * A higher gain counts as this one (16383, 64 times, with 4 voices). */
#define QUENDREL_PLAYER_GAIN_MAX ((uint16_t)(65535u / (QUENDREL_PLAYER_VOICES)))

/* Stores to memory are not moved past this point by the compiler. */
#if defined(__GNUC__)
#define QUENDREL_PLAYER_BARRIER() __asm__ __volatile__("" ::: "memory")
#else
#define QUENDREL_PLAYER_BARRIER() ((void)0)
#endif

/* Out of line, and no warning where a file includes the header and calls
 * none of them. */
#if defined(__GNUC__)
#define QUENDREL_PLAYER_OUTLINE static __attribute__((noinline, unused))
#define QUENDREL_PLAYER_INLINE static inline __attribute__((always_inline))
#else
#define QUENDREL_PLAYER_OUTLINE static
#define QUENDREL_PLAYER_INLINE static inline
#endif

/* The rare turns of the per-sample path (a part looked up, a loop's state
 * kept or taken back) stay out of line, so that the path itself stays
 * small and keeps its registers. */
#define QUENDREL_PLAYER_COLD QUENDREL_PLAYER_OUTLINE

#if defined(__AVR__)
/* A byte's address: 16 bits where the flash ends below 64 KiB. */
#if FLASHEND > 0xFFFF
typedef uint32_t quendrel_player_address;
#else
typedef uint16_t quendrel_player_address;
#endif
#endif

/* Where a voice's cursor lies: a flash (or RAM) address on AVR, an offset
 * in the data elsewhere. */
#if defined(__AVR__)
typedef quendrel_player_address quendrel_player_place;
#define QUENDREL_PLAYER_PLACE(cursor) ((cursor).address)
#else
typedef uint32_t quendrel_player_place;
#define QUENDREL_PLAYER_PLACE(cursor) ((cursor).offset)
#endif

/* Where a voice reads the next byte of its data. */
struct quendrel_player_cursor {
#if defined(__AVR__)
  quendrel_player_address address; /* flash (or RAM) address of the byte; with left 0 in split data, its offset
                                      within part */
  uint16_t left;    /* bytes of the part from address; 0: look part up first */
  uint8_t part;     /* split data: the number of the part */
#else
  uint32_t offset; /* the byte's offset in the data */
#endif
};

/* All a voice needs to decode its next frame; copied at loop_start. */
struct quendrel_player_decoder {
  struct quendrel_player_cursor cursor[2]; /* IMA ADPCM stereo: one a channel; otherwise [0] */
  uint16_t level[2];                       /* IMA ADPCM: each channel's last sample + 32768 */
  uint8_t index[2];                        /* IMA ADPCM: each channel's step index */
  uint8_t byte[2];                         /* IMA ADPCM: the byte whose high nibble comes next */
  uint8_t nibble;                          /* IMA ADPCM: nibbles of the group decoded, 0 to 7 */
  uint16_t groups;                         /* IMA ADPCM: groups of the block left; 0: a header next */
};

#if defined(QUENDREL_PLAYER_QOA)
/* One channel of a QOA voice: its predictor and the codes of its slice. */
struct quendrel_player_qoa_channel {
  int16_t history[4]; /* the last four samples, the most recent last */
  int16_t weights[4]; /* their weights */
  uint16_t bits;      /* the slice's codes not yet taken, the next at the top */
  uint8_t scale;      /* the slice's scale factor times 4: its row of the residuals */
};

/* All a QOA voice needs to decode its next frame; copied at loop_start. */
struct quendrel_player_qoa {
  struct quendrel_player_cursor cursor[2];        /* each channel's next byte */
  struct quendrel_player_qoa_channel channel[2];  /* [0] alone for mono */
  uint8_t have;     /* bits of codes each channel's bits holds */
  uint8_t left;     /* frames of the slice left; 0: a slice next */
  uint16_t slices;  /* slices of the QOA frame left; 0: a frame's header next */
};
#endif

/* One voice. The fields of the per-sample path come first: on AVR they
 * then lie within the 64 bytes an offset from a pointer reaches. */
struct quendrel_player_voice {
  volatile uint8_t busy;               /* while the voice plays, how quendrel_player_next plays it
                                          (QUENDREL_PLAYER_THROUGH_MOVE, _FAST_...); 0 when it is free */
  int16_t sample;                      /* the sample that plays next */
  uint16_t gain;                       /* Q8 */
  uint8_t (*move)(struct quendrel_player_voice *v);  /* moves on to the next sample: frame, or take at another rate */
  uint8_t (*frame)(struct quendrel_player_voice *v); /* decodes the next frame into sample (0: the voice ended):
                                                        one for each kind of data */
  const struct quendrel_sound *sound;
  uint16_t until;                      /* frames to decode before the next turn (loop start, loop end, end)... */
  uint16_t until_high;                 /* ... and 65536 more for each: the per-sample path counts 16 bits */
  quendrel_player_place stop;          /* 8-bit PCM and mu-law in line: where the cursor meets the next turn,
                                          which until and until_high then do not count */
  uint8_t flip;                        /* PCM: the bits an unsigned sample flips */
  uint16_t group_count;                /* IMA ADPCM: groups of 8 frames a block */
  struct quendrel_player_decoder now;  /* the state for the next frame */
  uint16_t phase;                      /* the fraction of a frame the voice is into its sound (16.16) */
  uint16_t step_fraction;              /* frames a sample: the fraction (16.16) */
  uint8_t step_whole;                  /* ... and the whole frames */
  uint8_t kind;                        /* how the data is read: QUENDREL_PLAYER_... */
  uint8_t turn;                        /* what comes at until 0: QUENDREL_PLAYER_END, _LOOP_START, _LOOP_END */
  uint16_t loop_until;                 /* until and until_high after a loop's turn: loop_end - loop_start, ... */
  uint16_t loop_until_high;            /* ... less the borrow of until's decrement at a multiple of 65536 */
  struct quendrel_player_decoder loop; /* the state for frame loop_start, once passed */
#if defined(QUENDREL_PLAYER_QOA)
  struct quendrel_player_qoa qoa;      /* QOA: the state for the next frame */
  struct quendrel_player_qoa qoa_loop; /* QOA: the state for frame loop_start, once passed */
#endif
};

struct quendrel_player {
  struct quendrel_player_voice voice[QUENDREL_PLAYER_VOICES];
  uint32_t rate; /* frames a second of the output */
};

/* quendrel_player_voice.kind */
#define QUENDREL_PLAYER_PCM8 0
#define QUENDREL_PLAYER_PCM16 1
#define QUENDREL_PLAYER_ULAW 2
#define QUENDREL_PLAYER_IMA 3
#define QUENDREL_PLAYER_QOA_KIND 8
#define QUENDREL_PLAYER_STEREO 4 /* added to the codec's kind */

/* quendrel_player_voice.busy of a voice that plays: a mono voice at the
 * player's rate of 8-bit PCM, mu-law or IMA ADPCM data that is one object
 * in memory (on AVR, in flash) plays in quendrel_player_next's own line;
 * any other through its move. */
#define QUENDREL_PLAYER_FAST_PCM8 1
#define QUENDREL_PLAYER_FAST_ULAW 2
#define QUENDREL_PLAYER_FAST_IMA 3
#define QUENDREL_PLAYER_THROUGH_MOVE 4

/* quendrel_player_voice.turn */
#define QUENDREL_PLAYER_END 0
#define QUENDREL_PLAYER_LOOP_START 1
#define QUENDREL_PLAYER_LOOP_END 2

/* Sets the cursor on byte offset of the sound's data. */
static inline void quendrel_player_seek(struct quendrel_player_cursor *cursor, const struct quendrel_sound *sound,
                                        uint32_t offset) {
#if defined(__AVR__)
  if (sound->part_address && sound->bytes > QUENDREL_OBJECT_BYTES) {
    cursor->part = (uint8_t)(offset / QUENDREL_PART_BYTES);
    cursor->address = (quendrel_player_address)(offset % QUENDREL_PART_BYTES);
    cursor->left = 0;
  } else {
    /* One object (in RAM, in the first 64 KiB of flash, or anywhere in
     * flash through part_address, which gives it for any part): never a
     * part to look up. */
    const uint32_t start = sound->part_address ? sound->part_address(0) : (uint32_t)(uint16_t)sound->data;
    cursor->address = (quendrel_player_address)(start + offset);
    cursor->left = 0xFFFFu;
    cursor->part = 0;
  }
#else
  (void)sound;
  cursor->offset = offset;
#endif
}

/* Moves the cursor count bytes on, count at most a part. */
QUENDREL_PLAYER_INLINE void quendrel_player_skip(struct quendrel_player_cursor *cursor, uint8_t count) {
#if defined(__AVR__)
  if (cursor->left == 0) {
    cursor->address = (quendrel_player_address)(cursor->address + count); /* still within the part to look up */
  } else if (count < cursor->left) {
    cursor->address = (quendrel_player_address)(cursor->address + count);
    cursor->left = (uint16_t)(cursor->left - count);
  } else {
    /* Into the next part, looked up when it is read. */
    cursor->address = (quendrel_player_address)(count - cursor->left);
    cursor->part++;
    cursor->left = 0;
  }
#else
  cursor->offset += count;
#endif
}

#if defined(__AVR__)
/* Looks up the flash address of the cursor's part. */
QUENDREL_PLAYER_COLD void quendrel_player_find_part(struct quendrel_player_cursor *cursor,
                                                    const struct quendrel_sound *sound) {
  uint16_t within = (uint16_t)cursor->address;
  cursor->address = (quendrel_player_address)(sound->part_address(cursor->part) + within);
  cursor->left = (uint16_t)(QUENDREL_PART_BYTES - within);
}
#endif

/* The byte at the cursor, which moves on past it. */
QUENDREL_PLAYER_INLINE uint8_t quendrel_player_byte(struct quendrel_player_cursor *cursor,
                                           const struct quendrel_sound *sound) {
#if defined(__AVR__)
  uint8_t value;
  if (cursor->left == 0) quendrel_player_find_part(cursor, sound);
  if (sound->in_flash) value = QUENDREL_READ_FAR(cursor->address);
  else value = *(const uint8_t *)(uint16_t)cursor->address;
  if (--cursor->left) {
    cursor->address++;
  } else {
    cursor->address = 0;
    cursor->part++;
  }
  return value;
#else
  return sound->data[cursor->offset++];
#endif
}

/* The byte at the cursor of a voice whose data is one object (on AVR, in
 * flash), which moves on past it: no part to look up, nothing counted. */
QUENDREL_PLAYER_INLINE uint8_t quendrel_player_object_byte(struct quendrel_player_cursor *cursor,
                                                           const struct quendrel_sound *sound) {
#if defined(__AVR__)
  const quendrel_player_address address = cursor->address;
  (void)sound;
  cursor->address = (quendrel_player_address)(address + 1u);
  return QUENDREL_READ_FAR(address);
#else
  return sound->data[cursor->offset++];
#endif
}

/* The byte at the cursor, read as an object's (object 1) or through the
 * parts and memory of any data (0). */
QUENDREL_PLAYER_INLINE uint8_t quendrel_player_read(struct quendrel_player_cursor *cursor,
                                                    const struct quendrel_sound *sound, uint8_t object) {
  return object ? quendrel_player_object_byte(cursor, sound) : quendrel_player_byte(cursor, sound);
}

/* The sample of one IMA ADPCM channel a nibble makes. The level is the
 * sample + 32768, so that the sum is held in 16 bits and saturates on its
 * carry or borrow. The decoder's quendrel_ima_nibble makes the same step
 * on a level and an index it is pointed to: through the voice's fields
 * avr-gcc gives the interrupt 25 cycles more with it. */
QUENDREL_PLAYER_INLINE int16_t quendrel_player_ima_nibble(struct quendrel_player_decoder *d, uint8_t channel,
                                                          uint8_t nibble) {
  uint8_t index = d->index[channel];
  uint16_t step = QUENDREL_TABLE_WORD(quendrel_ima_steps(), index), difference = 0, level = d->level[channel];
  /* The step halved in place, one shift at a time (an 8-bit part shifts
   * a 16-bit word by 2 or 3 in a loop), so that few registers hold it. */
  if (nibble & 4) difference = step;
  step >>= 1;
  if (nibble & 2) difference = (uint16_t)(difference + step);
  step >>= 1;
  if (nibble & 1) difference = (uint16_t)(difference + step);
  difference = (uint16_t)(difference + (step >> 1));
  if (nibble & 8) {
    level = level > difference ? (uint16_t)(level - difference) : 0u;
  } else {
    level = (uint16_t)(level + difference);
    if (level < difference) level = 0xFFFFu;
  }
  if (nibble & 4) {
    index = (uint8_t)(index + ((nibble & 3) + 1) * 2);
    if (index > 88) index = 88;
  } else if (index > 0) {
    --index;
  }
  d->index[channel] = index;
  d->level[channel] = level;
  return (int16_t)((int32_t)level - 32768);
}

/* The next sample of one IMA ADPCM channel, its header read first at a
 * block's start (by the caller). */
QUENDREL_PLAYER_INLINE int16_t quendrel_player_ima(struct quendrel_player_decoder *d, uint8_t channel,
                                                   const struct quendrel_sound *sound, uint8_t object) {
  uint8_t nibble;
  if (!(d->nibble & 1)) {
    d->byte[channel] = quendrel_player_read(&d->cursor[channel], sound, object);
    nibble = d->byte[channel] & 0x0F;
  } else {
    nibble = (uint8_t)(d->byte[channel] >> 4);
  }
  return quendrel_player_ima_nibble(d, channel, nibble);
}

/* An IMA ADPCM block's header for one channel: its first sample. */
QUENDREL_PLAYER_INLINE int16_t quendrel_player_ima_header(struct quendrel_player_decoder *d, uint8_t channel,
                                                          const struct quendrel_sound *sound, uint8_t object) {
  struct quendrel_player_cursor *cursor = &d->cursor[channel];
  const uint8_t low = quendrel_player_read(cursor, sound, object);
  const uint8_t high = quendrel_player_read(cursor, sound, object);
  const uint8_t index = quendrel_player_read(cursor, sound, object);
  const uint16_t level = (uint16_t)((uint16_t)(low | (uint16_t)high << 8) ^ 0x8000u);
  if (object) {
#if defined(__AVR__)
    cursor->address = (quendrel_player_address)(cursor->address + 1u);
#else
    cursor->offset++;
#endif
  } else {
    quendrel_player_skip(cursor, 1);
  }
  d->index[channel] = index > 88 ? 88 : index;
  d->level[channel] = level;
  return (int16_t)((int32_t)level - 32768);
}

/* The next frame of mono IMA ADPCM: a block's header, or a nibble. */
QUENDREL_PLAYER_INLINE int16_t quendrel_player_ima_mono(struct quendrel_player_voice *v, uint8_t object) {
  struct quendrel_player_decoder *d = &v->now;
  int16_t sample;
  if (d->groups == 0) {
    d->groups = v->group_count;
    d->nibble = 0;
    return quendrel_player_ima_header(d, 0, v->sound, object);
  }
  sample = quendrel_player_ima(d, 0, v->sound, object);
  if (++d->nibble == 8) {
    d->nibble = 0;
    d->groups--;
  }
  return sample;
}

#if defined(QUENDREL_PLAYER_QOA)
/* A big-endian 16-bit field, as a signed value. */
QUENDREL_PLAYER_INLINE int16_t quendrel_player_big16(uint8_t high, uint8_t low) {
  const uint16_t word = (uint16_t)((uint16_t)high << 8 | low);
  return (int16_t)(word >= 0x8000u ? (int32_t)word - 65536 : (int32_t)word);
}

/* The four big-endian 16-bit fields at the cursor into to, the cursor
 * moved on past them: in one run from the address where they lie within
 * one part, with no part to look up between them (a QOA frame's header
 * holds 8 or 16 fields, all read in one interrupt), otherwise a byte at a
 * time. */
QUENDREL_PLAYER_COLD void quendrel_player_qoa_fields(struct quendrel_player_cursor *cursor,
                                                    const struct quendrel_sound *sound, int16_t *to) {
  uint8_t i, high;
#if defined(__AVR__)
  if (cursor->left > 8) {
    quendrel_player_address address = cursor->address;
    for (i = 0; i < 4; ++i, address += 2) {
      if (sound->in_flash) {
        to[i] = quendrel_player_big16(QUENDREL_READ_FAR(address), QUENDREL_READ_FAR(address + 1));
      } else {
        const uint8_t *at = (const uint8_t *)(uint16_t)address;
        to[i] = quendrel_player_big16(at[0], at[1]);
      }
    }
    cursor->address = address;
    cursor->left = (uint16_t)(cursor->left - 8);
    return;
  }
#endif
  for (i = 0; i < 4; ++i) {
    high = quendrel_player_byte(cursor, sound);
    to[i] = quendrel_player_big16(high, quendrel_player_byte(cursor, sound));
  }
}

/* A QOA frame's header (its channels, rate, frames and size: those of the
 * descriptor), then each channel's history and weights, read into the
 * voice's predictors; each channel's cursor then on its first slice. In
 * stereo the first channel's cursor stands 8 bytes before the header: on
 * the second channel's last slice of the frame before, or on the stream's
 * header. */
QUENDREL_PLAYER_COLD void quendrel_player_qoa_header(struct quendrel_player_qoa *q, const struct quendrel_sound *sound,
                                                     uint8_t channels) {
  uint8_t c;
  quendrel_player_skip(&q->cursor[0], (uint8_t)(8u * channels));
  for (c = 0; c < channels; ++c) {
    quendrel_player_qoa_fields(&q->cursor[0], sound, q->channel[c].history);
    quendrel_player_qoa_fields(&q->cursor[0], sound, q->channel[c].weights);
  }
  if (channels == 2) {
    q->cursor[1] = q->cursor[0];
    quendrel_player_skip(&q->cursor[1], 8);
  }
  q->slices = 256;
}

/* Opens the next slice of each channel (at a QOA frame's start, its
 * header read first): its scale factor, and its first code's bits. Each
 * channel's cursor then reads its slice's other 7 bytes as the codes need
 * them, and skips the other channel's slice after it. */
QUENDREL_PLAYER_COLD void quendrel_player_qoa_slice(struct quendrel_player_qoa *q, const struct quendrel_sound *sound,
                                                    uint8_t channels) {
  uint8_t c;
  if (q->slices == 0) {
    quendrel_player_qoa_header(q, sound, channels);
  } else if (channels == 2) {
    quendrel_player_skip(&q->cursor[0], 8);
    quendrel_player_skip(&q->cursor[1], 8);
  }
  q->slices--;
  for (c = 0; c < channels; ++c) {
    uint8_t first = quendrel_player_byte(&q->cursor[c], sound);
    q->channel[c].scale = (uint8_t)((first >> 4) * 4u);
    q->channel[c].bits = (uint16_t)((uint16_t)first << 12);
  }
  q->have = 4;
  q->left = 20;
}

/* A weight moved by up, or down when its sample is negative, held in 16
 * bits (wrapping): quendrel_qoa_nudge with the negative worked out once. */
QUENDREL_PLAYER_INLINE int16_t quendrel_player_qoa_nudge(int16_t weight, int16_t sample, uint16_t up, uint16_t down) {
  uint16_t moved = (uint16_t)((uint16_t)weight + (sample < 0 ? down : up));
  return (int16_t)(moved >= 0x8000u ? (int32_t)moved - 65536 : (int32_t)moved);
}

/* A QOA channel's prediction: the 32-bit sum, wrapping, of its four
 * products of weight and history; each weight is then moved by up, or by
 * down where its sample is negative, and the history moved on by one (its
 * most recent sample left for the caller to set). On an AVR with a
 * multiplier, in one pass over the state: each product made of four 8-bit
 * ones added into the sum in place (as quendrel_player_mix adds its own,
 * both factors signed here), the weight and the sample moved while they are
 * at hand. avr-gcc otherwise calls its 16 x 16 -> 32 routine for each
 * product, spills the registers it takes, and reads the state again. */
QUENDREL_PLAYER_INLINE uint32_t quendrel_player_qoa_predict(struct quendrel_player_qoa_channel *ch, uint16_t up,
                                                           uint16_t down) {
#if defined(__AVR__) && defined(__AVR_HAVE_MUL__)
  uint32_t sum;
  uint8_t zero, h_low, h_high, w_low, w_high;
  /* Product i: history at h, its weight at w; the weight's move (down when
   * the sample's top bit is set); the sample stored at to, a place down. */
#define QUENDREL_PLAYER_QOA_STEP(h, w)                                                           \
  "ldd %[h_low], Z+" #h "\n\t"                                                                   \
  "ldd %[h_high], Z+" #h "+1\n\t"                                                                \
  "ldd %[w_low], Z+" #w "\n\t"                                                                   \
  "ldd %[w_high], Z+" #w "+1\n\t"                                                                \
  "mul %[h_low], %[w_low]\n\t" /* bits 0 to 15 */                                                \
  "add %A[sum], r0\n\t"                                                                         \
  "adc %B[sum], r1\n\t"                                                                         \
  "adc %C[sum], %[zero]\n\t"                                                                    \
  "adc %D[sum], %[zero]\n\t"                                                                    \
  "muls %[h_high], %[w_high]\n\t" /* bits 16 to 31, signed */                                    \
  "add %C[sum], r0\n\t"                                                                         \
  "adc %D[sum], r1\n\t"                                                                         \
  "mulsu %[h_high], %[w_low]\n\t" /* bits 8 to 23, signed: its sign out of bit 31 first */       \
  "sbc %D[sum], %[zero]\n\t"                                                                    \
  "add %B[sum], r0\n\t"                                                                         \
  "adc %C[sum], r1\n\t"                                                                         \
  "adc %D[sum], %[zero]\n\t"                                                                    \
  "mulsu %[w_high], %[h_low]\n\t"                                                               \
  "sbc %D[sum], %[zero]\n\t"                                                                    \
  "add %B[sum], r0\n\t"                                                                         \
  "adc %C[sum], r1\n\t"                                                                         \
  "adc %D[sum], %[zero]\n\t"                                                                    \
  "sbrc %[h_high], 7\n\t"                                                                       \
  "rjmp 1f\n\t"                                                                                 \
  "add %[w_low], %A[up]\n\t"                                                                    \
  "adc %[w_high], %B[up]\n\t"                                                                   \
  "rjmp 2f\n"                                                                                    \
  "1:\n\t"                                                                                      \
  "sub %[w_low], %A[up]\n\t" /* down is up's negative */                                        \
  "sbc %[w_high], %B[up]\n"                                                                      \
  "2:\n\t"                                                                                      \
  "std Z+" #w ", %[w_low]\n\t"                                                                  \
  "std Z+" #w "+1, %[w_high]\n\t"
#define QUENDREL_PLAYER_QOA_DOWN(to)                                                             \
  "std Z+" #to ", %[h_low]\n\t"                                                                 \
  "std Z+" #to "+1, %[h_high]\n\t"
  __asm__("clr %[zero]\n\t"
          "clr %A[sum]\n\t"
          "clr %B[sum]\n\t"
          "movw %C[sum], %A[sum]\n\t"
          QUENDREL_PLAYER_QOA_STEP(0, 8)
          QUENDREL_PLAYER_QOA_STEP(2, 10)
          QUENDREL_PLAYER_QOA_DOWN(0)
          QUENDREL_PLAYER_QOA_STEP(4, 12)
          QUENDREL_PLAYER_QOA_DOWN(2)
          QUENDREL_PLAYER_QOA_STEP(6, 14)
          QUENDREL_PLAYER_QOA_DOWN(4)
          "clr __zero_reg__"
          : [sum] "=&r"(sum), [zero] "=&r"(zero), [h_low] "=&a"(h_low), [h_high] "=&a"(h_high),
            [w_low] "=&a"(w_low), [w_high] "=&a"(w_high), "+m"(*ch)
          : "z"(ch), [up] "r"(up));
  (void)down;
#undef QUENDREL_PLAYER_QOA_STEP
#undef QUENDREL_PLAYER_QOA_DOWN
  return sum;
#else
  int16_t *h = ch->history, *w = ch->weights;
  const uint32_t sum = (uint32_t)((int32_t)w[0] * h[0]) + (uint32_t)((int32_t)w[1] * h[1]) +
                       (uint32_t)((int32_t)w[2] * h[2]) + (uint32_t)((int32_t)w[3] * h[3]);
  w[0] = quendrel_player_qoa_nudge(w[0], h[0], up, down);
  w[1] = quendrel_player_qoa_nudge(w[1], h[1], up, down);
  w[2] = quendrel_player_qoa_nudge(w[2], h[2], up, down);
  w[3] = quendrel_player_qoa_nudge(w[3], h[3], up, down);
  h[0] = h[1];
  h[1] = h[2];
  h[2] = h[3];
  return sum;
#endif
}

/* One sample of a QOA channel from its code, its predictor moved on: the
 * arithmetic of quendrel_qoa_run, sample for sample. */
QUENDREL_PLAYER_INLINE int16_t quendrel_player_qoa_sample(struct quendrel_player_qoa_channel *ch, uint8_t code) {
  int16_t residual = (int16_t)QUENDREL_TABLE_WORD(quendrel_qoa_residuals(), (uint8_t)(ch->scale + (code >> 1)));
  uint16_t up, high;
  uint32_t sum;
  int32_t sample;
  if (code & 1) residual = (int16_t)-residual;
  up = (uint16_t)(residual >= 0 ? residual >> 4 : ~(~residual >> 4));
  sum = quendrel_player_qoa_predict(ch, up, (uint16_t)-up);
  /* The sum shifted down by 13 with its sign: its signed top 16 bits times
   * 8, and the top 3 of the low 16. */
  high = (uint16_t)(sum >> 16);
  sample = (high >= 0x8000u ? (int32_t)high - 65536 : (int32_t)high) * 8 + (int32_t)((uint16_t)sum >> 13) + residual;
  if (sample > 32767) sample = 32767;
  else if (sample < -32768) sample = -32768;
  ch->history[3] = (int16_t)sample;
  return (int16_t)sample;
}

/* The next frame of a QOA voice as one sample, of 1 or 2 channels. The
 * codes are taken 3 bits at a time from the top of each channel's bits,
 * which takes the slice's next byte whenever fewer than 3 are left: have
 * runs 4, 1, 6, 3, 0, 5, 2, 7 and again, the same for both channels. */
QUENDREL_PLAYER_INLINE int16_t quendrel_player_qoa(struct quendrel_player_qoa *q, const struct quendrel_sound *sound,
                                                  uint8_t channels) {
  int32_t sum = 0;
  uint8_t c, have;
  if (q->left == 0) quendrel_player_qoa_slice(q, sound, channels);
  have = q->have;
  for (c = 0; c < channels; ++c) {
    struct quendrel_player_qoa_channel *ch = &q->channel[c];
    uint16_t bits = ch->bits;
    if (have < 3) {
      /* Below the have bits left: constant shifts, which an 8-bit part
       * makes without a loop. */
      const uint16_t next = (uint16_t)((uint16_t)quendrel_player_byte(&q->cursor[c], sound) << 8);
      bits = (uint16_t)(bits | (have == 0 ? next : have == 1 ? next >> 1 : next >> 2));
    }
    ch->bits = (uint16_t)(bits << 3);
    sum += quendrel_player_qoa_sample(ch, (uint8_t)(bits >> 13));
  }
  q->have = (uint8_t)(have < 3 ? have + 5 : have - 3);
  q->left--;
  return channels == 2 ? (int16_t)(sum >> 1) : (int16_t)sum;
}

/* Copies a QOA voice's state, of its one channel or both, field by field:
 * avr-gcc copies a whole structure a byte at a time in a loop, which a
 * loop's wrap would pay for. */
QUENDREL_PLAYER_COLD void quendrel_player_qoa_keep(struct quendrel_player_qoa *to, const struct quendrel_player_qoa *from,
                                                  uint8_t kind) {
  const uint8_t channels = kind == QUENDREL_PLAYER_QOA_KIND + QUENDREL_PLAYER_STEREO ? 2 : 1;
  uint8_t c;
  for (c = 0; c < channels; ++c) {
    struct quendrel_player_qoa_channel *t = &to->channel[c];
    const struct quendrel_player_qoa_channel *f = &from->channel[c];
#if defined(__AVR__)
    to->cursor[c].address = from->cursor[c].address;
    to->cursor[c].left = from->cursor[c].left;
    to->cursor[c].part = from->cursor[c].part;
#else
    to->cursor[c] = from->cursor[c];
#endif
    t->history[0] = f->history[0];
    t->history[1] = f->history[1];
    t->history[2] = f->history[2];
    t->history[3] = f->history[3];
    t->weights[0] = f->weights[0];
    t->weights[1] = f->weights[1];
    t->weights[2] = f->weights[2];
    t->weights[3] = f->weights[3];
    t->bits = f->bits;
    t->scale = f->scale;
  }
  to->have = from->have;
  to->left = from->left;
  to->slices = from->slices;
}
#endif

/* The voice's next frame as one sample, for data of the kind. */
QUENDREL_PLAYER_INLINE int16_t quendrel_player_frame_of(struct quendrel_player_voice *v, uint8_t kind) {
  const struct quendrel_sound *sound = v->sound;
  struct quendrel_player_decoder *d = &v->now;
  uint8_t low, high;
  switch (kind) {
    case QUENDREL_PLAYER_PCM8:
      return quendrel_plain_sample(QUENDREL_PCM8_KIND, v->flip, quendrel_player_byte(&d->cursor[0], sound), 0);
    case QUENDREL_PLAYER_PCM16:
      low = quendrel_player_byte(&d->cursor[0], sound);
      high = quendrel_player_byte(&d->cursor[0], sound);
      return quendrel_plain_sample(QUENDREL_PCM16_KIND, (uint16_t)(v->flip << 8), low, high);
    case QUENDREL_PLAYER_ULAW:
      return quendrel_ulaw(quendrel_player_byte(&d->cursor[0], sound));
    case QUENDREL_PLAYER_IMA:
      return quendrel_player_ima_mono(v, 0);
    case QUENDREL_PLAYER_PCM8 + QUENDREL_PLAYER_STEREO: {
      int16_t left = quendrel_plain_sample(QUENDREL_PCM8_KIND, v->flip, quendrel_player_byte(&d->cursor[0], sound), 0);
      int16_t right = quendrel_plain_sample(QUENDREL_PCM8_KIND, v->flip, quendrel_player_byte(&d->cursor[0], sound), 0);
      return (int16_t)(((int32_t)left + right) >> 1);
    }
    case QUENDREL_PLAYER_PCM16 + QUENDREL_PLAYER_STEREO: {
      int16_t left, right;
      low = quendrel_player_byte(&d->cursor[0], sound);
      high = quendrel_player_byte(&d->cursor[0], sound);
      left = quendrel_plain_sample(QUENDREL_PCM16_KIND, (uint16_t)(v->flip << 8), low, high);
      low = quendrel_player_byte(&d->cursor[0], sound);
      high = quendrel_player_byte(&d->cursor[0], sound);
      right = quendrel_plain_sample(QUENDREL_PCM16_KIND, (uint16_t)(v->flip << 8), low, high);
      return (int16_t)(((int32_t)left + right) >> 1);
    }
    case QUENDREL_PLAYER_ULAW + QUENDREL_PLAYER_STEREO: {
      int16_t left = quendrel_ulaw(quendrel_player_byte(&d->cursor[0], sound));
      int16_t right = quendrel_ulaw(quendrel_player_byte(&d->cursor[0], sound));
      return (int16_t)(((int32_t)left + right) >> 1);
    }
#if defined(QUENDREL_PLAYER_QOA)
    case QUENDREL_PLAYER_QOA_KIND:
      return quendrel_player_qoa(&v->qoa, sound, 1);
    case QUENDREL_PLAYER_QOA_KIND + QUENDREL_PLAYER_STEREO:
      return quendrel_player_qoa(&v->qoa, sound, 2);
#endif
    default: { /* IMA ADPCM stereo: the channels' groups of 4 bytes alternate */
      int32_t sum;
      if (d->groups == 0) {
        d->groups = v->group_count;
        d->nibble = 0;
        sum = quendrel_player_ima_header(d, 0, sound, 0);
        sum += quendrel_player_ima_header(d, 1, sound, 0);
        quendrel_player_skip(&d->cursor[0], 4);
        quendrel_player_skip(&d->cursor[1], 4);
        return (int16_t)(sum >> 1);
      }
      sum = quendrel_player_ima(d, 0, sound, 0);
      sum += quendrel_player_ima(d, 1, sound, 0);
      if (++d->nibble == 8) {
        d->nibble = 0;
        d->groups--;
        quendrel_player_skip(&d->cursor[0], 4);
        quendrel_player_skip(&d->cursor[1], 4);
      }
      return (int16_t)(sum >> 1);
    }
  }
}

/* Copies the part of a decoder's state that data of the kind uses, so
 * that a loop's wrap copies no more than it must: PCM and mu-law hold all
 * theirs in the first cursor, mono IMA ADPCM in its first channel's
 * fields and the block's counts. */
static inline void quendrel_player_keep(struct quendrel_player_decoder *to, const struct quendrel_player_decoder *from,
                                        uint8_t kind) {
  if (kind == QUENDREL_PLAYER_IMA + QUENDREL_PLAYER_STEREO) {
    *to = *from;
    return;
  }
  /* Field by field: avr-gcc copies a whole structure a byte at a time in
   * a loop. */
#if defined(__AVR__)
  to->cursor[0].address = from->cursor[0].address;
  to->cursor[0].left = from->cursor[0].left;
  to->cursor[0].part = from->cursor[0].part;
#else
  to->cursor[0] = from->cursor[0];
#endif
  if (kind == QUENDREL_PLAYER_IMA) {
    to->level[0] = from->level[0];
    to->index[0] = from->index[0];
    to->byte[0] = from->byte[0];
    to->nibble = from->nibble;
    to->groups = from->groups;
  }
}

/* Sets the frames to decode before the next turn. */
static inline void quendrel_player_until(struct quendrel_player_voice *v, uint32_t frames) {
  v->until = (uint16_t)frames;
  v->until_high = (uint16_t)(frames >> 16);
}

/* A loop's turn of a QOA voice: its state kept at loop_start (to_loop 1)
 * or taken back at loop_end (0), and nothing else, which its decoder does
 * not use; 0 for a voice of another codec (and without QOA). */
static inline uint8_t quendrel_player_qoa_turn(struct quendrel_player_voice *v, uint8_t to_loop) {
#if defined(QUENDREL_PLAYER_QOA)
  if (v->kind >= QUENDREL_PLAYER_QOA_KIND) {
    if (to_loop) quendrel_player_qoa_keep(&v->qoa_loop, &v->qoa, v->kind);
    else quendrel_player_qoa_keep(&v->qoa, &v->qoa_loop, v->kind);
    return 1;
  }
#endif
  (void)v;
  (void)to_loop;
  return 0;
}

/* At until 0: the next 65536 frames when until_high holds them (until,
 * decremented next, then counts them); otherwise keeps the state at
 * loop_start, takes it back at loop_end, or ends the voice (0) at the end
 * of its sound. */
QUENDREL_PLAYER_COLD uint8_t quendrel_player_turn(struct quendrel_player_voice *v) {
  if (v->until_high) {
    v->until_high--;
    return 1;
  }
  if (v->turn == QUENDREL_PLAYER_LOOP_START) {
    if (!quendrel_player_qoa_turn(v, 1)) quendrel_player_keep(&v->loop, &v->now, v->kind);
    v->turn = QUENDREL_PLAYER_LOOP_END;
  } else if (v->turn == QUENDREL_PLAYER_LOOP_END) {
    if (!quendrel_player_qoa_turn(v, 0)) quendrel_player_keep(&v->now, &v->loop, v->kind);
  } else {
    v->busy = 0;
    return 0;
  }
  v->until = v->loop_until;
  v->until_high = v->loop_until_high;
  return 1;
}

/* What a loop's turn keeps and takes back for a voice that plays in line:
 * its cursor's address, and for mono IMA ADPCM its channel's state and
 * the block's counts. */
QUENDREL_PLAYER_INLINE void quendrel_player_object_keep(struct quendrel_player_decoder *to,
                                                        const struct quendrel_player_decoder *from, uint8_t ima) {
#if defined(__AVR__)
  to->cursor[0].address = from->cursor[0].address;
#else
  to->cursor[0].offset = from->cursor[0].offset;
#endif
  if (ima) {
    to->level[0] = from->level[0];
    to->index[0] = from->index[0];
    to->byte[0] = from->byte[0];
    to->nibble = from->nibble;
    to->groups = from->groups;
  }
}

/* A voice that plays in line counts the frame it decodes next, its turn
 * taken in line too: 0 when the voice ended there. */
QUENDREL_PLAYER_INLINE uint8_t quendrel_player_object_count(struct quendrel_player_voice *v, uint8_t ima) {
  uint16_t until = v->until;
  if (until == 0) {
    if (v->until_high) {
      v->until_high--; /* until, decremented below, then counts 65536 */
    } else {
      if (v->turn == QUENDREL_PLAYER_LOOP_START) {
        quendrel_player_object_keep(&v->loop, &v->now, ima);
        v->turn = QUENDREL_PLAYER_LOOP_END;
      } else if (v->turn == QUENDREL_PLAYER_LOOP_END) {
        quendrel_player_object_keep(&v->now, &v->loop, ima);
      } else {
        v->busy = 0;
        return 0;
      }
      until = v->loop_until;
      v->until_high = v->loop_until_high;
    }
  }
  v->until = (uint16_t)(until - 1u);
  return 1;
}

/* The next frame of a voice for each kind, each its own small function
 * (which saves only the registers its kind uses): the turn first when one
 * is due; 0 when the voice ended there. */
#define QUENDREL_PLAYER_FRAME(name, kind)                                     \
  QUENDREL_PLAYER_OUTLINE uint8_t name(struct quendrel_player_voice *v) {     \
    if (v->until == 0 && !quendrel_player_turn(v)) return 0;                  \
    v->until--; /* from 0 after a turn of until_high: 65535 */                \
    v->sample = quendrel_player_frame_of(v, kind);                            \
    return 1;                                                                 \
  }
QUENDREL_PLAYER_FRAME(quendrel_player_pcm8_frame, QUENDREL_PLAYER_PCM8)
QUENDREL_PLAYER_FRAME(quendrel_player_pcm16_frame, QUENDREL_PLAYER_PCM16)
QUENDREL_PLAYER_FRAME(quendrel_player_ulaw_frame, QUENDREL_PLAYER_ULAW)
QUENDREL_PLAYER_FRAME(quendrel_player_ima_frame, QUENDREL_PLAYER_IMA)
QUENDREL_PLAYER_FRAME(quendrel_player_pcm8_stereo_frame, QUENDREL_PLAYER_PCM8 + QUENDREL_PLAYER_STEREO)
QUENDREL_PLAYER_FRAME(quendrel_player_pcm16_stereo_frame, QUENDREL_PLAYER_PCM16 + QUENDREL_PLAYER_STEREO)
QUENDREL_PLAYER_FRAME(quendrel_player_ulaw_stereo_frame, QUENDREL_PLAYER_ULAW + QUENDREL_PLAYER_STEREO)
QUENDREL_PLAYER_FRAME(quendrel_player_ima_stereo_frame, QUENDREL_PLAYER_IMA + QUENDREL_PLAYER_STEREO)
#if defined(QUENDREL_PLAYER_QOA)
QUENDREL_PLAYER_FRAME(quendrel_player_qoa_frame, QUENDREL_PLAYER_QOA_KIND)
QUENDREL_PLAYER_FRAME(quendrel_player_qoa_stereo_frame, QUENDREL_PLAYER_QOA_KIND + QUENDREL_PLAYER_STEREO)
#endif

/* Moves a busy voice of a sound at another rate on to its next sample (or
 * ends it at the end of its sound): the frames its step takes. A voice at
 * the player's rate moves by its frame alone, with no phase to step. */
QUENDREL_PLAYER_OUTLINE uint8_t quendrel_player_take(struct quendrel_player_voice *v) {
  const uint16_t before = v->phase;
  uint16_t frames;
  v->phase = (uint16_t)(before + v->step_fraction);
  frames = (uint16_t)(v->step_whole + (v->phase < before ? 1u : 0u));
  for (; frames > 0; --frames)
    if (!v->frame(v)) return 0;
  return 1;
}

static inline void quendrel_player_init(struct quendrel_player *p, uint32_t rate) {
  uint8_t i;
  for (i = 0; i < QUENDREL_PLAYER_VOICES; ++i) {
    p->voice[i].busy = 0;
    p->voice[i].sound = 0;
  }
  p->rate = rate;
}

static inline int quendrel_player_busy(const struct quendrel_player *p, int voice) {
  if (voice < 0 || voice >= QUENDREL_PLAYER_VOICES) return 0;
  return p->voice[voice].busy != 0;
}

static inline void quendrel_player_stop(struct quendrel_player *p, int voice) {
  if (voice < 0 || voice >= QUENDREL_PLAYER_VOICES) return;
  p->voice[voice].busy = 0;
}

static inline void quendrel_player_set_gain(struct quendrel_player *p, int voice, uint16_t gain) {
#if defined(__AVR__)
  uint8_t sreg;
#endif
  if (voice < 0 || voice >= QUENDREL_PLAYER_VOICES) return;
  if (gain > QUENDREL_PLAYER_GAIN_MAX) gain = QUENDREL_PLAYER_GAIN_MAX;
#if defined(__AVR__)
  /* Two bytes, which the interrupt must not see half written. */
  sreg = SREG;
  __asm__ __volatile__("cli" ::: "memory");
  p->voice[voice].gain = gain;
  SREG = sreg;
#else
  p->voice[voice].gain = gain;
#endif
}

/* The sound's rate over the player's, 16.16, below 255. */
static inline void quendrel_player_step(struct quendrel_player_voice *v, uint32_t from, uint32_t to) {
  uint32_t whole, rest;
  uint16_t fraction = 0;
  uint8_t bit;
  if (from == 0 || to == 0 || from == to) {
    v->step_whole = 1;
    v->step_fraction = 0;
    return;
  }
  whole = from / to;
  rest = from % to;
  if (whole > 254) {
    v->step_whole = 254;
    v->step_fraction = 0xFFFFu;
    return;
  }
  /* Long division, a bit at a time: rest stays below to. */
  for (bit = 0; bit < 16; ++bit) {
    fraction = (uint16_t)(fraction << 1);
    if (rest >= to - rest) {
      rest -= to - rest;
      fraction |= 1;
    } else {
      rest += rest;
    }
  }
  v->step_whole = (uint8_t)whole;
  v->step_fraction = fraction;
}

/* 1 when the sound's data is one object that quendrel_player_object_byte
 * reads: on AVR, in flash and never split into parts. */
static inline uint8_t quendrel_player_one_object(const struct quendrel_sound *s) {
#if defined(__AVR__)
  return s->in_flash && (!s->part_address || s->bytes <= QUENDREL_OBJECT_BYTES);
#else
  (void)s;
  return 1;
#endif
}

/* How quendrel_player_next plays a voice just started. */
static inline uint8_t quendrel_player_way(const struct quendrel_player_voice *v) {
  if (v->move == v->frame && quendrel_player_one_object(v->sound)) {
    if (v->kind == QUENDREL_PLAYER_PCM8) return QUENDREL_PLAYER_FAST_PCM8;
    if (v->kind == QUENDREL_PLAYER_ULAW) return QUENDREL_PLAYER_FAST_ULAW;
    if (v->kind == QUENDREL_PLAYER_IMA) return QUENDREL_PLAYER_FAST_IMA;
  }
  return QUENDREL_PLAYER_THROUGH_MOVE;
}

static inline int quendrel_player_start(struct quendrel_player *p, const struct quendrel_sound *s, uint16_t gain) {
  struct quendrel_player_voice *v = 0;
  uint32_t held, loop_end;
  uint8_t way;
  int i;
  /* Its voices play sounds in memory: one of a bank image (read through
   * its source, too slow for an interrupt) plays through a quendrel_stream,
   * as a QOA sound does without QUENDREL_PLAYER_QOA. */
  if (!s || s->source) return -1;
#if !defined(QUENDREL_PLAYER_QOA)
  if (s->codec == QUENDREL_QOA) return -1;
#endif
  held = quendrel_frames_held(s);
  if (held == 0) return -1;
  for (i = 0; i < QUENDREL_PLAYER_VOICES; ++i) {
    if (!p->voice[i].busy) {
      v = &p->voice[i];
      break;
    }
  }
  if (!v) return -1;
  v->sound = s;
  v->gain = gain > QUENDREL_PLAYER_GAIN_MAX ? QUENDREL_PLAYER_GAIN_MAX : gain;
  v->kind = s->codec == QUENDREL_IMA_ADPCM ? QUENDREL_PLAYER_IMA
            : s->codec == QUENDREL_ULAW    ? QUENDREL_PLAYER_ULAW
            : s->bits == 16                ? QUENDREL_PLAYER_PCM16
                                           : QUENDREL_PLAYER_PCM8;
#if defined(QUENDREL_PLAYER_QOA)
  if (s->codec == QUENDREL_QOA) v->kind = QUENDREL_PLAYER_QOA_KIND;
#endif
  if (s->channels == 2) v->kind = (uint8_t)(v->kind + QUENDREL_PLAYER_STEREO);
  switch (v->kind) {
    case QUENDREL_PLAYER_PCM8: v->frame = quendrel_player_pcm8_frame; break;
    case QUENDREL_PLAYER_PCM16: v->frame = quendrel_player_pcm16_frame; break;
    case QUENDREL_PLAYER_ULAW: v->frame = quendrel_player_ulaw_frame; break;
    case QUENDREL_PLAYER_IMA: v->frame = quendrel_player_ima_frame; break;
    case QUENDREL_PLAYER_PCM8 + QUENDREL_PLAYER_STEREO: v->frame = quendrel_player_pcm8_stereo_frame; break;
    case QUENDREL_PLAYER_PCM16 + QUENDREL_PLAYER_STEREO: v->frame = quendrel_player_pcm16_stereo_frame; break;
    case QUENDREL_PLAYER_ULAW + QUENDREL_PLAYER_STEREO: v->frame = quendrel_player_ulaw_stereo_frame; break;
#if defined(QUENDREL_PLAYER_QOA)
    case QUENDREL_PLAYER_QOA_KIND: v->frame = quendrel_player_qoa_frame; break;
    case QUENDREL_PLAYER_QOA_KIND + QUENDREL_PLAYER_STEREO: v->frame = quendrel_player_qoa_stereo_frame; break;
#endif
    default: v->frame = quendrel_player_ima_stereo_frame; break;
  }
  v->flip = s->codec == QUENDREL_PCM && !s->is_signed ? 0x80u : 0;
  v->group_count = 0;
  if (s->codec == QUENDREL_IMA_ADPCM)
    v->group_count = (uint16_t)((quendrel_block_frames(s) - 1u) / 8u);
  quendrel_player_seek(&v->now.cursor[0], s, 0);
  quendrel_player_seek(&v->now.cursor[1], s, 4);
  v->now.groups = 0;
  v->now.nibble = 0;
#if defined(QUENDREL_PLAYER_QOA)
  /* The first frame's header next (in stereo, the stream's header before
   * it, as a slice of the second channel comes before each later one). */
  quendrel_player_seek(&v->qoa.cursor[0], s, s->channels == 2 ? 0 : 8);
  v->qoa.slices = 0;
  v->qoa.left = 0;
#endif
  /* A loop that does not lie within the frames held plays as far as it does. */
  loop_end = s->loop_end < held ? s->loop_end : held;
  if (s->loop_start < loop_end) {
    const uint32_t frames = loop_end - s->loop_start;
    v->loop_until = (uint16_t)frames;
    /* until, 0 of a multiple of 65536, is decremented next: the borrow. */
    v->loop_until_high = (uint16_t)((frames >> 16) - (v->loop_until == 0 ? 1u : 0u));
    quendrel_player_until(v, s->loop_start);
    v->turn = QUENDREL_PLAYER_LOOP_START;
  } else {
    v->loop_until = 0;
    v->loop_until_high = 0;
    quendrel_player_until(v, held);
    v->turn = QUENDREL_PLAYER_END;
  }
  /* Frame 0 decoded, as the sample that plays first. */
  v->phase = 0x8000u;
  v->step_whole = 1;
  v->step_fraction = 0;
  v->sample = 0;
  quendrel_player_take(v);
  quendrel_player_step(v, s->rate, p->rate);
  v->move = v->step_whole != 1 || v->step_fraction != 0 ? quendrel_player_take : v->frame;
  way = quendrel_player_way(v);
  /* 8-bit PCM and mu-law in line: the turn where the cursor meets it and,
   * before the loop's start, where the loop ends. */
  if (way == QUENDREL_PLAYER_FAST_PCM8 || way == QUENDREL_PLAYER_FAST_ULAW) {
    const quendrel_player_place next = QUENDREL_PLAYER_PLACE(v->now.cursor[0]);
    v->stop = (quendrel_player_place)(next + v->until + ((uint32_t)v->until_high << 16));
    if (v->turn == QUENDREL_PLAYER_LOOP_START)
      QUENDREL_PLAYER_PLACE(v->loop.cursor[0]) = (quendrel_player_place)(v->stop + (loop_end - s->loop_start));
  }
  QUENDREL_PLAYER_BARRIER();
  v->busy = way;
  return i;
}

/* sum + sample x gain. On an AVR with a multiplier, four 8-bit products
 * added into the sum in place: avr-gcc otherwise calls its 16 x 16 -> 32
 * routine and adds its result, at twice the cycles. The sample is signed
 * and the gain not: each product of the sample's high byte is signed
 * (mulsu), and the one that lands in bits 8 to 23 is sign-extended into
 * bit 31 by taking its sign (the carry mulsu leaves) from the top byte. */
QUENDREL_PLAYER_INLINE int32_t quendrel_player_mix(int32_t sum, int16_t sample, uint16_t gain) {
#if defined(__AVR__) && defined(__AVR_HAVE_MUL__)
  uint8_t zero;
  __asm__("clr %[zero]\n\t"
          "mul %A[sample], %A[gain]\n\t" /* bits 0 to 15 */
          "add %A[sum], r0\n\t"
          "adc %B[sum], r1\n\t"
          "adc %C[sum], %[zero]\n\t"
          "adc %D[sum], %[zero]\n\t"
          "mulsu %B[sample], %B[gain]\n\t" /* bits 16 to 31, signed */
          "add %C[sum], r0\n\t"
          "adc %D[sum], r1\n\t"
          "mul %A[sample], %B[gain]\n\t" /* bits 8 to 23 */
          "add %B[sum], r0\n\t"
          "adc %C[sum], r1\n\t"
          "adc %D[sum], %[zero]\n\t"
          "mulsu %B[sample], %A[gain]\n\t" /* bits 8 to 23, signed: its sign out of bit 31 first */
          "sbc %D[sum], %[zero]\n\t"
          "add %B[sum], r0\n\t"
          "adc %C[sum], r1\n\t"
          "adc %D[sum], %[zero]\n\t"
          "clr __zero_reg__"
          : [sum] "+r"(sum), [zero] "=&r"(zero)
          : [sample] "a"(sample), [gain] "a"(gain));
  return sum;
#else
  return sum + (int32_t)sample * gain;
#endif
}

/* sum + sample x gain for a sample whose low byte is 0 (8-bit PCM), given
 * its high byte: two 8-bit products, the sum's low byte left as it is. */
QUENDREL_PLAYER_INLINE int32_t quendrel_player_mix_high(int32_t sum, int8_t high, uint16_t gain) {
#if defined(__AVR__) && defined(__AVR_HAVE_MUL__)
  uint8_t zero;
  __asm__("clr %[zero]\n\t"
          "mulsu %[high], %B[gain]\n\t" /* bits 16 to 31, signed */
          "add %C[sum], r0\n\t"
          "adc %D[sum], r1\n\t"
          "mulsu %[high], %A[gain]\n\t" /* bits 8 to 23, signed: its sign out of bit 31 first */
          "sbc %D[sum], %[zero]\n\t"
          "add %B[sum], r0\n\t"
          "adc %C[sum], r1\n\t"
          "adc %D[sum], %[zero]\n\t"
          "clr __zero_reg__"
          : [sum] "+r"(sum), [zero] "=&r"(zero)
          : [high] "a"(high), [gain] "a"(gain));
  return sum;
#else
  return sum + (int32_t)high * gain * 256;
#endif
}

/* The byte of the next frame of a mono 8-bit voice that plays in line, its
 * turn taken where its cursor meets stop; 0 when the voice ended there.
 * The cursor's place counts the frames, one byte each. Until the loop's
 * start is passed, the loop's state holds the place where the loop ends:
 * at its start the two places change over, and a wrap takes back the
 * loop's place alone, the loop's end staying where it is. */
QUENDREL_PLAYER_INLINE uint8_t quendrel_player_object_byte8(struct quendrel_player_voice *v, uint8_t *byte) {
  quendrel_player_place place = QUENDREL_PLAYER_PLACE(v->now.cursor[0]);
  if (place == v->stop) {
    if (v->turn == QUENDREL_PLAYER_LOOP_END) {
      place = QUENDREL_PLAYER_PLACE(v->loop.cursor[0]);
    } else if (v->turn == QUENDREL_PLAYER_LOOP_START) {
      v->stop = QUENDREL_PLAYER_PLACE(v->loop.cursor[0]);
      QUENDREL_PLAYER_PLACE(v->loop.cursor[0]) = place;
      v->turn = QUENDREL_PLAYER_LOOP_END;
    } else {
      v->busy = 0;
      return 0;
    }
  }
  QUENDREL_PLAYER_PLACE(v->now.cursor[0]) = (quendrel_player_place)(place + 1u);
#if defined(__AVR__)
  *byte = QUENDREL_READ_FAR(place);
#else
  *byte = v->sound->data[place];
#endif
  return 1;
}

/* The sum of every busy voice's sample times its gain, each voice moved
 * on to its next sample. */
QUENDREL_PLAYER_INLINE int32_t quendrel_player_sum(struct quendrel_player *p) {
  int32_t sum = 0;
  struct quendrel_player_voice *v = p->voice;
  uint8_t left = QUENDREL_PLAYER_VOICES;
  for (; left > 0; --left, ++v) {
#if defined(__AVR__)
    /* The voice's fields reached from its own address (an offset from Y),
     * where avr-gcc would otherwise keep a pointer of its own to each
     * field the loop reaches, moved on with the voice. */
    __asm__("" : "+b"(v));
#endif
    switch (v->busy) {
      case 0:
        break;
      case QUENDREL_PLAYER_FAST_PCM8: {
        const uint8_t high = (uint8_t)((uint16_t)v->sample >> 8);
        uint8_t next;
        sum = quendrel_player_mix_high(sum, (int8_t)(high >= 0x80u ? (int16_t)high - 256 : (int16_t)high), v->gain);
        if (quendrel_player_object_byte8(v, &next)) {
          next = (uint8_t)(next ^ v->flip);
          v->sample = (int16_t)(((int16_t)next - ((next & 0x80) ? 256 : 0)) * 256);
        }
        break;
      }
      case QUENDREL_PLAYER_FAST_ULAW: {
        uint8_t next;
        sum = quendrel_player_mix(sum, v->sample, v->gain);
        if (quendrel_player_object_byte8(v, &next)) v->sample = quendrel_ulaw(next);
        break;
      }
      case QUENDREL_PLAYER_FAST_IMA:
        sum = quendrel_player_mix(sum, v->sample, v->gain);
        if (quendrel_player_object_count(v, 1)) v->sample = quendrel_player_ima_mono(v, 1);
        break;
      default:
        sum = quendrel_player_mix(sum, v->sample, v->gain);
        v->move(v);
        break;
    }
  }
  return sum;
}

static inline int16_t quendrel_player_next(struct quendrel_player *p) {
  int32_t sum = quendrel_player_sum(p) >> 8;
  if (sum > 32767) return 32767;
  if (sum < -32768) return -32768;
  return (int16_t)sum;
}

static inline void quendrel_player_fill(struct quendrel_player *p, int16_t *out, size_t count) {
  size_t i;
  for (i = 0; i < count; ++i) out[i] = quendrel_player_next(p);
}

#endif
