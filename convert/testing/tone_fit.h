// Measuring tones in converted sound, for the resampler's tests and its
// benchmark: a sine made to order, and the sine of a known frequency that
// fits a channel best, with what is left beside it.
#ifndef QUENDREL_CONVERT_TESTING_TONE_FIT_H
#define QUENDREL_CONVERT_TESTING_TONE_FIT_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

// A sine of frequency hz and the given peak (full scale 1.0) in channel of
// channels interleaved channels, the others silent.
std::vector<float> MakeTone(size_t frames, unsigned rate, double hz, double peak, int channels = 1,
                            int channel = 0);

// The floats as 16-bit samples (times 32768, rounded; no clipping: the
// tones stay inside full scale).
std::vector<int16_t> ToSamples(const std::vector<float> &floats);

// The sine of frequency hz that fits one channel of a sound best (least
// squares) over its middle eight tenths, away from the ends where a filter
// rings in and out: its peak, and the RMS of the rest, on the samples' own
// scale.
typedef struct ToneFit {
  double Peak;
  double RestRms;
} ToneFit;

ToneFit FitTone(const float *samples, size_t frames, int channels, int channel, unsigned rate, double hz);
ToneFit FitTone(const int16_t *samples, size_t frames, int channels, int channel, unsigned rate, double hz);

// The RMS of one channel over the same middle eight tenths.
double MiddleRms(const float *samples, size_t frames, int channels, int channel);

// 20 log10 of an amplitude ratio.
double Decibels(double ratio);

#endif
