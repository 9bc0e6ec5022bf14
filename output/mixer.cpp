// The mixer. The mix is made again each time the user mixes, and a file may
// hold an hour of eight channels, so the pass is built for speed rather than
// written one sample call at a time. Frames go through in blocks that stay in
// the first-level cache, in two steps: first every sample's contribution
// (scaled by its fader, brought to the mix's width, silence at 0), looked up
// for 8-bit originals in a table of all 256 values per channel, and for 16-
// and 24-bit ones computed eight at a time with SSE2 (AVX2 on 64-bit builds
// whose processor has it); then each output's weighted sum of a frame's
// contributions, four frames at a time, saturated and stored. Templates on
// the widths and channel counts let the compiler unroll every loop. The
// second step also counts the sums that lay beyond the range (the clips the
// command line warns of) while it holds them, before the packs saturate
// them: a compare and an addition per four sums, where a count after the mix
// would have to make the sums again.
//
// What keeps it exact: each path does the plain mixer's arithmetic (the same
// double products, rounded as IEEE doubles also in the 32-bit build, the same
// clipping and truncation) and sums integers, whose totals do not depend on
// the order of the terms. The plain per-sample mixer in
// output/testing/mix_reference.cpp is the definition: mixer_test holds the
// two byte for byte on random sounds of every width, channel count and
// routing, and output_bench measures them side by side.

#include "mixer.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "parallel_work.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// 64-bit builds on processors with AVX2 scale four doubles per instruction.
// (Not on Windows: 32-bit code there cannot rely on the stack alignment
// that AVX spills need.)
#if defined(__x86_64__) && !defined(_WIN32) && defined(__GNUC__)
#define QUENDREL_MIX_AVX2 1
#include <immintrin.h>
#endif

namespace {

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

inline int Load32(const BYTE *p) {
  int value;
  memcpy(&value, p, 4);
  return value;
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

inline int LoadSample(const BYTE *p, int bytes) {
  return bytes == 1 ? p[0] : bytes == 2 ? LoadSample16(p) : LoadSample24(p);
}

// The scaled sample of one channel as a signed value of the original's
// width: what ScaledSample gives, without the 8-bit offset.
inline int ScaledSigned(int v, double gain, int bytes) {
  if (bytes == 1) return (int)ClipDouble((v - 128.0) * gain, -128.0, 127.0);
  if (bytes == 2) return (int)ClipDouble(v * gain, -32768.0, 32767.0);
  return (int)ClipDouble(v * gain, -8388608.0, 8388607.0);
}

inline void StoreSample(BYTE *p, int value, int toBits) {
  if (toBits == 8) {
    p[0] = (BYTE)SaturateSample(value + 128, 8);
  } else {
    value = SaturateSample(value, 16);
    p[0] = (BYTE)value;
    p[1] = (BYTE)(value >> 8);
  }
}

// The settings of one mix, taken from the strips before the pass: per input
// channel its gain and, per output, how many strips route it there.
struct MixPlan {
  double Gain[MIX_STRIP_COUNT];
  int Weight[2][MIX_STRIP_COUNT];
};

// Frames per block: the block's contributions (at most 8 channels of
// 16-bit values) stay in the first-level cache.
const int kBlockFrames = 512;

// First step of a block: the contribution of every sample, a signed value
// of at most 16 bits whatever the widths (the scaled sample brought to the
// mix's width, silence at 0), in the original's interleaved order. The
// double products are done eight at a time; gainStream holds the gains of
// eight turns of the channel cycle, so that every run of eight samples
// starts at a multiple of 8 in it.
#if defined(QUENDREL_MIX_AVX2)
// The runs of eight of ScaleSamples with AVX2; returns the samples done.
template <int FromBytes, int ToBits>
__attribute__((target("avx2"))) int ScaleRunsAvx2(short *contribution, const BYTE *in, int samples,
                                                  int inChannels, const double *gainStream) {
  const __m256d low = _mm256_set1_pd(FromBytes == 2 ? -32768.0 : -8388608.0);
  const __m256d high = _mm256_set1_pd(FromBytes == 2 ? 32767.0 : 8388607.0);
  const __m128i shift =
      _mm_cvtsi32_si128(FromBytes == 2 ? (ToBits == 8 ? 8 : 0) : (ToBits == 8 ? 16 : 8));
  const int phases = 8 * inChannels;
  const int last = FromBytes == 2 ? samples - 8 : samples - 9;
  int j = 0;
  for (int phase = 0; j <= last; j += 8) {
    __m128i lo, hi;
    if (FromBytes == 2) {
      __m256i wide = _mm256_cvtepi16_epi32(_mm_loadu_si128((const __m128i *)(in + 2 * j)));
      lo = _mm256_castsi256_si128(wide);
      hi = _mm256_extracti128_si256(wide, 1);
    } else {
      const BYTE *p = in + 3 * j;
      __m256i wide = _mm256_set_epi32(Load32(p + 21), Load32(p + 18), Load32(p + 15), Load32(p + 12),
                                      Load32(p + 9), Load32(p + 6), Load32(p + 3), Load32(p));
      wide = _mm256_srai_epi32(_mm256_slli_epi32(wide, 8), 8);
      lo = _mm256_castsi256_si128(wide);
      hi = _mm256_extracti128_si256(wide, 1);
    }
    const double *g = gainStream + phase;
    __m256d d0 = _mm256_mul_pd(_mm256_cvtepi32_pd(lo), _mm256_loadu_pd(g));
    __m256d d1 = _mm256_mul_pd(_mm256_cvtepi32_pd(hi), _mm256_loadu_pd(g + 4));
    d0 = _mm256_min_pd(_mm256_max_pd(d0, low), high);
    d1 = _mm256_min_pd(_mm256_max_pd(d1, low), high);
    __m128i t0 = _mm_sra_epi32(_mm256_cvttpd_epi32(d0), shift);
    __m128i t1 = _mm_sra_epi32(_mm256_cvttpd_epi32(d1), shift);
    _mm_storeu_si128((__m128i *)(contribution + j), _mm_packs_epi32(t0, t1));
    phase += 8;
    if (phase == phases) phase = 0;
  }
  return j;
}
#endif

// ScaleSamples when every gain is 1: the product is the sample itself, within
// the clip range, so the contribution is the sample (less its silence at 8
// bits) shifted to the mix's width. The same values as the double
// arithmetic, without it.
template <int FromBytes, int ToBits>
void ShiftSamples(short *contribution, const BYTE *in, int samples) {
  int j = 0;
#if defined(__SSE2__)
  const __m128i shift =
      _mm_cvtsi32_si128(FromBytes == 2 ? (ToBits == 8 ? 8 : 0) : (ToBits == 8 ? 16 : 8));
  // As in ScaleSamples, a 24-bit run keeps one sample in hand.
  const int last = FromBytes == 3 ? samples - 9 : samples - 8;
  for (; j <= last; j += 8) {
    __m128i words;
    if (FromBytes == 1) {
      // The 8-bit sample less its silence, in the mix's width.
      words = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i *)(in + j)), _mm_setzero_si128());
      words = _mm_sub_epi16(words, _mm_set1_epi16(128));
      if (ToBits == 16) words = _mm_slli_epi16(words, 8);
    } else if (FromBytes == 2) {
      words = _mm_sra_epi16(_mm_loadu_si128((const __m128i *)(in + 2 * j)), shift);
    } else {
      const BYTE *p = in + 3 * j;
      __m128i lo = _mm_set_epi32(Load32(p + 9), Load32(p + 6), Load32(p + 3), Load32(p));
      __m128i hi = _mm_set_epi32(Load32(p + 21), Load32(p + 18), Load32(p + 15), Load32(p + 12));
      lo = _mm_sra_epi32(_mm_srai_epi32(_mm_slli_epi32(lo, 8), 8), shift);
      hi = _mm_sra_epi32(_mm_srai_epi32(_mm_slli_epi32(hi, 8), 8), shift);
      words = _mm_packs_epi32(lo, hi);
    }
    _mm_storeu_si128((__m128i *)(contribution + j), words);
  }
#endif
  for (; j < samples; ++j) {
    const int v = LoadSample(in + FromBytes * j, FromBytes);
    contribution[j] = (short)Contribution(FromBytes == 1 ? v - 128 : v, FromBytes * 8, ToBits);
  }
}

template <int FromBytes, int ToBits>
void ScaleSamples(short *contribution, const BYTE *in, int samples, int inChannels,
                  const double *gainStream) {
  int j = 0;
#if defined(QUENDREL_MIX_AVX2)
  if (__builtin_cpu_supports("avx2"))
    j = ScaleRunsAvx2<FromBytes, ToBits>(contribution, in, samples, inChannels, gainStream);
#endif
#if defined(__SSE2__)
  const __m128d low = _mm_set1_pd(FromBytes == 2 ? -32768.0 : -8388608.0);
  const __m128d high = _mm_set1_pd(FromBytes == 2 ? 32767.0 : 8388607.0);
  const __m128i shift =
      _mm_cvtsi32_si128(FromBytes == 2 ? (ToBits == 8 ? 8 : 0) : (ToBits == 8 ? 16 : 8));
  const int phases = 8 * inChannels;
  // A 24-bit run reads one byte past its eighth sample: keep one sample in
  // hand so that the read stays within the samples.
  const int last = FromBytes == 2 ? samples - 8 : samples - 9;
  for (int phase = j % phases; j <= last; j += 8) {
    __m128i lo, hi;
    if (FromBytes == 2) {
      __m128i raw = _mm_loadu_si128((const __m128i *)(in + 2 * j));
      lo = _mm_srai_epi32(_mm_unpacklo_epi16(raw, raw), 16);
      hi = _mm_srai_epi32(_mm_unpackhi_epi16(raw, raw), 16);
    } else {
      const BYTE *p = in + 3 * j;
      lo = _mm_set_epi32(Load32(p + 9), Load32(p + 6), Load32(p + 3), Load32(p));
      hi = _mm_set_epi32(Load32(p + 21), Load32(p + 18), Load32(p + 15), Load32(p + 12));
      lo = _mm_srai_epi32(_mm_slli_epi32(lo, 8), 8);
      hi = _mm_srai_epi32(_mm_slli_epi32(hi, 8), 8);
    }
    const double *g = gainStream + phase;
    __m128d d0 = _mm_mul_pd(_mm_cvtepi32_pd(lo), _mm_loadu_pd(g));
    __m128d d1 = _mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(lo, 0xEE)), _mm_loadu_pd(g + 2));
    __m128d d2 = _mm_mul_pd(_mm_cvtepi32_pd(hi), _mm_loadu_pd(g + 4));
    __m128d d3 = _mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(hi, 0xEE)), _mm_loadu_pd(g + 6));
    d0 = _mm_min_pd(_mm_max_pd(d0, low), high);
    d1 = _mm_min_pd(_mm_max_pd(d1, low), high);
    d2 = _mm_min_pd(_mm_max_pd(d2, low), high);
    d3 = _mm_min_pd(_mm_max_pd(d3, low), high);
    __m128i t0 = _mm_unpacklo_epi64(_mm_cvttpd_epi32(d0), _mm_cvttpd_epi32(d1));
    __m128i t1 = _mm_unpacklo_epi64(_mm_cvttpd_epi32(d2), _mm_cvttpd_epi32(d3));
    t0 = _mm_sra_epi32(t0, shift);
    t1 = _mm_sra_epi32(t1, shift);
    _mm_storeu_si128((__m128i *)(contribution + j), _mm_packs_epi32(t0, t1));
    phase += 8;
    if (phase == phases) phase = 0;
  }
#endif
  for (int c = j % inChannels; j < samples; ++j) {
    int t = ScaledSigned(LoadSample(in + FromBytes * j, FromBytes), gainStream[c], FromBytes);
    contribution[j] = (short)Contribution(t, FromBytes * 8, ToBits);
    if (++c == inChannels) c = 0;
  }
}

// The contributions of a block through per-channel tables of every value.
// Plain scalar loads are the fastest way through a table; emulated vector
// gathers are slower.
template <int InChannels>
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-vectorize")))
#endif
void LookUpSamples(short *contribution, const BYTE *in, int frames, const short *const *table) {
  for (int f = 0; f < frames; ++f, in += InChannels, contribution += InChannels) {
#pragma GCC unroll 8
    for (int c = 0; c < InChannels; ++c) {
      contribution[c] = table[c][in[c]];
    }
  }
}

// The range of a mix's sum before its silence is added back: a sum beyond
// it is clipped.
template <int ToBits>
constexpr int kSumLow = ToBits == 8 ? -128 : -32768;
template <int ToBits>
constexpr int kSumHigh = ToBits == 8 ? 127 : 32767;

// Second step: each output's weighted sum of its frame's contributions,
// saturated and stored. Returns how many of the sums lay beyond the range.
template <int InChannels, int OutChannels, int ToBits>
size_t SumBlock(BYTE *out, const short *contribution, int frames, const MixPlan &plan) {
  const int toBytes = ToBits / 8;
  int f = 0;
  size_t clipped = 0;
#if defined(__SSE2__)
  if (InChannels == 8 || InChannels == 4 || InChannels == 2 || InChannels == 1) {
    __m128i weight[OutChannels];
    // A sum lies beyond the range when sum - low, taken as unsigned, exceeds
    // high - low; with the sign bit flipped (added, the same) a signed
    // compare tells that. Each lane counts down by one for every sum of its
    // own beyond (a compare's mask is -1): at most 2 x 512 / 4 a block.
    const __m128i bias = _mm_set1_epi32((int)(0x80000000u - (unsigned)kSumLow<ToBits>));
    const __m128i span = _mm_set1_epi32((int)((unsigned)(kSumHigh<ToBits> - kSumLow<ToBits>) ^ 0x80000000u));
    __m128i clips = _mm_setzero_si128();
    for (int o = 0; o < OutChannels; ++o) {
      short w[8];
      for (int i = 0; i < 8; ++i) w[i] = (short)(InChannels == 1 ? (i % 2 ? 0 : plan.Weight[o][0])
                                                                : plan.Weight[o][i % InChannels]);
      weight[o] = _mm_loadu_si128((const __m128i *)w);
    }
    // Four frames at a time: pmaddwd sums pairs of channels, the rest is
    // folded to one total per frame and output.
    for (; f + 4 <= frames; f += 4) {
      const short *x = contribution + f * InChannels;
      __m128i totals[OutChannels];
      for (int o = 0; o < OutChannels; ++o) {
        if (InChannels == 8) {
          __m128i a = _mm_madd_epi16(_mm_loadu_si128((const __m128i *)x), weight[o]);
          __m128i b = _mm_madd_epi16(_mm_loadu_si128((const __m128i *)(x + 8)), weight[o]);
          __m128i c = _mm_madd_epi16(_mm_loadu_si128((const __m128i *)(x + 16)), weight[o]);
          __m128i d = _mm_madd_epi16(_mm_loadu_si128((const __m128i *)(x + 24)), weight[o]);
          __m128i ab = _mm_add_epi32(_mm_unpacklo_epi32(a, b), _mm_unpackhi_epi32(a, b));
          __m128i cd = _mm_add_epi32(_mm_unpacklo_epi32(c, d), _mm_unpackhi_epi32(c, d));
          totals[o] = _mm_add_epi32(_mm_unpacklo_epi64(ab, cd), _mm_unpackhi_epi64(ab, cd));
        } else if (InChannels == 4) {
          __m128 a = _mm_castsi128_ps(_mm_madd_epi16(_mm_loadu_si128((const __m128i *)x), weight[o]));
          __m128 b = _mm_castsi128_ps(_mm_madd_epi16(_mm_loadu_si128((const __m128i *)(x + 8)), weight[o]));
          totals[o] = _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))),
                                    _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))));
        } else if (InChannels == 2) {
          totals[o] = _mm_madd_epi16(_mm_loadu_si128((const __m128i *)x), weight[o]);
        } else {
          __m128i four = _mm_loadl_epi64((const __m128i *)x);
          totals[o] = _mm_madd_epi16(_mm_unpacklo_epi16(four, _mm_setzero_si128()), weight[o]);
        }
        clips = _mm_add_epi32(clips, _mm_cmpgt_epi32(_mm_add_epi32(totals[o], bias), span));
      }
      // Saturating packs clip exactly to the mix's range, as SaturateSample does.
      BYTE *p = out + toBytes * OutChannels * f;
      if (OutChannels == 1) {
        __m128i words = _mm_packs_epi32(totals[0], totals[0]);
        if (ToBits == 16) {
          _mm_storel_epi64((__m128i *)p, words);
        } else {
          words = _mm_adds_epi16(words, _mm_set1_epi16(128));
          int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
          memcpy(p, &bytes, 4);
        }
      } else {
        __m128i first = _mm_unpacklo_epi32(totals[0], totals[OutChannels - 1]);
        __m128i second = _mm_unpackhi_epi32(totals[0], totals[OutChannels - 1]);
        __m128i words = _mm_packs_epi32(first, second);
        if (ToBits == 16) {
          _mm_storeu_si128((__m128i *)p, words);
        } else {
          words = _mm_adds_epi16(words, _mm_set1_epi16(128));
          _mm_storel_epi64((__m128i *)p, _mm_packus_epi16(words, words));
        }
      }
    }
    int lanes[4];
    _mm_storeu_si128((__m128i *)lanes, clips);
    clipped = (size_t)-(lanes[0] + lanes[1] + lanes[2] + lanes[3]);
  }
#endif
  int weight[OutChannels][InChannels];
  for (int o = 0; o < OutChannels; ++o)
    for (int c = 0; c < InChannels; ++c) weight[o][c] = plan.Weight[o][c];
  for (; f < frames; ++f) {
    const short *frame = contribution + f * InChannels;
    for (int o = 0; o < OutChannels; ++o) {
      int acc = 0;
#pragma GCC unroll 8
      for (int c = 0; c < InChannels; ++c) acc += weight[o][c] * frame[c];
      clipped += acc < kSumLow<ToBits> || acc > kSumHigh<ToBits>;
      StoreSample(out + toBytes * (f * OutChannels + o), acc, ToBits);
    }
  }
  return clipped;
}

template <int InChannels, int FromBytes, int ToBits, int OutChannels>
size_t MixFrames(BYTE *out, const BYTE *in, LONG frames, const MixPlan &plan) {
  double gainStream[8 * InChannels];
  for (int j = 0; j < 8 * InChannels; ++j) gainStream[j] = plan.Gain[j % InChannels];
  // For 8-bit originals every possible value is tabulated once per
  // channel: the same double arithmetic, done 256 times. (Tables of all
  // 65536 16-bit values are slower than the arithmetic on this kind of
  // machine: they do not stay in the cache.)
  short tables[FromBytes == 1 ? InChannels : 1][256];
  const short *table[InChannels];
  if (FromBytes == 1) {
    for (int c = 0; c < InChannels; ++c) {
      for (int v = 0; v < 256; ++v)
        tables[c][v] = (short)Contribution(ScaledSigned(v, plan.Gain[c], 1), 8, ToBits);
      table[c] = tables[c];
    }
  }
  // Faders at 100 everywhere, the panel's default, need no products.
  int unity = 1;
  for (int c = 0; c < InChannels; ++c) unity = unity && plan.Gain[c] == 1.0;
  short contribution[kBlockFrames * InChannels];
  size_t clipped = 0;
  for (LONG start = 0; start < frames; start += kBlockFrames) {
    int count = frames - start < kBlockFrames ? (int)(frames - start) : kBlockFrames;
    const BYTE *blockIn = in + (size_t)start * FromBytes * InChannels;
    if (unity) {
      ShiftSamples<FromBytes, ToBits>(contribution, blockIn, count * InChannels);
    } else if (FromBytes == 1) {
      LookUpSamples<InChannels>(contribution, blockIn, count, table);
    } else {
      ScaleSamples<FromBytes, ToBits>(contribution, blockIn, count * InChannels, InChannels, gainStream);
    }
    clipped += SumBlock<InChannels, OutChannels, ToBits>(out + (size_t)start * (ToBits / 8) * OutChannels,
                                                         contribution, count, plan);
  }
  return clipped;
}

// Mixes frames frames; returns the samples clipped.
typedef size_t (*MixPass)(BYTE *out, const BYTE *in, LONG frames, const MixPlan &plan);

template <int FromBytes, int ToBits, int OutChannels>
MixPass PassFor(int inChannels) {
  switch (inChannels) {
    case 1: return MixFrames<1, FromBytes, ToBits, OutChannels>;
    case 2: return MixFrames<2, FromBytes, ToBits, OutChannels>;
    case 3: return MixFrames<3, FromBytes, ToBits, OutChannels>;
    case 4: return MixFrames<4, FromBytes, ToBits, OutChannels>;
    case 5: return MixFrames<5, FromBytes, ToBits, OutChannels>;
    case 6: return MixFrames<6, FromBytes, ToBits, OutChannels>;
    case 7: return MixFrames<7, FromBytes, ToBits, OutChannels>;
    default: return MixFrames<8, FromBytes, ToBits, OutChannels>;
  }
}

template <int FromBytes, int ToBits>
MixPass PassFor(int inChannels, int outChannels) {
  return outChannels == 1 ? PassFor<FromBytes, ToBits, 1>(inChannels)
                          : PassFor<FromBytes, ToBits, 2>(inChannels);
}

// Originals of widths without decoding read as 0 everywhere: every frame of
// the mix is the same. Returns the samples clipped.
template <int ToBits>
size_t MixConstant(SoundData *mix, const SoundData *original, const OutputTerms outputs[2]) {
  size_t clipped = 0;
  for (int out = 0; out < mix->nChannels; ++out) {
    int sum = 0;
    for (int k = 0; k < outputs[out].TermCount; ++k) {
      sum += outputs[out].Terms[k].Count * ConvertSampleWidth(0, ToBits, original->wBitsPerSample);
      if (ToBits == 8) sum -= outputs[out].Terms[k].Count * 128;
    }
    int value = SaturateSample(SilenceLevel(ToBits) + sum, ToBits);
    if (value != SilenceLevel(ToBits) + sum && original->NumSamples > 0) clipped += (size_t)original->NumSamples;
    for (LONG f = 0; f < original->NumSamples; ++f) PutSample(mix, out, f, value);
  }
  return clipped;
}

// Frames a thread mixes at a time.
constexpr LONG kMixPieceFrames = 1 << 18;

template <int ToBits>
size_t MixTo(SoundData *mix, const SoundData *original, const MixPlan &plan,
             const OutputTerms outputs[2]) {
  const int inChannels = original->nChannels, outChannels = mix->nChannels;
  MixPass pass;
  switch (original->wBitsPerSample) {
    case 8: pass = PassFor<1, ToBits>(inChannels, outChannels); break;
    case 16: pass = PassFor<2, ToBits>(inChannels, outChannels); break;
    case 24: pass = PassFor<3, ToBits>(inChannels, outChannels); break;
    default: return MixConstant<ToBits>(mix, original, outputs);
  }
  // Each frame is mixed on its own: a long mix is made in pieces on every
  // processor, each into its own frames of the block.
  const LONG frames = original->NumSamples;
  if (frames <= kMixPieceFrames) return pass(mix->SampleData, original->SampleData, frames, plan);
  const size_t inFrame = (size_t)BytesPerSample(original) * inChannels;
  const size_t outFrame = (size_t)(ToBits / 8) * outChannels;
  const size_t pieces = (size_t)((frames + kMixPieceFrames - 1) / kMixPieceFrames);
  std::vector<size_t> clips(pieces, 0);
  RunPieces(pieces, [&](size_t piece) {
    const LONG first = (LONG)(piece * kMixPieceFrames);
    const LONG count = frames - first < kMixPieceFrames ? frames - first : kMixPieceFrames;
    clips[piece] = pass(mix->SampleData + first * outFrame, original->SampleData + first * inFrame, count, plan);
  });
  size_t clipped = 0;
  for (size_t count : clips) clipped += count;
  return clipped;
}

}  // namespace

int SilenceLevel(int bits) { return bits == 8 ? 128 : 0; }

int AddSample(int accumulator, int value, int bits) {
  return bits == 8 ? accumulator + value - 128 : accumulator + value;
}

// Several loud channels summed can leave the mix's range. The sum is held at
// the range's ends rather than wrapped: wrapped, a peak just over the top
// would come out at the opposite extreme, a full-scale click in the sound.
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

long long MixBlockBytes(const SoundData *original, int channels, int bits) {
  // Sized for the mix alone, whatever the original's width: an eight-channel
  // 24-bit original is twelve times its mono 16-bit mix, and a 32-bit process
  // may find no room for a block of the original's size beside the original.
  const long long frames = original->NumSamples > 0 ? original->NumSamples : 0;
  return (long long)(bits / 8) * channels * frames + 1;
}

int MixableWidthText(char *text, int capacity, const SoundData *original) {
  const int bits = original->wBitsPerSample;
  if (bits == 8 || bits == 16 || bits == 24) {
    if (capacity > 0) text[0] = '\0';
    return 1;
  }
  if (capacity > 0) {
    snprintf(text, (size_t)capacity, "%d-bit samples cannot be converted (8-, 16- and 24-bit PCM can)", bits);
    text[capacity - 1] = '\0';
  }
  return 0;
}

namespace {

// The header of a mix of channels at bits of mixSize bytes of samples, over
// the original's copied record.
void SetMixHeader(SoundData *mix, int channels, int bits, long long mixSize) {
  mix->DataOffset = 44;
  mix->nChannels = (WORD)channels;
  mix->wBitsPerSample = (WORD)bits;
  // Every bit of a mixed sample is valid: an extensible original's valid
  // bits (24 or 20, say) would describe a 16-bit mix as wider than its
  // container.
  if (mix->wFormatTag == 0xFFFE) mix->ValidBits = (WORD)bits;
  mix->DataSize = (DWORD)mixSize;
  mix->nAvgBytesPerSec = (DWORD)(BytesPerSample(mix) * mix->nSamplesPerSec * mix->nChannels);
  mix->nBlockAlign = (WORD)(BytesPerSample(mix) * mix->nChannels);
}

}  // namespace

int PrepareMixRecord(SoundData *mix, const SoundData *original, int channels, int bits) {
  if (bits != 8 && bits != 16) return 0;
  if (channels < 1 || channels > 2) return 0;
  FreeSoundData(mix);
  *mix = *original;
  mix->FileImage = nullptr;
  mix->SampleData = nullptr;
  const long long block = MixBlockBytes(original, channels, bits);
  const long long mixSize = block - 1;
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
  SetMixHeader(mix, channels, bits, mixSize);
  return 1;
}

int IsIdentityMix(const SoundData *original, int channels, int bits, const MixStrip strips[MIX_STRIP_COUNT]) {
  if (bits != 8 && bits != 16) return 0;
  if (original->wBitsPerSample != bits || original->nChannels != channels) return 0;
  // Only the strips of the original's channels are mixed; each must carry
  // its own channel, whole, to the same channel of the mix.
  for (int strip = 0; strip < channels; ++strip) {
    const MixStrip &s = strips[strip];
    if (s.FaderPos != 100 || s.InChannel != strip || (channels == 2 && s.OutChannel != strip)) return 0;
  }
  return 1;
}

int MixHeaderOf(SoundData *mix, const SoundData *original, int channels, int bits) {
  if (bits != 8 && bits != 16) return 0;
  if (channels < 1 || channels > 2) return 0;
  const long long mixSize = MixBlockBytes(original, channels, bits) - 1;
  if (mixSize > 0x7FFFFFFFLL) return 0;
  *mix = *original;
  mix->FileImage = nullptr;
  mix->SampleData = nullptr;
  SetMixHeader(mix, channels, bits, mixSize);
  return 1;
}

int ViewIdentityMix(SoundData *mix, const SoundData *original, int channels, int bits) {
  if (original->wBitsPerSample != bits || original->nChannels != channels) return 0;
  if (original->NumSamples > 0 && !original->SampleData) return 0;
  if (!MixHeaderOf(mix, original, channels, bits)) return 0;
  mix->SampleData = original->SampleData;
  return 1;
}


namespace {

// The mix's samples into mix's block, its header already made. Returns the
// samples clipped.
size_t MixSamples(SoundData *mix, const SoundData *original, int channels, int bits,
                  const MixStrip strips[MIX_STRIP_COUNT]) {
  OutputTerms outputs[2];
  CollectTerms(strips, original->nChannels, channels, outputs);
  MixPlan plan;
  memset(&plan, 0, sizeof plan);
  for (int o = 0; o < channels; ++o)
    for (int k = 0; k < outputs[o].TermCount; ++k)
      plan.Weight[o][outputs[o].Terms[k].InChannel] = outputs[o].Terms[k].Count;
  for (int c = 0; c < MIX_STRIP_COUNT; ++c) plan.Gain[c] = StripGain(strips, c);
  return bits == 8 ? MixTo<8>(mix, original, plan, outputs) : MixTo<16>(mix, original, plan, outputs);
}

}  // namespace

int MixChannels(HWND, SoundData *mix, const SoundData *original, int channels, int bits,
                const MixStrip strips[MIX_STRIP_COUNT], size_t *clipped) {
  if (bits != 8 && bits != 16) return 0;
  if (!PrepareMixRecord(mix, original, channels, bits)) return 0;
  const size_t clips = MixSamples(mix, original, channels, bits, strips);
  if (clipped) *clipped = clips;
  return 1;
}

int MixChannelsInto(BYTE *samples, const SoundData *original, int channels, int bits,
                    const MixStrip strips[MIX_STRIP_COUNT], size_t *clipped) {
  SoundData mix;
  if (!MixHeaderOf(&mix, original, channels, bits)) return 0;
  mix.SampleData = samples;
  // Every sample of the frames is written, so the block needs no zeroing
  // first: a pass over it, on the reader's thread, for each stretch read.
  const size_t clips = MixSamples(&mix, original, channels, bits, strips);
  if (clipped) *clipped = clips;
  return 1;
}

void MixMemoryText(char *text, int capacity, long long bytes) {
  snprintf(text, capacity, "%s\nNot enough memory: %lld bytes were asked for", TEXT_CANNOT_MIX, bytes);
  text[capacity - 1] = '\0';
}
