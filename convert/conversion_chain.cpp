#include "conversion_chain.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "resampler.h"

namespace {

int Fail(char *error, const char *text, ConvertedSound *out) {
  snprintf(error, ERROR_TEXT_CAPACITY, "%s", text);
  memset(out, 0, sizeof *out);
  return 0;
}

// The section's samples out of the mix's little-endian bytes.
void CopySection(const SoundData *mix, size_t first, size_t frames, int16_t *samples) {
  const size_t count = frames * mix->nChannels;
  // first counts frames, so the byte offset is first times the channels times two bytes a sample.
  const BYTE *bytes = mix->SampleData + first * mix->nChannels * 2;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // The mix's bytes are the samples as this machine holds them.
  memcpy(samples, bytes, count * sizeof(int16_t));
#else
  for (size_t i = 0; i < count; ++i) samples[i] = (int16_t)(uint16_t)(bytes[2 * i] | bytes[2 * i + 1] << 8);
#endif
}

}  // namespace

// Twenty decibels are a factor of ten in level: 0 dB gives 32768, -40 dB gives 327.68.
double SilenceThreshold(double db) { return 32768.0 * pow(10.0, db / 20.0); }

void TrimmedRange(const int16_t *samples, size_t frames, int channels, double db, size_t *keepFirst,
                  size_t *keepFrames) {
  const double threshold = SilenceThreshold(db);
  // A frame is silent when every channel's magnitude stays below the
  // threshold; -32768 has the magnitude 32768.
  auto silent = [&](size_t frame) {
    for (int c = 0; c < channels; ++c)
      if (fabs((double)samples[frame * channels + c]) >= threshold) return false;
    return true;
  };
  size_t begin = 0;
  while (begin < frames && silent(begin)) ++begin;
  // The second scan stops at begin. In an all-silent section begin has already reached frames, so
  // the range comes out with zero frames.
  size_t end = frames;
  while (end > begin && silent(end - 1)) --end;
  *keepFirst = begin;
  *keepFrames = end - begin;
}

void NormalizingGain(const int16_t *samples, size_t count, int *numerator, int *denominator) {
  int highest = 0, lowest = 0;
  for (size_t i = 0; i < count; ++i) {
    if (samples[i] > highest) highest = samples[i];
    if (samples[i] < lowest) lowest = samples[i];
  }
  GainOfExtremes(highest, lowest, numerator, denominator);
}

void GainOfExtremes(int highest, int lowest, int *numerator, int *denominator) {
  *numerator = 1;
  *denominator = 1;
  if (highest > 0) {
    *numerator = 32767;
    *denominator = highest;
  }
  // 32768 / -lowest is the smaller gain when 32768 * highest < 32767 * -lowest.
  if (lowest < 0 && (highest == 0 || 32768LL * highest < 32767LL * -lowest)) {
    *numerator = 32768;
    *denominator = -lowest;
  }
}

// denominator must be positive. The products are long long because 2 * 32768 * 32768 already
// exceeds a 32-bit int.
int16_t ScaledByFraction(int16_t sample, int numerator, int denominator) {
  // floor((2 s n + d) / 2 d), with the division rounding toward minus infinity.
  const long long top = 2LL * sample * numerator + denominator, bottom = 2LL * denominator;
  long long value = top / bottom;
  // Division truncates toward zero, so a negative quotient with a remainder is one too high: -11 /
  // 4 gives top -18 and bottom 8, truncated to -2 and lowered to -3.
  if (top % bottom != 0 && top < 0) --value;
  if (value > 32767) return 32767;
  if (value < -32768) return -32768;
  return (int16_t)value;
}

double NormalizingScale(float highest, float lowest) {
  double scale = 32768.0;
  if (highest > 0.0f) scale = 32767.0 / highest;
  if (lowest < 0.0f && 32768.0 / -lowest < scale) scale = 32768.0 / -lowest;
  return scale;
}

int TrimSection(const SoundData *mix, size_t first, size_t last, const ChainOptions *options, ConvertedSound *out,
                char *error) {
  memset(out, 0, sizeof *out);
  error[0] = '\0';
  if (mix->wBitsPerSample != 16 || mix->nChannels < 1 || mix->nChannels > 2 || !mix->SampleData)
    return Fail(error, "the conversion needs a 16-bit mix of one or two channels", out);
  const int channels = mix->nChannels;
  const size_t mixFrames = mix->NumSamples > 0 ? (size_t)mix->NumSamples : 0;
  const size_t frames = last == (size_t)-1 || last < first ? 0 : last - first + 1;
  if (frames > 0 && last >= mixFrames) return Fail(error, "the section runs past the end of the mix", out);

  // One block holds the section through trimming and normalising; a frame
  // more keeps it from being empty.
  int16_t *samples = (int16_t *)malloc((frames + 1) * channels * sizeof(int16_t));
  if (!samples) return Fail(error, "not enough memory for the conversion", out);
  if (frames > 0) CopySection(mix, first, frames, samples);
  out->Samples = samples;
  out->Frames = frames;
  out->Channels = channels;
  out->Rate = mix->nSamplesPerSec;
  return TrimInPlace(out, options, error);
}

int TrimSource(SampleSource *source, const ChainOptions *options, size_t *keepFirst, size_t *keepFrames,
               char *error) {
  error[0] = '\0';
  *keepFirst = 0;
  *keepFrames = source->Frames;
  if (!options->TrimGiven || source->Frames == 0) return 1;
  if (!SourceTrimmedRange(source, options->TrimDb, keepFirst, keepFrames, error)) return 0;
  if (*keepFrames == 0) {
    snprintf(error, ERROR_TEXT_CAPACITY, "every frame of the section stays below %g dBFS: trimming the silence "
             "leaves nothing", options->TrimDb);
    return 0;
  }
  source->First += *keepFirst;
  source->Frames = *keepFrames;
  return 1;
}

int TrimInPlace(ConvertedSound *sound, const ChainOptions *options, char *error) {
  error[0] = '\0';
  const int channels = sound->Channels;
  size_t keepFirst = 0, keepFrames = sound->Frames;
  if (options->TrimGiven && sound->Frames > 0) {
    TrimmedRange(sound->Samples, sound->Frames, channels, options->TrimDb, &keepFirst, &keepFrames);
    if (keepFrames == 0) {
      free(sound->Samples);
      char text[ERROR_TEXT_CAPACITY];
      snprintf(text, sizeof text, "every frame of the section stays below %g dBFS: trimming the silence leaves "
               "nothing", options->TrimDb);
      return Fail(error, text, sound);
    }
    if (keepFirst > 0)
      memmove(sound->Samples, sound->Samples + keepFirst * channels, keepFrames * channels * sizeof(int16_t));
  }
  sound->Frames = keepFrames;
  return 1;
}

int ConvertRateAndLevel(ConvertedSound *sound, unsigned rate, int normalize, size_t *clipped, char *error) {
  if (clipped) *clipped = 0;
  error[0] = '\0';
  if (rate == 0 || rate == sound->Rate) {
    // No conversion: the gain of the samples themselves, an exact fraction.
    if (!normalize) return 1;
    const size_t count = sound->Frames * sound->Channels;
    int numerator = 1, denominator = 1;
    NormalizingGain(sound->Samples, count, &numerator, &denominator);
    if (numerator == denominator) return 1;
    // Every 16-bit value scaled once; a long section then costs a look-up
    // a sample.
    int16_t *scaled = (int16_t *)malloc(65536 * sizeof(int16_t));
    if (!scaled) {
      snprintf(error, ERROR_TEXT_CAPACITY, "not enough memory for the conversion");
      return 0;
    }
    for (int v = -32768; v <= 32767; ++v) scaled[v + 32768] = ScaledByFraction((int16_t)v, numerator, denominator);
    for (size_t i = 0; i < count; ++i) sound->Samples[i] = scaled[sound->Samples[i] + 32768];
    free(scaled);
    return 1;
  }
  // The converted sound's peak lies between the samples as often as on
  // them, and may exceed every one of them: the gain comes from the
  // resampler's own values, measured in a pass of their own, so that the
  // loudest of them reaches full scale and none clips.
  double gain = 1.0;
  if (normalize) {
    float highest = 0.0f, lowest = 0.0f;
    if (!ResampledExtremes(sound, rate, &highest, &lowest, error)) return 0;
    gain = NormalizingScale(highest, lowest) / 32768.0;
  }
  ConvertedSound resampled;
  if (!ResampleSoundScaled(sound, rate, gain, &resampled, clipped, error)) return 0;
  free(sound->Samples);
  *sound = resampled;
  return 1;
}

int RunConversionChain(const SoundData *mix, size_t first, size_t last, const ChainOptions *options,
                       ConvertedSound *out, char *error) {
  if (!TrimSection(mix, first, last, options, out, error)) return 0;
  if (ConvertRateAndLevel(out, options->Rate, options->Normalize, nullptr, error)) return 1;
  free(out->Samples);
  memset(out, 0, sizeof *out);
  return 0;
}
