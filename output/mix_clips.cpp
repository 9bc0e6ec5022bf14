#include "mix_clips.h"

#include <stdint.h>

namespace {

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

size_t CountMixClips(const BYTE *samples, LONG frames, int channels, int bits, const SoundData *original,
                     const MixStrip strips[MIX_STRIP_COUNT]) {
  if (bits != 8 && bits != 16) return 0;
  const int low = bits == 8 ? 0 : -32768, high = bits == 8 ? 255 : 32767;
  size_t clipped = 0;
  for (LONG f = 0; f < frames; ++f) {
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
