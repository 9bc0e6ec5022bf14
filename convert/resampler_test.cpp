#include "resampler.h"

#include <gtest/gtest.h>
#include <soxr.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <cmath>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979323846;

// A sine of frequency hz and the given peak (full scale 1.0) in channel of
// channels interleaved channels, the others silent.
std::vector<float> Tone(size_t frames, unsigned rate, double hz, double peak, int channels = 1,
                        int channel = 0) {
  std::vector<float> samples(frames * (size_t)channels, 0.0f);
  for (size_t i = 0; i < frames; i++) {
    samples[i * (size_t)channels + (size_t)channel] = (float)(peak * std::sin(2 * PI * hz * (double)i / rate));
  }
  return samples;
}

std::vector<int16_t> ToSamples(const std::vector<float> &floats) {
  std::vector<int16_t> samples(floats.size());
  for (size_t i = 0; i < floats.size(); i++) samples[i] = (int16_t)std::lrint(floats[i] * 32768.0);
  return samples;
}

// The sine of frequency hz that fits one channel of the middle of a sound
// best (least squares), away from the ends where the filter rings in and
// out, and what is left beside it: its peak and the RMS of the rest, on the
// samples' own scale.
struct ToneFit {
  double Peak;
  double RestRms;
};

template <typename Sample>
ToneFit FitTone(const Sample *samples, size_t frames, int channels, int channel, unsigned rate, double hz) {
  size_t first = frames / 10;
  size_t last = frames - frames / 10;
  double ss = 0, sc = 0, cc = 0, xs = 0, xc = 0;
  for (size_t i = first; i < last; i++) {
    double x = samples[i * (size_t)channels + (size_t)channel];
    double s = std::sin(2 * PI * hz * (double)i / rate);
    double c = std::cos(2 * PI * hz * (double)i / rate);
    ss += s * s, sc += s * c, cc += c * c, xs += x * s, xc += x * c;
  }
  double det = ss * cc - sc * sc;
  double a = (xs * cc - xc * sc) / det;
  double b = (xc * ss - xs * sc) / det;
  double rest = 0;
  for (size_t i = first; i < last; i++) {
    double x = samples[i * (size_t)channels + (size_t)channel];
    double e = x - a * std::sin(2 * PI * hz * (double)i / rate) - b * std::cos(2 * PI * hz * (double)i / rate);
    rest += e * e;
  }
  return {std::sqrt(a * a + b * b), std::sqrt(rest / (double)(last - first))};
}

double Db(double ratio) { return 20 * std::log10(ratio); }

struct Conversion {
  unsigned from;
  unsigned to;
  double hz;
};

// Tones below 90% of the lower rate's Nyquist frequency, taken up and down,
// at the ends of the rate range and near a ratio of one. Their level stays
// within 0.05 dB, in the float output and in the 16-bit samples, and the
// float output holds nothing else (no alias, image or noise) above the
// 16-bit samples' own rounding noise, -98 dB of a full-scale tone.
TEST(Resampler, KeepsTheLevelOfTonesBelowTheNyquistFrequency) {
  const Conversion cases[] = {
      {44100, 8000, 3560},    {44100, 8000, 440},      {8000, 44100, 3560},   {48000, 44100, 19800},
      {44100, 48000, 19800},  {22050, 16000, 7190},    {192000, 1000, 445},   {1000, 192000, 445},
      {1000, 1001, 440},      {1001, 1000, 40},        {192000, 191999, 85000}, {192000, 96000, 43000},
      {11025, 192000, 4950},  {96000, 8000, 100},
  };
  const double peak = 0.5;
  for (const Conversion &c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " Hz to " << c.to << " Hz, a tone of " << c.hz << " Hz");
    // Two seconds of it, or a second of the larger rates.
    size_t frames = c.from > 50000 || c.to > 50000 ? c.from : 2 * (size_t)c.from;
    std::vector<float> tone = Tone(frames, c.from, c.hz, peak);
    size_t outFrames = ResampledFrames(frames, c.from, c.to);
    std::vector<float> floats(outFrames);
    char error[256] = "";
    ASSERT_EQ(1, ResampleFloatSamples(tone.data(), frames, 1, c.from, c.to, floats.data(), error)) << error;
    ToneFit fit = FitTone(floats.data(), outFrames, 1, 0, c.to, c.hz);
    EXPECT_NEAR(0.0, Db(fit.Peak / peak), 0.05);
    EXPECT_LT(Db(fit.RestRms / (1.0 / std::sqrt(2.0))), -98.0);

    std::vector<int16_t> samples = ToSamples(tone);
    ConvertedSound in = {samples.data(), frames, 1, c.from};
    ConvertedSound out = {};
    ASSERT_EQ(1, ResampleSound(&in, c.to, &out, error)) << error;
    ASSERT_EQ(outFrames, out.Frames);
    EXPECT_EQ(c.to, out.Rate);
    ToneFit fit16 = FitTone(out.Samples, out.Frames, 1, 0, c.to, c.hz);
    EXPECT_NEAR(0.0, Db(fit16.Peak / (peak * 32768)), 0.05);
    free(out.Samples);
  }
}

// Tones above the new Nyquist frequency, just above it and far above, come
// out at least 100 dB down, where they would fold back into the band.
TEST(Resampler, RemovesTonesAboveTheNewNyquistFrequency) {
  const Conversion cases[] = {
      {48000, 8000, 4050},   {48000, 8000, 7000},  {48000, 8000, 20000}, {44100, 22050, 11100},
      {44100, 22050, 21000}, {192000, 1000, 505},  {192000, 1000, 600},  {192000, 1000, 90000},
      {96000, 44100, 22100}, {96000, 44100, 40000}, {8000, 1000, 3900},
  };
  const double peak = 0.5;
  for (const Conversion &c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " Hz to " << c.to << " Hz, a tone of " << c.hz << " Hz");
    size_t frames = c.from > 50000 ? c.from : 2 * (size_t)c.from;
    std::vector<float> tone = Tone(frames, c.from, c.hz, peak);
    size_t outFrames = ResampledFrames(frames, c.from, c.to);
    std::vector<float> floats(outFrames);
    char error[256] = "";
    ASSERT_EQ(1, ResampleFloatSamples(tone.data(), frames, 1, c.from, c.to, floats.data(), error)) << error;
    double sum = 0;
    size_t first = outFrames / 10;
    size_t last = outFrames - outFrames / 10;
    for (size_t i = first; i < last; i++) sum += (double)floats[i] * floats[i];
    double rms = std::sqrt(sum / (double)(last - first));
    EXPECT_LT(Db(rms / (peak / std::sqrt(2.0))), -100.0);
  }
}

// The channels are converted apart: each keeps its own tone, and neither
// takes anything of the other's.
TEST(Resampler, ConvertsEachChannelApart) {
  const size_t frames = 48000;
  std::vector<float> left = Tone(frames, 48000, 1000, 0.5, 2, 0);
  std::vector<float> right = Tone(frames, 48000, 3000, 0.25, 2, 1);
  std::vector<float> both(left.size());
  for (size_t i = 0; i < both.size(); i++) both[i] = left[i] + right[i];
  std::vector<int16_t> samples = ToSamples(both);
  ConvertedSound in = {samples.data(), frames, 2, 48000};
  ConvertedSound out = {};
  char error[256] = "";
  ASSERT_EQ(1, ResampleSound(&in, 16000, &out, error)) << error;
  ASSERT_EQ(16000u, out.Frames);
  EXPECT_EQ(2, out.Channels);
  EXPECT_NEAR(0.0, Db(FitTone(out.Samples, out.Frames, 2, 0, 16000, 1000).Peak / 16384), 0.05);
  EXPECT_NEAR(0.0, Db(FitTone(out.Samples, out.Frames, 2, 1, 16000, 3000).Peak / 8192), 0.05);
  EXPECT_LT(FitTone(out.Samples, out.Frames, 2, 0, 16000, 3000).Peak, 2.0);
  EXPECT_LT(FitTone(out.Samples, out.Frames, 2, 1, 16000, 1000).Peak, 2.0);
  free(out.Samples);
}

// The 16-bit samples are the float conversion's, rounded and held to the
// 16-bit range (a full-scale square rings past it), and the same input
// gives the same bytes every time.
TEST(Resampler, RoundsTheFloatConversionAndRepeatsItself) {
  const size_t frames = 8000;
  std::vector<int16_t> samples(frames * 2);
  uint32_t noise = 12345;
  for (size_t i = 0; i < frames; i++) {
    samples[2 * i] = (i / 40) % 2 ? 32767 : -32768;
    noise = noise * 1103515245u + 12345u;
    samples[2 * i + 1] = (int16_t)(noise >> 16);
  }
  std::vector<float> floats(samples.size());
  for (size_t i = 0; i < samples.size(); i++) floats[i] = samples[i] / 32768.0f;
  ConvertedSound in = {samples.data(), frames, 2, 8000};
  for (unsigned rate : {44100u, 3000u}) {
    SCOPED_TRACE(rate);
    size_t outFrames = ResampledFrames(frames, 8000, rate);
    std::vector<float> converted(outFrames * 2);
    char error[256] = "";
    ASSERT_EQ(1, ResampleFloatSamples(floats.data(), frames, 2, 8000, rate, converted.data(), error));
    ConvertedSound first = {};
    ConvertedSound second = {};
    ASSERT_EQ(1, ResampleSound(&in, rate, &first, error)) << error;
    ASSERT_EQ(1, ResampleSound(&in, rate, &second, error)) << error;
    ASSERT_EQ(outFrames, first.Frames);
    ASSERT_EQ(outFrames, second.Frames);
    EXPECT_EQ(0, memcmp(first.Samples, second.Samples, outFrames * 2 * sizeof(int16_t)));
    int clipped = 0;
    for (size_t i = 0; i < outFrames * 2; i++) {
      double scaled = converted[i] * 32768.0;
      if (scaled > 32767 || scaled < -32768) clipped++;
      int expected = scaled >= 32767 ? 32767 : scaled <= -32768 ? -32768 : (int)std::nearbyint(scaled);
      ASSERT_EQ(expected, first.Samples[i]) << i;
    }
    EXPECT_GT(clipped, 0);
    free(first.Samples);
    free(second.Samples);
  }
}

// ResampledFrames is the length soxr itself gives, and ResampleSound's,
// for lengths and rates that round up, down and at a half, at the ends of
// the range, and for no frame or one.
TEST(Resampler, ResampledFramesIsTheLengthGiven) {
  const unsigned rates[][2] = {{44100, 8000},  {8000, 44100},  {1000, 192000}, {192000, 1000},
                               {48000, 44100}, {2000, 1000},   {1000, 1001},   {192000, 191999},
                               {11025, 22050}, {44100, 44100}};
  const size_t lengths[] = {0, 1, 2, 3, 7, 100, 4097, 9999};
  for (const auto &rate : rates) {
    for (size_t frames : lengths) {
      SCOPED_TRACE(testing::Message() << frames << " frames from " << rate[0] << " Hz to " << rate[1] << " Hz");
      size_t expected = ResampledFrames(frames, rate[0], rate[1]);
      std::vector<int16_t> samples(frames + 1, 1000);
      ConvertedSound in = {samples.data(), frames, 1, rate[0]};
      ConvertedSound out = {};
      char error[256] = "";
      ASSERT_EQ(1, ResampleSound(&in, rate[1], &out, error)) << error;
      EXPECT_EQ(expected, out.Frames);
      EXPECT_NE(nullptr, out.Samples);
      free(out.Samples);
      if (rate[0] == rate[1]) continue;

      std::vector<float> floats(frames + 1, 0.25f);
      std::vector<float> given(expected + 1000);
      size_t used = 0, made = 0;
      soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
      ASSERT_EQ(nullptr, soxr_oneshot(rate[0], rate[1], 1, floats.data(), frames, &used, given.data(),
                                      given.size(), &made, nullptr, &quality, nullptr));
      EXPECT_EQ(made, expected);
    }
  }
  // Rounding, halves up, and no overflow for the longest sounds.
  EXPECT_EQ(0u, ResampledFrames(1, 192000, 1000));
  EXPECT_EQ(1u, ResampledFrames(1, 2000, 1000));
  EXPECT_EQ(192u, ResampledFrames(1, 1000, 192000));
  EXPECT_EQ(1451u, ResampledFrames(8000, 44100, 8000));  // 1451.25
  EXPECT_EQ((size_t)192 * 1000000, ResampledFrames(1000000, 1000, 192000));
  EXPECT_EQ(SIZE_MAX, ResampledFrames(SIZE_MAX, 1000, 192000));
  EXPECT_EQ(SIZE_MAX / 192000 * 1000 + (SIZE_MAX % 192000 * 1000 + 96000) / 192000,
            ResampledFrames(SIZE_MAX, 192000, 1000));
}

// An empty sound and a one-frame sound convert; the same rate copies the
// samples, whatever the rate; a rate outside the range, a channel count
// outside 1 to 8 or a record without samples is refused with a message and
// out left as it was.
TEST(Resampler, HandlesEdgesAndRefusesWhatItCannotConvert) {
  char error[256] = "";
  int16_t one[2] = {20000, -20000};
  ConvertedSound empty = {one, 0, 2, 44100};
  ConvertedSound out = {};
  ASSERT_EQ(1, ResampleSound(&empty, 8000, &out, error)) << error;
  EXPECT_EQ(0u, out.Frames);
  EXPECT_EQ(2, out.Channels);
  EXPECT_EQ(8000u, out.Rate);
  EXPECT_NE(nullptr, out.Samples);
  free(out.Samples);

  ConvertedSound single = {one, 1, 2, 8000};
  ASSERT_EQ(1, ResampleSound(&single, 48000, &out, error)) << error;
  ASSERT_EQ(6u, out.Frames);
  // The one frame's impulse, each channel its own sign.
  EXPECT_GT(out.Samples[0], 0);
  EXPECT_LT(out.Samples[1], 0);
  free(out.Samples);

  int16_t frames[6] = {1, -2, 3, -4, 5, -6};
  for (unsigned rate : {44100u, 8u, 384000u}) {
    ConvertedSound same = {frames, 3, 2, rate};
    ASSERT_EQ(1, ResampleSound(&same, rate, &out, error)) << error;
    ASSERT_EQ(3u, out.Frames);
    EXPECT_NE(frames, out.Samples);
    EXPECT_EQ(0, memcmp(frames, out.Samples, sizeof frames));
    free(out.Samples);
  }

  struct Refused {
    const char *what;
    ConvertedSound in;
    unsigned rate;
    const char *message;
  } refused[] = {
      {"a rate below the range", {frames, 3, 2, 44100}, 999, "The sample rate 999 Hz is outside 1000 to 192000 Hz."},
      {"a rate above the range", {frames, 3, 2, 44100}, 192001, "The sample rate 192001 Hz is outside 1000 to 192000 Hz."},
      {"a rate of 0", {frames, 3, 2, 44100}, 0, "The sample rate 0 Hz is outside 1000 to 192000 Hz."},
      {"a source rate above the range", {frames, 3, 2, 384000}, 48000, "The sample rate 384000 Hz is outside 1000 to 192000 Hz."},
      {"no channel", {frames, 3, 0, 44100}, 8000, "The resampler takes 1 to 8 channels, not 0."},
      {"nine channels", {frames, 0, 9, 44100}, 8000, "The resampler takes 1 to 8 channels, not 9."},
      {"frames without samples", {nullptr, 3, 1, 44100}, 8000, "There is no sound to resample."},
  };
  for (const Refused &r : refused) {
    SCOPED_TRACE(r.what);
    ConvertedSound kept = {frames, 7, 1, 1234};
    error[0] = 0;
    EXPECT_EQ(0, ResampleSound(&r.in, r.rate, &kept, error));
    EXPECT_STREQ(r.message, error);
    EXPECT_EQ(frames, kept.Samples);
    EXPECT_EQ(7u, kept.Frames);
    EXPECT_EQ(1234u, kept.Rate);
  }
  float floats[2] = {0, 0};
  EXPECT_EQ(0, ResampleFloatSamples(floats, 1, 1, 44100, 500, floats, error));
  EXPECT_STREQ("The sample rate 500 Hz is outside 1000 to 192000 Hz.", error);
  EXPECT_EQ(0, ResampleSound(nullptr, 8000, &out, error));
  EXPECT_STREQ("There is no sound to resample.", error);
}

}  // namespace
