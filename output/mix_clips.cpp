#include "mix_clips.h"

#include <stdint.h>

#include <vector>

#include "parallel_work.h"

namespace {

// Frames a thread counts at a time. A noisy mix holds a sample at a rail in
// every few, and each is mixed again the plain way: a long sound is counted
// on every processor, piece by piece, the counts summed in order.
constexpr LONG kClipPieceFrames = 1 << 16;

// The strips that feed one channel of the mix, in the strips' order, each
// with its input channel and the gain the plain mixer gives it.
struct ChannelFeed {
  int Count;
  int In[MIX_STRIP_COUNT];
  double Gain[MIX_STRIP_COUNT];
};

ChannelFeed FeedOf(const SoundData *original, int channel, int channels, const MixStrip strips[MIX_STRIP_COUNT]) {
  ChannelFeed feed;
  feed.Count = 0;
  const int inChannels = original->nChannels;
  for (int k = 0; k < inChannels && k < MIX_STRIP_COUNT; ++k) {
    const int in = strips[k].InChannel;
    const int out = channels == 1 ? 0 : strips[k].OutChannel;
    if (in < 0 || in >= inChannels || out != channel) continue;
    feed.In[feed.Count] = in;
    // The fader of the strip the input channel names, as the mixer takes it.
    feed.Gain[feed.Count] = strips[in].FaderPos * 0.01;
    ++feed.Count;
  }
  return feed;
}

// The original's sample as the plain mixer scales it. At a gain of 1 that
// is the sample itself, which lies within its own range: the read alone.
inline int FedSample(const SoundData *original, int in, LONG frame, double gain) {
  if (gain != 1.0) return ScaledSample(original, in, frame, gain);
  const BYTE *p = original->SampleData + SampleOffset(original, in, frame);
  switch (original->wBitsPerSample) {
    case 8: return p[0];
    case 16: return (int16_t)(uint16_t)(p[0] | p[1] << 8);
    case 24: return ((p[0] | p[1] << 8 | p[2] << 16) ^ 0x800000) - 0x800000;
    default: return 0;
  }
}

// The sum a sample of the mix had before it was held to the range: the
// plain mixer's arithmetic (output/testing/mix_reference.cpp), without its
// last step.
int UnsaturatedSum(const SoundData *original, LONG frame, const ChannelFeed &feed, int bits, int silence) {
  int sum = silence;
  for (int i = 0; i < feed.Count; ++i) {
    const int s = ConvertSampleWidth(FedSample(original, feed.In[i], frame, feed.Gain[i]), bits,
                                     original->wBitsPerSample);
    sum = AddSample(sum, s, bits);
  }
  return sum;
}

size_t CountFrames(const BYTE *samples, LONG first, LONG end, int channels, int bits, const SoundData *original,
                   const MixStrip strips[MIX_STRIP_COUNT]) {
  const int low = bits == 8 ? 0 : -32768, high = bits == 8 ? 255 : 32767;
  const int silence = SilenceLevel(bits);
  std::vector<ChannelFeed> feeds((size_t)channels);
  for (int c = 0; c < channels; ++c) feeds[c] = FeedOf(original, c, channels, strips);
  size_t clipped = 0;
  for (LONG f = first; f < end; ++f) {
    for (int c = 0; c < channels; ++c) {
      const size_t at = ((size_t)f * channels + c) * (bits / 8);
      const int value = bits == 8 ? samples[at] : (int16_t)(uint16_t)(samples[at] | samples[at + 1] << 8);
      if (value != low && value != high) continue;
      const int sum = UnsaturatedSum(original, f, feeds[c], bits, silence);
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
