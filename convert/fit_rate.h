// Fitting a sound to a budget of bytes: the highest whole sample rate at
// which its data, resampled and encoded, takes no more than the budget,
// found from frame counts alone (nothing is converted).
#ifndef QUENDREL_CONVERT_FIT_RATE_H
#define QUENDREL_CONVERT_FIT_RATE_H

#include <stddef.h>

#include "sound_codec.h"

// The rates a fit chooses from.
constexpr unsigned FIT_LOWEST_RATE = 1000;
constexpr unsigned FIT_HIGHEST_RATE = 192000;

// The layout the data is encoded in.
typedef struct FitLayout {
  SoundCodec Codec;  // the codec
  int Channels;      // 1 or 2
  int Bits;          // PCM: 8 or 16
  int Block;         // IMA ADPCM: bytes a block
} FitLayout;

// Bytes of data of frames frames at fromRate once resampled to rate.
size_t FitDataBytes(size_t frames, unsigned fromRate, unsigned rate, const FitLayout *layout);

// The highest rate from FIT_LOWEST_RATE up to the sound's own rate (no
// higher: more frames than the sound has add nothing to it) at which the
// data fits in budget bytes: 1, with the rate and its bytes. 0 when even the
// lowest rate does not fit, with the rate the lowest and bytes its size, the
// smallest that can be reached. A sound whose own rate the resampler does
// not convert from (below RESAMPLER_MIN_RATE or above RESAMPLER_MAX_RATE)
// has its own rate alone: 1 when it fits there, 0 when not, with that rate
// and its bytes either way.
int FitRate(size_t frames, unsigned fromRate, const FitLayout *layout, unsigned long long budget, unsigned *rate,
            size_t *bytes);

#endif
