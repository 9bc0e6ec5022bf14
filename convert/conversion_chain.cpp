/*
 * Copies a section of the mix into one malloc block and works on it in place: trimming moves the
 * kept frames to the front, then normalising passes the kept samples through a table. The rate
 * comes last. When it stays the same, the block itself becomes the result; otherwise the resampler
 * fills out and the block is freed. Refusals end in Fail, which also empties out, so a caller has
 * nothing to release after a 0.
 */
#include "conversion_chain.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "resampler.h"

namespace {

// Returns 0 so that a caller can fail in one statement. text must not be error itself, since
// snprintf may not read the buffer it writes; callers therefore build their messages in a buffer
// of their own.
int Fail(char *error, const char *text, ConvertedSound *out) {
  snprintf(error, CONVERSION_ERROR_CAPACITY, "%s", text);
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
  // Both start at 0, so a side without samples sets no limit. They are ints because -lowest can be
  // 32768, which int16_t cannot hold.
  int highest = 0, lowest = 0;
  for (size_t i = 0; i < count; ++i) {
    if (samples[i] > highest) highest = samples[i];
    if (samples[i] < lowest) lowest = samples[i];
  }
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

int RunConversionChain(const SoundData *mix, size_t first, size_t last, const ChainOptions *options,
                       ConvertedSound *out, char *error) {
  memset(out, 0, sizeof *out);
  error[0] = '\0';
  if (mix->wBitsPerSample != 16 || mix->nChannels < 1 || mix->nChannels > 2 || !mix->SampleData)
    return Fail(error, "the conversion needs a 16-bit mix of one or two channels", out);
  const int channels = mix->nChannels;
  const size_t mixFrames = mix->NumSamples > 0 ? (size_t)mix->NumSamples : 0;
  // The end marker is tested first: with first above 0, last - first + 1 would otherwise yield a
  // huge count.
  const size_t frames = last == (size_t)-1 || last < first ? 0 : last - first + 1;
  // last is at least first here, so checking last covers both ends. An empty section skips the
  // check, whatever its first is.
  if (frames > 0 && last >= mixFrames) return Fail(error, "the section runs past the end of the mix", out);

  // One block holds the section through trimming and normalising; a frame
  // more keeps it from being empty.
  int16_t *samples = (int16_t *)malloc((frames + 1) * channels * sizeof(int16_t));
  if (!samples) return Fail(error, "not enough memory for the conversion", out);
  if (frames > 0) CopySection(mix, first, frames, samples);

  size_t keepFirst = 0, keepFrames = frames;
  // An empty section skips trimming and so succeeds as an empty sound, instead of failing as one
  // that trimming emptied.
  if (options->TrimGiven && frames > 0) {
    TrimmedRange(samples, frames, channels, options->TrimDb, &keepFirst, &keepFrames);
    if (keepFrames == 0) {
      free(samples);
      char text[CONVERSION_ERROR_CAPACITY];
      snprintf(text, sizeof text, "every frame of the section stays below %g dBFS: trimming the silence leaves "
               "nothing", options->TrimDb);
      return Fail(error, text, out);
    }
    // The kept frames move to the block's start because that pointer is the one later freed or
    // handed out. Source and target can overlap, hence memmove.
    if (keepFirst > 0) memmove(samples, samples + keepFirst * channels, keepFrames * channels * sizeof(int16_t));
  }

  if (options->Normalize) {
    const size_t count = keepFrames * channels;
    int numerator = 1, denominator = 1;
    NormalizingGain(samples, count, &numerator, &denominator);
    // Equal terms, such as 1 / 1 or 32767 / 32767, are a gain of one and need no table.
    if (numerator != denominator) {
      // Every 16-bit value scaled once; a long section then costs a look-up
      // a sample.
      int16_t *scaled = (int16_t *)malloc(65536 * sizeof(int16_t));
      if (!scaled) {
        free(samples);
        return Fail(error, "not enough memory for the conversion", out);
      }
      // The index is the value plus 32768. Values beyond the section's own peaks may be clamped
      // here, but no sample looks them up.
      for (int v = -32768; v <= 32767; ++v) scaled[v + 32768] = ScaledByFraction((int16_t)v, numerator, denominator);
      for (size_t i = 0; i < count; ++i) samples[i] = scaled[samples[i] + 32768];
      free(scaled);
    }
  }

  ConvertedSound section;
  section.Samples = samples;
  section.Frames = keepFrames;
  section.Channels = channels;
  section.Rate = mix->nSamplesPerSec;
  if (options->Rate == 0 || options->Rate == section.Rate) {
    *out = section;
    return 1;
  }
  char reason[CONVERSION_ERROR_CAPACITY];
  int converted = ResampleSound(&section, options->Rate, out, reason);
  // section still points at the block during the call, so it is freed only afterwards, and on both
  // outcomes.
  free(samples);
  if (!converted) return Fail(error, reason, out);
  return 1;
}
