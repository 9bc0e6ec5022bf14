#include "fit_rate.h"

#include "resampler.h"

size_t FitDataBytes(size_t frames, unsigned fromRate, unsigned rate, const FitLayout *layout) {
  const size_t resampled = rate == fromRate ? frames : ResampledFrames(frames, fromRate, rate);
  // Bits counts for PCM alone; other codecs are sized with 8, whatever the layout holds.
  const int bits = layout->Codec == SOUND_CODEC_PCM ? layout->Bits : 8;
  return EncodedDataBytes(layout->Codec, layout->Channels, bits, resampled, layout->Block);
}

int FitRate(size_t frames, unsigned fromRate, const FitLayout *layout, unsigned long long budget, unsigned *rate,
            size_t *bytes) {
  if (fromRate < RESAMPLER_MIN_RATE || fromRate > RESAMPLER_MAX_RATE) {
    // The resampler converts from no such rate: the sound's own is the only
    // one it can have.
    *rate = fromRate;
    *bytes = FitDataBytes(frames, fromRate, fromRate, layout);
    return *bytes <= budget;
  }
  const unsigned highest = fromRate;
  *rate = FIT_LOWEST_RATE;
  *bytes = FitDataBytes(frames, fromRate, FIT_LOWEST_RATE, layout);
  if (*bytes > budget) return 0;
  // The data grows with the rate: the last rate that fits, by halving the
  // range between one that fits and one above it.
  unsigned fits = FIT_LOWEST_RATE, above = highest + 1;
  size_t fitBytes = *bytes;
  const size_t top = FitDataBytes(frames, fromRate, highest, layout);
  if (top <= budget) {
    fits = highest;
    fitBytes = top;
  } else {
    above = highest;
    while (above - fits > 1) {
      const unsigned middle = fits + (above - fits) / 2;
      const size_t size = FitDataBytes(frames, fromRate, middle, layout);
      if (size <= budget) {
        fits = middle;
        fitBytes = size;
      } else {
        above = middle;
      }
    }
  }
  *rate = fits;
  *bytes = fitBytes;
  return 1;
}
