// The conversion chain after the mix, each step opt-in, in this order: trim
// the silence at both ends, convert the sample rate, normalise the peak to
// full scale. The gain comes after the rate because the resampler's filter
// makes peaks between the samples, above the loudest of them: a gain taken
// before it would clip those. It works on a 16-bit mix, so that no step sees
// 8-bit samples; the codecs narrow the result afterwards.
#ifndef QUENDREL_CONVERT_CONVERSION_CHAIN_H
#define QUENDREL_CONVERT_CONVERSION_CHAIN_H

#include <stddef.h>

#include "converted_sound.h"
#include "error_text.h"
#include "sample_source.h"
#include "sound_data.h"

typedef struct ChainOptions {
  int TrimGiven;   // 1: drop the leading and trailing frames below TrimDb
  double TrimDb;   // the level in dBFS (0 or below) that every channel of a silent frame stays below
  int Normalize;   // 1: a gain that takes the section's peak to full scale
  unsigned Rate;   // the output's frames per second; 0 keeps the mix's rate
} ChainOptions;

// Takes frames first to last (inclusive) of the 16-bit mix through the
// chain into out (its Samples a malloc block, never null on success, which
// the caller frees): TrimSection, then ConvertRateAndLevel. A section with
// last < first, or last == (size_t)-1 for a mix without frames, is empty and
// gives an empty sound. 1 on success; 0 with the reason in error
// (ERROR_TEXT_CAPACITY characters) and out empty when the mix is not
// 16 bits of 1 or 2 channels, the section runs past its frames, trimming
// leaves no frame, the rate cannot be converted or memory runs out.
int RunConversionChain(const SoundData *mix, size_t first, size_t last, const ChainOptions *options,
                       ConvertedSound *out, char *error);

// The first step alone: the section, trimmed when options->TrimGiven, at the
// mix's rate (options' Normalize and Rate are not read). Returns and errors
// as RunConversionChain.
int TrimSection(const SoundData *mix, size_t first, size_t last, const ChainOptions *options, ConvertedSound *out,
                char *error);

// The trim alone, of a sound at the mix's rate in place: its frames below
// options->TrimDb at both ends dropped when options->TrimGiven, the block
// kept. 0 with the reason in error when trimming leaves no frame, and then
// the samples are freed and the sound zeroed.
int TrimInPlace(ConvertedSound *sound, const ChainOptions *options, char *error);

// The trim of a source: when options->TrimGiven, its First and Frames
// moved to the frames that TrimInPlace keeps, found a piece at a time
// (SourceTrimmedRange), in *keepFirst and *keepFrames (the whole source
// otherwise). 0 with TrimInPlace's reason in error when trimming leaves no
// frame, or the source's when it cannot be read; the source as it was.
int TrimSource(SampleSource *source, const ChainOptions *options, size_t *keepFirst, size_t *keepFrames,
               char *error);

// The steps after the trim, on the trimmed section in place: converted to
// rate (0 or the sound's own keeps it), then, with normalize, the gain that
// takes its peak to full scale. At the sound's own rate the gain is
// NormalizingGain's fraction of the samples; after a conversion it is
// NormalizingScale of the converted values before they are rounded, so that
// nothing clips. *clipped (when not null) is how many samples the
// conversion held at full scale (none with normalize). 1 on success; 0 with
// the resampler's reason in error, the sound as it was.
int ConvertRateAndLevel(ConvertedSound *sound, unsigned rate, int normalize, size_t *clipped, char *error);

// The factor that takes float values of these extremes (full scale 1.0) to
// 16-bit full scale: 32767 / highest or 32768 / -lowest, whichever is
// smaller; 32768 (no gain) for silence.
double NormalizingScale(float highest, float lowest);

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

// NormalizingGain's fraction for samples whose highest is highest (0 or
// above) and whose lowest is lowest (0 or below).
void GainOfExtremes(int highest, int lowest, int *numerator, int *denominator);

// A sample times numerator / denominator, rounded to the nearest integer
// (halves upward) and held to the 16-bit range.
int16_t ScaledByFraction(int16_t sample, int numerator, int denominator);

#endif
