/*
 * Works frame by frame: a strip's sample is scaled first, then brought to the mix's width and
 * added to its output's sum, which is held in range at the end.
 */
#include "mix_reference.h"

int ReferenceMixChannels(SoundData *mix, const SoundData *original, int channels, int bits,
                         const MixStrip strips[MIX_STRIP_COUNT], size_t *clipped) {
  if (!PrepareMixRecord(mix, original, channels, bits)) return 0;
  size_t clips = 0;
  double gain[MIX_STRIP_COUNT];
  int in[MIX_STRIP_COUNT], out[MIX_STRIP_COUNT];
  for (int i = 0; i < MIX_STRIP_COUNT; ++i) {
    gain[i] = strips[i].FaderPos * 0.01;
    in[i] = strips[i].InChannel;
    // In mono, a strip set to output 1 would otherwise fail the range check below and go unheard.
    out[i] = channels == 1 ? 0 : strips[i].OutChannel;
  }
  const int inChannels = original->nChannels;
  for (LONG f = 0; f < original->NumSamples; ++f) {
    int acc[2] = {SilenceLevel(bits), SilenceLevel(bits)};
    for (int k = 0; k < inChannels && k < MIX_STRIP_COUNT; ++k) {
      // Strips out of range add nothing, so an output none reaches stays at silence.
      if (in[k] < 0 || in[k] >= inChannels || out[k] < 0 || out[k] >= channels) continue;
      int s = ScaledSample(original, in[k], f, gain[in[k]]);
      s = ConvertSampleWidth(s, bits, original->wBitsPerSample);
      acc[out[k]] = AddSample(acc[out[k]], s, bits);
    }
    for (int c = 0; c < channels; ++c) {
      const int value = SaturateSample(acc[c], bits);
      clips += value != acc[c];
      PutSample(mix, c, f, value);
    }
  }
  if (clipped) *clipped = clips;
  return 1;
}
