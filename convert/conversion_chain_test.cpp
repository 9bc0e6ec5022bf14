// The conversion chain's steps one by one and together, over small 16-bit
// mixes: the section taken, trimming, normalising, and the errors.
#include "conversion_chain.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <vector>

#include "resampler.h"
#include "test_sound.h"

namespace {

// Masking keeps the two's complement bits of a negative value: -1 becomes 0xFFFF.
Bytes Samples16(const std::vector<int> &values) {
  Bytes bytes;
  for (int v : values) AppendU16(&bytes, (unsigned)v & 0xFFFF);
  return bytes;
}

// First and Last are inclusive frame numbers, while Mix and Expected list single samples, so a
// stereo frame takes two entries there.
struct ChainCase {
  const char *Name;
  int Channels;
  std::vector<int> Mix;      // the mix's samples, interleaved
  size_t First, Last;        // the section
  ChainOptions Options;
  std::vector<int> Expected; // the samples out of the chain
};

std::vector<int> RunChain(const SoundData *mix, size_t first, size_t last, const ChainOptions &options, int *ok,
                     std::string *error) {
  ConvertedSound out;
  char text[ERROR_TEXT_CAPACITY];
  *ok = RunConversionChain(mix, first, last, &options, &out, text);
  *error = text;
  std::vector<int> samples;
  if (!*ok) {
    EXPECT_EQ(nullptr, out.Samples);
    EXPECT_EQ(0u, out.Frames);
    return samples;
  }
  EXPECT_NE(nullptr, out.Samples);  // also for an empty sound
  EXPECT_EQ(mix->nChannels, out.Channels);
  EXPECT_EQ(mix->nSamplesPerSec, out.Rate);
  for (size_t i = 0; i < out.Frames * out.Channels; ++i) samples.push_back(out.Samples[i]);
  free(out.Samples);
  return samples;
}

// The last frame of a mix without frames: 0 - 1 wraps round to the largest size_t.
const size_t kNoFrames = (size_t)-1;
const ChainOptions kNone = {0, 0.0, 0, 0};
// -40 dBFS is a level of 327.68.
const ChainOptions kTrim40 = {1, -40.0, 0, 0};
const ChainOptions kNormalize = {0, 0.0, 1, 0};
const ChainOptions kBoth = {1, -40.0, 1, 0};

// Several expectations rest on rounding. With a peak of 100, -50 becomes -16383.5 and rounds
// upward to -16383; with a lowest sample of -3, 1 becomes 10922.67 and rounds to 10923. In the
// last case the 30000 lies outside the section, so the gain is 32767 / 800 and 400 becomes
// 16383.5, rounded to 16384.
TEST(ConversionChainTest, StepsOverSections) {
  const ChainCase cases[] = {
      {"no step: the section alone", 1, {1, 2, 3, 4, 5}, 1, 3, kNone, {2, 3, 4}},
      {"no step, stereo", 2, {1, -1, 2, -2, 3, -3}, 1, 2, kNone, {2, -2, 3, -3}},
      {"a rate equal to the mix's is no conversion", 1, {7, 8}, 0, 1, {0, 0.0, 0, TestSoundRate}, {7, 8}},
      {"one frame", 1, {-5}, 0, 0, kNone, {-5}},
      {"an empty section of a mix without frames", 1, {}, 0, kNoFrames, kBoth, {}},
      {"an empty section (last before first)", 1, {1, 2}, 1, 0, kTrim40, {}},
      {"trim both ends", 1, {0, 5, -327, 1000, 0, -2000, 327, 0}, 0, 7, kTrim40, {1000, 0, -2000}},
      {"trim: 328 is not below the level", 1, {328, 0, -328}, 0, 2, kTrim40, {328, 0, -328}},
      {"trim: a frame stays when one channel is loud", 2, {0, 0, 0, 400, 9, 9, -500, 0, 0, 0}, 0, 4, kTrim40,
       {0, 400, 9, 9, -500, 0}},
      {"trim at 0 dBFS keeps only full scale", 1, {32767, -32768, 32767}, 0, 2, {1, 0.0, 0, 0}, {-32768}},
      {"trim inside the section only", 1, {9000, 0, 500, 0, 9000}, 1, 3, kTrim40, {500}},
      {"normalise to the positive peak", 1, {100, -50, 0}, 0, 2, kNormalize, {32767, -16383, 0}},
      {"normalise to the negative peak", 1, {-100, 50}, 0, 1, kNormalize, {-32768, 16384}},
      {"normalise one frame", 2, {-3, 1}, 0, 0, kNormalize, {-32768, 10923}},
      {"normalise silence: no gain", 1, {0, 0}, 0, 1, kNormalize, {0, 0}},
      {"normalise full scale: unchanged", 1, {32767, -32768, 12}, 0, 2, kNormalize, {32767, -32768, 12}},
      {"normalise a quieter peak down", 1, {-32768, 32767}, 0, 1, kNormalize, {-32768, 32767}},
      {"trim, then normalise what is left", 1, {30000, 0, 400, 200, 800, 0}, 1, 5, kBoth, {16384, 8192, 32767}},
  };
  for (const ChainCase &c : cases) {
    // Mix holds samples, so dividing by the channels gives frames; its length must be a multiple
    // of Channels.
    const int frames = (int)(c.Mix.size() / c.Channels);
    SoundData mix = MakeTestSound(16, c.Channels, frames, Samples16(c.Mix));
    int ok = 0;
    std::string error;
    std::vector<int> got = RunChain(&mix, c.First, c.Last, c.Options, &ok, &error);
    // EXPECT rather than ASSERT lets the loop free the mix and go on to the remaining cases after
    // a mismatch.
    EXPECT_TRUE(ok) << c.Name << ": " << error;
    EXPECT_EQ(c.Expected, got) << c.Name;
    FreeSoundData(&mix);
  }
}

TEST(ConversionChainTest, RefusedSectionsAndMixesSayWhy) {
  // The loudest sample, 300, is under the 327.68 of -40 dBFS, so trimming leaves no frame. The mix
  // has frames 0 to 3, which makes a last of 4 the first value refused.
  SoundData mix = MakeTestSound(16, 1, 4, Samples16({0, 12, -300, 0}));
  int ok = 1;
  std::string error;
  RunChain(&mix, 0, 3, kTrim40, &ok, &error);
  EXPECT_FALSE(ok);
  EXPECT_EQ("every frame of the section stays below -40 dBFS: trimming the silence leaves nothing", error);
  RunChain(&mix, 2, 4, kNone, &ok, &error);
  EXPECT_FALSE(ok);
  EXPECT_EQ("the section runs past the end of the mix", error);
  FreeSoundData(&mix);

  // One channel and a section within range leave the 8 bits as the sole reason for refusal.
  SoundData narrow = MakeTestSound(8, 1, 2, Bytes{128, 129});
  RunChain(&narrow, 0, 1, kNone, &ok, &error);
  EXPECT_FALSE(ok);
  EXPECT_EQ("the conversion needs a 16-bit mix of one or two channels", error);
  FreeSoundData(&narrow);
}

// The rate comes last: the frames the resampler gives for the trimmed
// section, at both ends of the range.
TEST(ConversionChainTest, TheRateIsConvertedAfterTrimming) {
  std::vector<int> values(1000, 0);
  for (size_t i = 100; i < 900; ++i) values[i] = (int)(i % 50) * 300 - 7000;
  SoundData mix = MakeTestSound(16, 1, 1000, Samples16(values), 8000);
  const unsigned rates[] = {1000, 192000, 44100, 7999};
  for (unsigned rate : rates) {
    ChainOptions options = {1, -40.0, 0, rate};
    ConvertedSound out;
    char error[ERROR_TEXT_CAPACITY];
    ASSERT_TRUE(RunConversionChain(&mix, 0, 999, &options, &out, error)) << rate << ": " << error;
    EXPECT_EQ(rate, out.Rate);
    EXPECT_EQ(1, out.Channels);
    EXPECT_EQ(ResampledFrames(800, 8000, rate), out.Frames) << rate;
    free(out.Samples);
  }
  // One frame and an empty section come through at any rate.
  ChainOptions options = {0, 0.0, 0, 1000};
  ConvertedSound out;
  char error[ERROR_TEXT_CAPACITY];
  ASSERT_TRUE(RunConversionChain(&mix, 5, 5, &options, &out, error)) << error;
  EXPECT_EQ(ResampledFrames(1, 8000, 1000), out.Frames);
  free(out.Samples);
  ASSERT_TRUE(RunConversionChain(&mix, 1, 0, &options, &out, error)) << error;
  EXPECT_EQ(0u, out.Frames);
  free(out.Samples);
  FreeSoundData(&mix);
}

// Checks the arithmetic on its own, without a mix. The level -90.308998699 dBFS is 20 log10(1 /
// 32768), which makes the threshold one sample step.
TEST(ConversionChainTest, LevelsAndGains) {
  EXPECT_DOUBLE_EQ(32768.0, SilenceThreshold(0.0));
  EXPECT_NEAR(327.68, SilenceThreshold(-40.0), 1e-9);
  EXPECT_NEAR(1.0, SilenceThreshold(-90.308998699), 1e-6);
  // At 2 and -2 the positive side decides, since 65536 < 65534 is false: a gain of 32768 / 2 would
  // take 2 to 32768, past the range. At -3 the test is 65536 < 98301, so the negative side
  // decides.
  const struct {
    std::vector<int16_t> Samples;
    int Numerator, Denominator;
  } gains[] = {{{0, 2, -1}, 32767, 2},  {{0, 2, -2}, 32767, 2},  {{0, 2, -3}, 32768, 3},
               {{-7}, 32768, 7},        {{0, 0}, 1, 1},          {{}, 1, 1},
               {{32767, -32768}, 32767, 32767}};
  for (const auto &g : gains) {
    // Starting from 0 shows that the function itself writes the 1 / 1 of silence and of an empty
    // input.
    int numerator = 0, denominator = 0;
    NormalizingGain(g.Samples.data(), g.Samples.size(), &numerator, &denominator);
    EXPECT_EQ(g.Numerator, numerator);
    EXPECT_EQ(g.Denominator, denominator);
  }
  // Halves round upward, on both sides of zero; the range holds.
  EXPECT_EQ(-16383, ScaledByFraction(-50, 32767, 100));
  // The exact product is 16383.5, which goes up to 16384, while its negative goes up to -16383.
  EXPECT_EQ(16384, ScaledByFraction(50, 32767, 100));
  EXPECT_EQ(-2, ScaledByFraction(-5, 1, 2));
  EXPECT_EQ(-3, ScaledByFraction(-11, 1, 4));
  EXPECT_EQ(32767, ScaledByFraction(20000, 2, 1));
  EXPECT_EQ(-32768, ScaledByFraction(-20000, 2, 1));
}

// A uniform noise of full scale at 8 kHz: taken to 44.1 kHz, its filter
// makes peaks between the samples well above full scale.
std::vector<int> LoudNoise(size_t count) {
  std::vector<int> noise(count);
  uint32_t state = 20270103;
  for (int &v : noise) {
    state = state * 1664525u + 1013904223u;
    v = (int)(state >> 16) - 32768;
  }
  return noise;
}

// The gain comes after the rate, from the resampler's own values: the
// normalised noise reaches full scale and nothing clips; without the gain
// the conversion says how many of its values it held at full scale.
TEST(ConversionChainTest, TheGainAfterTheRateClipsNothing) {
  const std::vector<int> noise = LoudNoise(8000);
  SoundData mix = MakeTestSound(16, 1, 8000, Samples16(noise), 8000);
  // The float conversion of the same samples: the values the 16-bit ones
  // are rounded from.
  std::vector<float> in(noise.begin(), noise.end());
  for (float &v : in) v /= 32768.0f;
  const size_t frames = ResampledFrames(8000, 8000, 44100);
  std::vector<float> floats(frames);
  char error[ERROR_TEXT_CAPACITY];
  ASSERT_TRUE(ResampleFloatSamples(in.data(), in.size(), 1, 8000, 44100, floats.data(), error)) << error;
  float highest = 0.0f, lowest = 0.0f;
  size_t overs = 0;
  for (float v : floats) {
    highest = v > highest ? v : highest;
    lowest = v < lowest ? v : lowest;
    overs += v * 32768.0 >= 32767.5 || v * 32768.0 < -32768.5;
  }
  ASSERT_GT(overs, 1000u);

  ConvertedSound out;
  ChainOptions options = {0, 0.0, 1, 44100};
  ASSERT_TRUE(RunConversionChain(&mix, 0, 7999, &options, &out, error)) << error;
  ASSERT_EQ(frames, out.Frames);
  const double scale = NormalizingScale(highest, lowest);
  EXPECT_LT(scale, 32768.0);
  size_t atFullScale = 0;
  for (size_t i = 0; i < frames; ++i) {
    atFullScale += out.Samples[i] == 32767 || out.Samples[i] == -32768;
    ASSERT_EQ((int)std::lrint(floats[i] * scale), out.Samples[i]) << i;
  }
  EXPECT_EQ(1u, atFullScale);
  free(out.Samples);

  // Without the gain: the count of the values held.
  options.Normalize = 0;
  ConvertedSound sound;
  ASSERT_TRUE(TrimSection(&mix, 0, 7999, &options, &sound, error)) << error;
  size_t clipped = 0;
  ASSERT_TRUE(ConvertRateAndLevel(&sound, 44100, 0, &clipped, error)) << error;
  EXPECT_EQ(overs, clipped);
  free(sound.Samples);
  // At the sound's own rate nothing is converted, and the gain is the exact
  // fraction of the samples.
  ASSERT_TRUE(TrimSection(&mix, 0, 7999, &options, &sound, error)) << error;
  ASSERT_TRUE(ConvertRateAndLevel(&sound, 8000, 1, &clipped, error)) << error;
  EXPECT_EQ(0u, clipped);
  const std::vector<int16_t> narrow(noise.begin(), noise.end());
  int numerator = 0, denominator = 0;
  NormalizingGain(narrow.data(), narrow.size(), &numerator, &denominator);
  for (size_t i = 0; i < 8000; ++i) ASSERT_EQ(ScaledByFraction(narrow[i], numerator, denominator), sound.Samples[i]);
  free(sound.Samples);
  FreeSoundData(&mix);

  EXPECT_DOUBLE_EQ(32768.0, NormalizingScale(0.0f, 0.0f));
  EXPECT_DOUBLE_EQ(32767.0 / 0.5, NormalizingScale(0.5f, -0.25f));
  EXPECT_DOUBLE_EQ(32768.0 / 2.0, NormalizingScale(1.5f, -2.0f));
}

}  // namespace
