// A section after the conversion chain, before it is encoded: interleaved
// signed 16-bit samples at the output rate.
#ifndef QUENDREL_CONVERT_CONVERTED_SOUND_H
#define QUENDREL_CONVERT_CONVERTED_SOUND_H

#include <stddef.h>
#include <stdint.h>

typedef struct ConvertedSound {
  int16_t *Samples;  // Frames x Channels interleaved samples, owned by the record (a malloc block)
  size_t Frames;     // frames held
  int Channels;      // 1 or 2
  unsigned Rate;     // frames per second
} ConvertedSound;

#endif
