/* The example firmware: decodes every sound of its two banks through the
 * decoder header, a few frames at a time as a player would, and prints for
 * each its bank, its index, a checksum of the samples (FNV-1a over their
 * little-endian bytes) and its frame count:
 *   effects 0 sum 0123abcd frames 2000
 * on standard output on the host, through semihosting on the Cortex-M. */
#include <stdint.h>
#include <stdio.h>

#include "effects.h"
#include "voices.h"
#include "quendrel_decoder.h"

/* Frames a read: what a small playback buffer holds. */
#define CHUNK 64

struct bank {
  const char *name;
  const struct quendrel_sound *const *sounds;
  unsigned count;
};

static const struct bank banks[] = {
  {"effects", effects, EFFECTS_COUNT},
  {"voices", voices, VOICES_COUNT},
};

static void print_sound(const char *bank, unsigned index, const struct quendrel_sound *sound) {
  static int16_t buffer[CHUNK * 2];
  struct quendrel_stream stream;
  uint32_t sum = 2166136261u;
  uint32_t frames = 0;
  size_t got;
  quendrel_stream_start(&stream, sound, 0);
  while ((got = quendrel_stream_read(&stream, CHUNK, buffer)) > 0) {
    size_t i;
    for (i = 0; i < got * sound->channels; ++i) {
      uint16_t sample = (uint16_t)buffer[i];
      sum = (sum ^ (sample & 0xFFu)) * 16777619u;
      sum = (sum ^ (sample >> 8)) * 16777619u;
    }
    frames += (uint32_t)got;
  }
  printf("%s %u sum %08lx frames %lu\n", bank, index, (unsigned long)sum, (unsigned long)frames);
}

int main(void) {
  unsigned b, i;
  for (b = 0; b < sizeof banks / sizeof banks[0]; ++b)
    for (i = 0; i < banks[b].count; ++i) print_sound(banks[b].name, i, banks[b].sounds[i]);
  /* A sound by its name: the enum gives its place in the table. */
  printf("kick at %lu Hz\n", (unsigned long)effects[EFFECTS_KICK]->rate);
  return 0;
}
