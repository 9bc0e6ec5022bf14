// The tones the resampler's levels are measured with, in its tests and in
// its benchmark: the same table for both.
#ifndef QUENDREL_CONVERT_TESTING_RESAMPLER_CASES_H
#define QUENDREL_CONVERT_TESTING_RESAMPLER_CASES_H

#include <stddef.h>

typedef struct ToneConversion {
  unsigned From;  // rate of the tone
  unsigned To;    // rate it is converted to
  double Hz;      // its frequency
} ToneConversion;

// Tones below 90% of the lower rate's Nyquist frequency, taken up and down,
// at the ends of the rate range and near a ratio of one.
extern const ToneConversion PASSBAND_TONES[];
extern const size_t PASSBAND_TONE_COUNT;

// Tones above the new Nyquist frequency, just above it and far above.
extern const ToneConversion STOPBAND_TONES[];
extern const size_t STOPBAND_TONE_COUNT;

// The peak of every tone (full scale 1.0).
constexpr double TONE_PEAK = 0.5;

// Frames of a tone at from for a conversion to to: two seconds, or one of
// the rates above 50 kHz.
size_t ToneFrames(unsigned from, unsigned to);

#endif
