#include "mixer.h"

#include <stdint.h>
#include <string.h>

namespace {

// Frames handled per pass over the strips; small enough that the
// accumulators stay in the first-level cache.
const int kBlockFrames = 256;

struct MixTerm {
  int InChannel;  // channel of the original
  int Count;      // how many strips route it to this output
};

// The strips that feed one output channel, one term per distinct input.
struct OutputTerms {
  MixTerm Terms[MIX_STRIP_COUNT];
  int TermCount;
};

double StripGain(const MixStrip strips[MIX_STRIP_COUNT], int channel) {
  return strips[channel].FaderPos * 0.01;
}

// Strip k feeds input in[k] with the gain of strip in[k]. A strip whose
// input or output lies outside the sounds contributes nothing.
void CollectTerms(const MixStrip strips[MIX_STRIP_COUNT], int inChannels, int outChannels,
                  OutputTerms outputs[2]) {
  int counts[2][MIX_STRIP_COUNT] = {{0}};
  int strip;
  for (strip = 0; strip < inChannels && strip < MIX_STRIP_COUNT; ++strip) {
    int in = strips[strip].InChannel;
    int out = outChannels == 1 ? 0 : strips[strip].OutChannel;
    if (in < 0 || in >= inChannels || out < 0 || out >= outChannels) continue;
    counts[out][in]++;
  }
  for (int out = 0; out < 2; ++out) {
    outputs[out].TermCount = 0;
    for (int in = 0; in < MIX_STRIP_COUNT; ++in) {
      if (!counts[out][in]) continue;
      MixTerm *term = &outputs[out].Terms[outputs[out].TermCount++];
      term->InChannel = in;
      term->Count = counts[out][in];
    }
  }
}

inline int LoadSample16(const BYTE *p) { return (int16_t)(uint16_t)(p[0] | (p[1] << 8)); }
inline int LoadSample24(const BYTE *p) {
  int value = p[0] | (p[1] << 8) | (p[2] << 16);
  return (value ^ 0x800000) - 0x800000;
}

inline double ClipDouble(double x, double low, double high) {
  x = x < low ? low : x;
  return x > high ? high : x;
}

// The contribution of one scaled sample t (signed, in the original's width)
// to a mix accumulator that starts at the silence level: the width
// conversion with the silence offset taken out. Shifts right are arithmetic.
inline int Contribution(int t, int fromBits, int toBits) {
  int n = fromBits == 8 ? t * 65536 : fromBits == 16 ? t * 256 : t;
  return toBits == 8 ? n >> 16 : n >> 8;
}

// Adds, for every frame of the block, count x the contribution of one input
// channel of a 16- or 24-bit original, computed with the double product.
template <int FromBytes, int ToBits>
void AddComputedTerm(int *acc, const BYTE *first, int stride, int frames, double gain, int count) {
  const double low = FromBytes == 2 ? -32768.0 : -8388608.0;
  const double high = FromBytes == 2 ? 32767.0 : 8388607.0;
  for (int i = 0; i < frames; ++i) {
    const BYTE *p = first + i * stride;
    int v = FromBytes == 2 ? LoadSample16(p) : LoadSample24(p);
    int t = (int)ClipDouble(v * gain, low, high);
    acc[i] += count * Contribution(t, FromBytes * 8, ToBits);
  }
}

template <int FromBytes, int ToBits>
void AddTableTerm(int *acc, const BYTE *first, int stride, int frames, const int *table) {
  for (int i = 0; i < frames; ++i) acc[i] += table[first[i * stride]];
}

template <int ToBits>
void StoreBlock(BYTE *out, int outChannels, int channel, const int *acc, int frames) {
  const int silence = SilenceLevel(ToBits);
  if (ToBits == 8) {
    BYTE *p = out + channel;
    for (int i = 0; i < frames; ++i) p[i * outChannels] = (BYTE)SaturateSample(silence + acc[i], 8);
  } else {
    BYTE *p = out + 2 * channel;
    for (int i = 0; i < frames; ++i) {
      int value = SaturateSample(acc[i], 16);
      p[i * 2 * outChannels] = (BYTE)value;
      p[i * 2 * outChannels + 1] = (BYTE)(value >> 8);
    }
  }
}

// The pass over the frames for one original width and one mix width.
template <int FromBytes, int ToBits>
void MixFrames(SoundData *mix, const SoundData *original, const MixStrip strips[MIX_STRIP_COUNT],
               const OutputTerms outputs[2]) {
  const int inChannels = original->nChannels;
  const int outChannels = mix->nChannels;
  const int stride = FromBytes * inChannels;
  const int outStride = (ToBits / 8) * outChannels;
  const LONG frames = original->NumSamples;
  // For 8-bit originals every possible value is tabulated once per term,
  // count included: the same double arithmetic, done 256 times.
  static_assert(MIX_STRIP_COUNT <= 8, "tables sized for eight strips");
  int tables[2][MIX_STRIP_COUNT][256];
  if (FromBytes == 1) {
    for (int out = 0; out < outChannels; ++out) {
      for (int k = 0; k < outputs[out].TermCount; ++k) {
        const MixTerm &term = outputs[out].Terms[k];
        double gain = StripGain(strips, term.InChannel);
        for (int v = 0; v < 256; ++v) {
          int t = (int)ClipDouble((v - 128.0) * gain, -128.0, 127.0);
          tables[out][k][v] = term.Count * Contribution(t, 8, ToBits);
        }
      }
    }
  }
  int acc[kBlockFrames];
  for (LONG start = 0; start < frames; start += kBlockFrames) {
    int count = frames - start < kBlockFrames ? (int)(frames - start) : kBlockFrames;
    const BYTE *in = original->SampleData + (size_t)start * stride;
    BYTE *out = mix->SampleData + (size_t)start * outStride;
    for (int o = 0; o < outChannels; ++o) {
      memset(acc, 0, sizeof acc);
      for (int k = 0; k < outputs[o].TermCount; ++k) {
        const MixTerm &term = outputs[o].Terms[k];
        const BYTE *first = in + FromBytes * term.InChannel;
        if (FromBytes == 1) {
          AddTableTerm<FromBytes, ToBits>(acc, first, stride, count, tables[o][k]);
        } else {
          AddComputedTerm<FromBytes, ToBits>(acc, first, stride, count,
                                             StripGain(strips, term.InChannel), term.Count);
        }
      }
      StoreBlock<ToBits>(out, outChannels, o, acc, count);
    }
  }
}

// Originals of widths without decoding read as 0 everywhere: every frame of
// the mix is the same.
template <int ToBits>
void MixConstant(SoundData *mix, const SoundData *original, const OutputTerms outputs[2]) {
  for (int out = 0; out < mix->nChannels; ++out) {
    int sum = 0;
    for (int k = 0; k < outputs[out].TermCount; ++k) {
      sum += outputs[out].Terms[k].Count * ConvertSampleWidth(0, ToBits, original->wBitsPerSample);
      if (ToBits == 8) sum -= outputs[out].Terms[k].Count * 128;
    }
    int value = SaturateSample(SilenceLevel(ToBits) + sum, ToBits);
    for (LONG f = 0; f < original->NumSamples; ++f) PutSample(mix, out, f, value);
  }
}

template <int ToBits>
void MixTo(SoundData *mix, const SoundData *original, const MixStrip strips[MIX_STRIP_COUNT],
           const OutputTerms outputs[2]) {
  switch (original->wBitsPerSample) {
    case 8: MixFrames<1, ToBits>(mix, original, strips, outputs); break;
    case 16: MixFrames<2, ToBits>(mix, original, strips, outputs); break;
    case 24: MixFrames<3, ToBits>(mix, original, strips, outputs); break;
    default: MixConstant<ToBits>(mix, original, outputs); break;
  }
}

}  // namespace

int SilenceLevel(int bits) { return bits == 8 ? 128 : 0; }

int AddSample(int accumulator, int value, int bits) {
  return bits == 8 ? accumulator + value - 128 : accumulator + value;
}

int SaturateSample(int value, int bits) {
  int low, high;
  if (bits == 8) {
    low = 0;
    high = 255;
  } else if (bits == 16) {
    low = -32768;
    high = 32767;
  } else {
    return value;
  }
  return value < low ? low : value > high ? high : value;
}

int ScaledSample(const SoundData *sound, int channel, int frame, double gain) {
  int v = GetSample(sound, channel, frame);
  switch (sound->wBitsPerSample) {
    case 8: return (int)ClipDouble((v - 128.0) * gain, -128.0, 127.0) + 128;
    case 16: return (int)ClipDouble(v * gain, -32768.0, 32767.0);
    case 24: return (int)ClipDouble(v * gain, -8388608.0, 8388607.0);
    default: return 0;
  }
}

// Left shifts are written as products: the same bits in two's complement,
// without shifting negative values.
int ConvertSampleWidth(int value, int toBits, int fromBits) {
  int n;
  switch (fromBits) {
    case 8: n = (value - 128) * 65536; break;
    case 16: n = value * 256; break;
    case 24: n = value; break;
    default: return value;
  }
  switch (toBits) {
    case 8: return ((n >> 16) - 128) & 0xFF;
    case 16: return n >> 8;
    case 24: return n;
    default: return value;
  }
}

int PrepareMixRecord(SoundData *mix, const SoundData *original, int channels, int bits) {
  if (bits != 8 && bits != 16) return 0;
  if (channels < 1 || channels > 2) return 0;
  FreeSoundData(mix);
  *mix = *original;
  mix->FileImage = nullptr;
  mix->SampleData = nullptr;
  const long long frames = original->NumSamples > 0 ? original->NumSamples : 0;
  const long long mixSize = (long long)(bits / 8) * frames * channels;
  // The block holds the whole mix even when the original's width rounds
  // down to fewer bytes per sample than the mix has (12 bits and the like).
  long long block = (mixSize > (long long)original->DataSize ? mixSize : (long long)original->DataSize) + 1;
  BYTE *samples = nullptr;
  if (block <= 0x7FFFFFFFLL)
    samples = (BYTE *)GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, (SIZE_T)block);
  if (!samples) {
    // Without a block of its own the copied record would point into the
    // original's memory: leave an empty mix instead.
    memset(mix, 0, sizeof *mix);
    return 0;
  }
  mix->SampleData = samples;
  mix->DataOffset = 44;
  mix->nChannels = (WORD)channels;
  mix->wBitsPerSample = (WORD)bits;
  mix->DataSize = (DWORD)mixSize;
  mix->nAvgBytesPerSec = (DWORD)(BytesPerSample(mix) * mix->nSamplesPerSec * mix->nChannels);
  mix->nBlockAlign = (WORD)(BytesPerSample(mix) * mix->nChannels);
  return 1;
}

int MixChannels(HWND, SoundData *mix, const SoundData *original, int channels, int bits,
                const MixStrip strips[MIX_STRIP_COUNT]) {
  if (bits != 8 && bits != 16) return 0;
  if (!PrepareMixRecord(mix, original, channels, bits)) return 0;
  OutputTerms outputs[2];
  CollectTerms(strips, original->nChannels, channels, outputs);
  if (bits == 8) MixTo<8>(mix, original, strips, outputs);
  else MixTo<16>(mix, original, strips, outputs);
  return 1;
}
