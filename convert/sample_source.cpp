/*
 * Hands out a sound's frames as 16-bit interleaved samples on request, from samples in memory,
 * from a finished mix, or by mixing the section at each read. The constructors pair a read
 * function with its context, and the passes at the end see just that pair, through ReadSource. A
 * mixed source also carries a running clip count, which its reads move on, so StartMixedSource
 * comes before the reads and FinishMixedClips after the last.
 */
#include "sample_source.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "conversion_chain.h"

namespace {

int Fail(char *error, const char *text) {
  snprintf(error, ERROR_TEXT_CAPACITY, "%s", text);
  return 0;
}

constexpr char kNoMemory[] = "not enough memory for the conversion";
constexpr char kNotMade[] = "could not mix the file";

int ReadSamples(void *context, size_t first, size_t count, int16_t *to) {
  const ConvertedSound *sound = (const ConvertedSound *)context;
  memcpy(to, sound->Samples + first * (size_t)sound->Channels, count * (size_t)sound->Channels * sizeof(int16_t));
  return 1;
}

// The mix's little-endian bytes as this machine's samples.
void SamplesOfBytes(const BYTE *bytes, size_t count, int16_t *to) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // ReadMixed passes one buffer as both bytes and to; the bytes are then samples already, and
  // memcpy must not be given overlapping blocks.
  if ((const void *)bytes != (const void *)to) memcpy(to, bytes, count * sizeof(int16_t));
#else
  for (size_t i = 0; i < count; ++i) to[i] = (int16_t)(uint16_t)(bytes[2 * i] | bytes[2 * i + 1] << 8);
#endif
}

int ReadMix(void *context, size_t first, size_t count, int16_t *to) {
  const SoundData *mix = (const SoundData *)context;
  const size_t samples = count * mix->nChannels;
  if (mix->wBitsPerSample == 16) {
    SamplesOfBytes(mix->SampleData + first * mix->nChannels * 2, samples, to);
    return 1;
  }
  const BYTE *from = mix->SampleData + first * mix->nChannels;
  // 0 becomes -32768, 128 becomes 0 and 255 becomes 32512, so no value leaves the 16-bit range.
  for (size_t i = 0; i < samples; ++i) to[i] = (int16_t)(((int)from[i] - 128) * 256);
  return 1;
}

// The section's frames first .. first + count - 1 as a record of their own,
// which the mixer mixes as it would the whole.
SoundData StretchOf(const SoundData *section, size_t first, size_t count) {
  // The copy keeps the section's format and points into its samples, so it owns nothing and must
  // not be freed.
  SoundData stretch = *section;
  const size_t frameBytes = (size_t)BytesPerSample(section) * section->nChannels;
  stretch.SampleData = section->SampleData + first * frameBytes;
  stretch.NumSamples = (LONG)count;
  stretch.DataSize = (DWORD)(count * frameBytes);
  stretch.MarkerStart = 0;
  stretch.MarkerEnd = stretch.NumSamples - 1;
  return stretch;
}

int ReadMixed(void *context, size_t first, size_t count, int16_t *to) {
  MixedSource *mixed = (MixedSource *)context;
  BYTE *bytes = (BYTE *)to;
  const size_t end = first + count;
  // The frames from Counted on are mixed apart from those before, which
  // have had their clips counted.
  const size_t counted = first <= mixed->Counted && end > mixed->Counted ? mixed->Counted - first : count;
  // With Counted at 1000, a read of 800 frames from 600 gives counted 400: frames 600 to 999 are
  // mixed uncounted, 1000 to 1399 counted. A read that begins past Counted is wholly uncounted,
  // and the gap stays for FinishMixedClips.
  if (counted > 0) {
    const SoundData stretch = StretchOf(mixed->Section, first, counted);
    if (!MixChannelsInto(bytes, &stretch, mixed->Channels, 16, mixed->Strips)) return 0;
  }
  if (counted < count) {
    const SoundData uncounted = StretchOf(mixed->Section, mixed->Counted, end - mixed->Counted);
    size_t clipped = 0;
    if (!MixChannelsInto(bytes + counted * (size_t)mixed->Channels * 2, &uncounted, mixed->Channels, 16,
                         mixed->Strips, &clipped))
      return 0;
    // Both fields move only after the mixer has succeeded, so the frames of a failed read are
    // still uncounted and a later read can count them.
    mixed->Clipped += clipped;
    mixed->Counted = end;
  }
  SamplesOfBytes(bytes, count * (size_t)mixed->Channels, to);
  return 1;
}

bool LoudFrame(const int16_t *frame, int channels, double threshold) {
  // As TrimmedRange: -32768 has the magnitude 32768.
  for (int c = 0; c < channels; ++c)
    if (fabs((double)frame[c]) >= threshold) return true;
  return false;
}

}  // namespace

SampleSource SourceOfSamples(const ConvertedSound *sound) {
  return SampleSource{ReadSamples, (void *)sound, 0, sound->Frames, sound->Channels, sound->Rate};
}

SampleSource SourceOfMix(const SoundData *mix, size_t first, size_t frames) {
  // ReadSource adds First to each position, so with first 100 the source's frame 5 is the mix's
  // frame 105. The range is not checked here: first + frames must lie within the mix.
  return SampleSource{ReadMix, (void *)mix, first, frames, mix->nChannels, mix->nSamplesPerSec};
}

int StartMixedSource(MixedSource *mixed, SampleSource *source) {
  mixed->Counted = 0;
  mixed->Clipped = 0;
  SoundData header;
  // Only the header is made here, for the frame count and the rate; a refusal leaves *source
  // unset.
  if (!MixHeaderOf(&header, mixed->Section, mixed->Channels, 16)) return 0;
  *source = SampleSource{ReadMixed, mixed, 0, header.NumSamples > 0 ? (size_t)header.NumSamples : 0,
                         mixed->Channels, header.nSamplesPerSec};
  return 1;
}

int FinishMixedClips(MixedSource *mixed, size_t *clipped) {
  *clipped = mixed->Clipped;
  const size_t frames = mixed->Section->NumSamples > 0 ? (size_t)mixed->Section->NumSamples : 0;
  if (mixed->Counted >= frames) return 1;
  const size_t pieceFrames = frames - mixed->Counted < SOURCE_PASS_FRAMES ? frames - mixed->Counted
                                                                           : SOURCE_PASS_FRAMES;
  int16_t *piece = (int16_t *)malloc(pieceFrames * (size_t)mixed->Channels * sizeof(int16_t));
  if (!piece) return 0;
  while (mixed->Counted < frames) {
    const size_t count = frames - mixed->Counted < pieceFrames ? frames - mixed->Counted : pieceFrames;
    // Called directly, in the section's own numbering, so a source whose First the trim has moved
    // does not matter. Each call starts at Counted and moves it on by count, which ends the loop;
    // the samples themselves are dropped.
    if (!ReadMixed(mixed, mixed->Counted, count, piece)) {
      free(piece);
      return 0;
    }
  }
  free(piece);
  *clipped = mixed->Clipped;
  return 1;
}

int SourceTrimmedRange(const SampleSource *source, double db, size_t *keepFirst, size_t *keepFrames, char *error) {
  const size_t frames = source->Frames;
  const int channels = source->Channels;
  const double threshold = SilenceThreshold(db);
  *keepFirst = 0;
  *keepFrames = frames;
  if (frames == 0) return 1;
  const size_t pieceFrames = frames < SOURCE_PIECE_FRAMES ? frames : SOURCE_PIECE_FRAMES;
  int16_t *piece = (int16_t *)malloc(pieceFrames * (size_t)channels * sizeof(int16_t));
  if (!piece) return Fail(error, kNoMemory);
  // begin == frames stands for no loud frame found yet, which keeps the outer loop going until the
  // inner one finds one.
  size_t begin = frames;
  for (size_t at = 0; at < frames && begin == frames; at += pieceFrames) {
    const size_t count = frames - at < pieceFrames ? frames - at : pieceFrames;
    if (!ReadSource(source, at, count, piece)) {
      free(piece);
      return Fail(error, kNotMade);
    }
    for (size_t i = 0; i < count; ++i)
      if (LoudFrame(piece + i * channels, channels, threshold)) {
        begin = at + i;
        break;
      }
  }
  size_t end = begin;
  // Runs back from the end but not past begin, whose frame is loud. With 10 frames, pieces of 4
  // and loud frames 3 and 6, begin is 3, the first read takes 6 to 9, end becomes 7 and 4 frames
  // are kept. For silence begin is frames, so nothing is read and 0 frames are kept.
  for (size_t at = frames; at > begin && end == begin;) {
    const size_t count = at - begin < pieceFrames ? at - begin : pieceFrames;
    at -= count;
    if (!ReadSource(source, at, count, piece)) {
      free(piece);
      return Fail(error, kNotMade);
    }
    for (size_t i = count; i > 0; --i)
      if (LoudFrame(piece + (i - 1) * channels, channels, threshold)) {
        end = at + i;
        break;
      }
  }
  free(piece);
  *keepFirst = begin;
  *keepFrames = end - begin;
  return 1;
}

int SourceExtremes(const SampleSource *source, int *highest, int *lowest, char *error) {
  *highest = 0;
  *lowest = 0;
  const size_t frames = source->Frames;
  if (frames == 0) return 1;
  const size_t pieceFrames = frames < SOURCE_PASS_FRAMES ? frames : SOURCE_PASS_FRAMES;
  const size_t channels = (size_t)source->Channels;
  int16_t *piece = (int16_t *)malloc(pieceFrames * channels * sizeof(int16_t));
  if (!piece) return Fail(error, kNoMemory);
  int high = 0, low = 0;
  for (size_t at = 0; at < frames; at += pieceFrames) {
    const size_t count = frames - at < pieceFrames ? frames - at : pieceFrames;
    if (!ReadSource(source, at, count, piece)) {
      free(piece);
      return Fail(error, kNotMade);
    }
    for (size_t i = 0; i < count * channels; ++i) {
      if (piece[i] > high) high = piece[i];
      if (piece[i] < low) low = piece[i];
    }
  }
  free(piece);
  *highest = high;
  *lowest = low;
  return 1;
}

int ReadWholeSource(const SampleSource *source, ConvertedSound *out, char *error) {
  // Zeroed first, so that a caller may free out->Samples after a failure too.
  memset(out, 0, sizeof *out);
  const size_t channels = (size_t)source->Channels;
  // A frame more keeps the block from being empty.
  int16_t *samples = (int16_t *)malloc((source->Frames + 1) * channels * sizeof(int16_t));
  if (!samples) return Fail(error, kNoMemory);
  if (!ReadSource(source, 0, source->Frames, samples)) {
    free(samples);
    return Fail(error, kNotMade);
  }
  *out = ConvertedSound{samples, source->Frames, source->Channels, source->Rate};
  return 1;
}
