// The conversion chain after the mix, each step opt-in, in this order: trim
// the silence at both ends, normalise the peak to full scale, convert the
// sample rate. It works on a 16-bit mix, so that no step sees 8-bit samples;
// the codecs narrow the result afterwards.
#ifndef QUENDREL_CONVERT_CONVERSION_CHAIN_H
#define QUENDREL_CONVERT_CONVERSION_CHAIN_H

#include <stddef.h>

#include "converted_sound.h"
#include "sound_data.h"

// Characters of the chain's error text, its terminator included.
constexpr int CONVERSION_ERROR_CAPACITY = 256;

typedef struct ChainOptions {
  int TrimGiven;   // 1: drop the leading and trailing frames below TrimDb
  double TrimDb;   // the level in dBFS (0 or below) that every channel of a silent frame stays below
  int Normalize;   // 1: a gain that takes the section's peak to full scale
  unsigned Rate;   // the output's frames per second; 0 keeps the mix's rate
} ChainOptions;

// Takes frames first to last (inclusive) of the 16-bit mix through the
// chain into out (its Samples a malloc block, never null on success, which
// the caller frees). A section with last < first, or last == (size_t)-1 for
// a mix without frames, is empty and gives an empty sound. 1 on success;
// 0 with the reason in error (CONVERSION_ERROR_CAPACITY characters) and out
// empty when the mix is not 16 bits of 1 or 2 channels, the section runs
// past its frames, trimming leaves no frame, the rate cannot be converted or
// memory runs out.
int RunConversionChain(const SoundData *mix, size_t first, size_t last, const ChainOptions *options,
                       ConvertedSound *out, char *error);

// The linear level below which a 16-bit sample counts as silent for a
// threshold of db dBFS (full scale is 32768).
double SilenceThreshold(double db);

// The frames of the section that trimming keeps: [*keepFirst, *keepFirst +
// *keepFrames) of the frames samples of channels interleaved channels.
void TrimmedRange(const int16_t *samples, size_t frames, int channels, double db, size_t *keepFirst,
                  size_t *keepFrames);

// The gain that takes the peak of count samples to full scale, as the
// fraction *numerator / *denominator: 32767 for the highest positive sample
// or -32768 for the lowest negative one, whichever comes first; 1 / 1 for
// silence. A fraction of integers, so that every build rounds alike.
void NormalizingGain(const int16_t *samples, size_t count, int *numerator, int *denominator);

// A sample times numerator / denominator, rounded to the nearest integer
// (halves upward) and held to the 16-bit range.
int16_t ScaledByFraction(int16_t sample, int numerator, int denominator);

#endif
