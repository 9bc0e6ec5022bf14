#include "mix_clips.h"

#include <stdint.h>

#include <vector>

#include "parallel_work.h"

namespace {

// Frames a thread counts at a time. A noisy mix holds a sample at a rail in
// every few, and each is mixed again the plain way: a long sound is counted
// on every processor, piece by piece, the counts summed in order.
constexpr LONG kClipPieceFrames = 1 << 16;

// The sum a sample of the mix had before it was held to the range: the
// plain mixer's arithmetic (output/testing/mix_reference.cpp), without its
// last step.
int UnsaturatedSum(const SoundData *original, LONG frame, int channel, int channels, int bits,
                   const MixStrip strips[MIX_STRIP_COUNT]) {
  int sum = SilenceLevel(bits);
  const int inChannels = original->nChannels;
  for (int k = 0; k < inChannels && k < MIX_STRIP_COUNT; ++k) {
    const int in = strips[k].InChannel;
    const int out = channels == 1 ? 0 : strips[k].OutChannel;
    if (in < 0 || in >= inChannels || out != channel) continue;
    int s = ScaledSample(original, in, frame, strips[in].FaderPos * 0.01);
    s = ConvertSampleWidth(s, bits, original->wBitsPerSample);
    sum = AddSample(sum, s, bits);
  }
  return sum;
}

}  // namespace

namespace {

size_t CountFrames(const BYTE *samples, LONG first, LONG end, int channels, int bits, const SoundData *original,
                   const MixStrip strips[MIX_STRIP_COUNT]) {
  const int low = bits == 8 ? 0 : -32768, high = bits == 8 ? 255 : 32767;
  size_t clipped = 0;
  for (LONG f = first; f < end; ++f) {
    for (int c = 0; c < channels; ++c) {
      const size_t at = ((size_t)f * channels + c) * (bits / 8);
      const int value = bits == 8 ? samples[at] : (int16_t)(uint16_t)(samples[at] | samples[at + 1] << 8);
      if (value != low && value != high) continue;
      const int sum = UnsaturatedSum(original, f, c, channels, bits, strips);
      clipped += sum < low || sum > high;
    }
  }
  return clipped;
}

}  // namespace

size_t CountMixClips(const BYTE *samples, LONG frames, int channels, int bits, const SoundData *original,
                     const MixStrip strips[MIX_STRIP_COUNT]) {
  if (bits != 8 && bits != 16) return 0;
  if (frames <= kClipPieceFrames) return CountFrames(samples, 0, frames, channels, bits, original, strips);
  const size_t pieces = (size_t)((frames + kClipPieceFrames - 1) / kClipPieceFrames);
  std::vector<size_t> counts(pieces, 0);
  RunPieces(pieces, [&](size_t piece) {
    const LONG first = (LONG)(piece * kClipPieceFrames);
    const LONG end = frames - first < kClipPieceFrames ? frames : first + kClipPieceFrames;
    counts[piece] = CountFrames(samples, first, end, channels, bits, original, strips);
  });
  size_t clipped = 0;
  for (size_t count : counts) clipped += count;
  return clipped;
}
