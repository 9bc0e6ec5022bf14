#include "resampler.h"

#include <gtest/gtest.h>
#include <soxr.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "parallel_work.h"
#include "resampler_cases.h"
#include "tone_fit.h"

namespace {

// The tones below 90% of the lower rate's Nyquist frequency keep their level
// within 0.05 dB, in the float output and in the 16-bit samples, and the
// float output holds nothing else (no alias, image or noise) above the
// 16-bit samples' own rounding noise, -98 dB of a full-scale tone.
TEST(Resampler, KeepsTheLevelOfTonesBelowTheNyquistFrequency) {
  for (size_t k = 0; k < PASSBAND_TONE_COUNT; k++) {
    const ToneConversion &c = PASSBAND_TONES[k];
    SCOPED_TRACE(testing::Message() << c.From << " Hz to " << c.To << " Hz, a tone of " << c.Hz << " Hz");
    size_t frames = ToneFrames(c.From, c.To);
    std::vector<float> tone = MakeTone(frames, c.From, c.Hz, TONE_PEAK);
    size_t outFrames = ResampledFrames(frames, c.From, c.To);
    std::vector<float> floats(outFrames);
    char error[ERROR_TEXT_CAPACITY] = "";
    ASSERT_EQ(1, ResampleFloatSamples(tone.data(), frames, 1, c.From, c.To, floats.data(), error)) << error;
    ToneFit fit = FitTone(floats.data(), outFrames, 1, 0, c.To, c.Hz);
    EXPECT_NEAR(0.0, Decibels(fit.Peak / TONE_PEAK), 0.05);
    EXPECT_LT(Decibels(fit.RestRms / (1.0 / std::sqrt(2.0))), -98.0);

    std::vector<int16_t> samples = ToSamples(tone);
    ConvertedSound in = {samples.data(), frames, 1, c.From};
    ConvertedSound out = {};
    ASSERT_EQ(1, ResampleSound(&in, c.To, &out, error)) << error;
    ASSERT_EQ(outFrames, out.Frames);
    EXPECT_EQ(c.To, out.Rate);
    ToneFit fit16 = FitTone(out.Samples, out.Frames, 1, 0, c.To, c.Hz);
    EXPECT_NEAR(0.0, Decibels(fit16.Peak / (TONE_PEAK * 32768)), 0.05);
    free(out.Samples);
  }
}

// The tones above the new Nyquist frequency, just above it and far above,
// come out at least 100 dB down, where they would fold back into the band.
TEST(Resampler, RemovesTonesAboveTheNewNyquistFrequency) {
  for (size_t k = 0; k < STOPBAND_TONE_COUNT; k++) {
    const ToneConversion &c = STOPBAND_TONES[k];
    SCOPED_TRACE(testing::Message() << c.From << " Hz to " << c.To << " Hz, a tone of " << c.Hz << " Hz");
    size_t frames = ToneFrames(c.From, c.To);
    std::vector<float> tone = MakeTone(frames, c.From, c.Hz, TONE_PEAK);
    size_t outFrames = ResampledFrames(frames, c.From, c.To);
    std::vector<float> floats(outFrames);
    char error[ERROR_TEXT_CAPACITY] = "";
    ASSERT_EQ(1, ResampleFloatSamples(tone.data(), frames, 1, c.From, c.To, floats.data(), error)) << error;
    double rms = MiddleRms(floats.data(), outFrames, 1, 0);
    EXPECT_LT(Decibels(rms / (TONE_PEAK / std::sqrt(2.0))), -100.0);
  }
}

// The channels are converted apart: each keeps its own tone, and neither
// takes anything of the other's.
TEST(Resampler, ConvertsEachChannelApart) {
  const size_t frames = 48000;
  std::vector<float> left = MakeTone(frames, 48000, 1000, 0.5, 2, 0);
  std::vector<float> right = MakeTone(frames, 48000, 3000, 0.25, 2, 1);
  std::vector<float> both(left.size());
  for (size_t i = 0; i < both.size(); i++) both[i] = left[i] + right[i];
  std::vector<int16_t> samples = ToSamples(both);
  ConvertedSound in = {samples.data(), frames, 2, 48000};
  ConvertedSound out = {};
  char error[ERROR_TEXT_CAPACITY] = "";
  ASSERT_EQ(1, ResampleSound(&in, 16000, &out, error)) << error;
  ASSERT_EQ(16000u, out.Frames);
  EXPECT_EQ(2, out.Channels);
  EXPECT_NEAR(0.0, Decibels(FitTone(out.Samples, out.Frames, 2, 0, 16000, 1000).Peak / 16384), 0.05);
  EXPECT_NEAR(0.0, Decibels(FitTone(out.Samples, out.Frames, 2, 1, 16000, 3000).Peak / 8192), 0.05);
  EXPECT_LT(FitTone(out.Samples, out.Frames, 2, 0, 16000, 3000).Peak, 2.0);
  EXPECT_LT(FitTone(out.Samples, out.Frames, 2, 1, 16000, 1000).Peak, 2.0);
  free(out.Samples);
}

// What the conversions of a sound give, every one of them.
struct Conversions {
  std::vector<int16_t> Samples;  // ResampleSoundScaled's
  size_t Clipped = 0;
  std::vector<int16_t> Pieces;   // ResampleSoundInPieces's, in pieces of 1000 frames
  std::vector<size_t> PieceSizes;
  size_t PiecesClipped = 0;
  std::vector<float> Floats;     // ResampleFloatSamples's
  float Highest = 0, Lowest = 0;  // ResampledExtremes's
  bool operator==(const Conversions &o) const {
    return Samples == o.Samples && Clipped == o.Clipped && Pieces == o.Pieces && PieceSizes == o.PieceSizes &&
           PiecesClipped == o.PiecesClipped && Floats == o.Floats && Highest == o.Highest && Lowest == o.Lowest;
  }
};

Conversions ConvertAllWays(std::vector<int16_t> &samples, int channels, unsigned from, unsigned to, double gain) {
  Conversions c;
  ConvertedSound in = {samples.data(), samples.size() / (size_t)channels, channels, from};
  ConvertedSound out = {};
  char error[ERROR_TEXT_CAPACITY] = "";
  EXPECT_EQ(1, ResampleSoundScaled(&in, to, gain, &out, &c.Clipped, error)) << error;
  c.Samples.assign(out.Samples, out.Samples + out.Frames * (size_t)channels);
  free(out.Samples);
  struct Taken {
    std::vector<int16_t> Samples;
    std::vector<size_t> Sizes;
    int Channels;
  } taken = {{}, {}, channels};
  auto take = [](const int16_t *piece, size_t frames, void *context) {
    Taken *t = (Taken *)context;
    t->Samples.insert(t->Samples.end(), piece, piece + frames * (size_t)t->Channels);
    t->Sizes.push_back(frames);
  };
  EXPECT_EQ(1, ResampleSoundInPieces(&in, to, gain, 1000, take, &taken, &c.PiecesClipped, error)) << error;
  c.Pieces = taken.Samples;
  c.PieceSizes = taken.Sizes;
  std::vector<float> floats(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) floats[i] = samples[i] / 32768.0f;
  c.Floats.resize(ResampledFrames(in.Frames, from, to) * (size_t)channels);
  EXPECT_EQ(1, ResampleFloatSamples(floats.data(), in.Frames, channels, from, to, c.Floats.data(), error)) << error;
  EXPECT_EQ(1, ResampledExtremes(&in, to, &c.Highest, &c.Lowest, error)) << error;
  return c;
}

// On more than one thread each channel has a soxr of its own, the channels
// converted side by side: the very values of the channels' shared soxr on
// one thread, for every output (rounded, in pieces, floats, extremes, the
// clips counted), every channel count, down and up and near a ratio of one.
TEST(Resampler, ChannelsOnThreadsGiveTheValuesOfOneSoxr) {
  struct Case {
    int Channels;
    unsigned From, To;
    double Gain;
  } cases[] = {{2, 44100, 8000, 1.0}, {2, 8000, 44100, 1.6}, {3, 48000, 44100, 1.0}, {8, 22050, 16000, 1.3},
               {2, 192000, 1000, 1.0}, {5, 11025, 48000, 1.0}};
  uint32_t state = 7;
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << k.Channels << " channels, " << k.From << " Hz to " << k.To << " Hz");
    const size_t frames = k.From * 3 / 2 + 17;
    std::vector<int16_t> samples(frames * (size_t)k.Channels);
    for (size_t f = 0; f < frames; ++f) {
      for (int c = 0; c < k.Channels; ++c) {
        state = state * 1664525u + 1013904223u;
        const double tone = 20000 * std::sin(f * (0.01 + 0.013 * c)) + ((int)(state >> 20) - 2048) * 3;
        samples[f * k.Channels + c] = (int16_t)(tone > 32767 ? 32767 : tone < -32768 ? -32768 : tone);
      }
    }
    SetWorkThreads(1);
    const Conversions together = ConvertAllWays(samples, k.Channels, k.From, k.To, k.Gain);
    for (unsigned threads : {2u, 3u, 8u, 0u}) {
      SetWorkThreads(threads);
      EXPECT_TRUE(together == ConvertAllWays(samples, k.Channels, k.From, k.To, k.Gain)) << threads << " threads";
    }
    if (k.Gain > 1) {
      EXPECT_GT(together.Clipped, 0u);
    }
  }
  SetWorkThreads(0);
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
    char error[ERROR_TEXT_CAPACITY] = "";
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
      char error[ERROR_TEXT_CAPACITY] = "";
      ASSERT_EQ(1, ResampleSound(&in, rate[1], &out, error)) << error;
      EXPECT_EQ(expected, out.Frames);
      EXPECT_NE(nullptr, out.Samples);
      free(out.Samples);
      if (rate[0] == rate[1]) continue;

      // soxr's own count: the input in small steps, then its output to the end.
      std::vector<float> floats(frames + 1, 0.25f);
      std::vector<float> given(expected + 1000);
      soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
      soxr_error_t failure = nullptr;
      soxr_t soxr = soxr_create(rate[0], rate[1], 1, &failure, nullptr, &quality, nullptr);
      ASSERT_NE(nullptr, soxr) << failure;
      size_t fed = 0, made = 0;
      for (;;) {
        const float *next = fed < frames ? floats.data() + fed : nullptr;
        size_t used = 0, more = 0;
        size_t room = given.size() - made < 4096 ? given.size() - made : 4096;
        ASSERT_EQ(nullptr, soxr_process(soxr, next, next ? std::min<size_t>(512, frames - fed) : 0, &used,
                                        given.data() + made, room, &more));
        fed += used;
        made += more;
        if ((next == nullptr && more == 0) || made == given.size()) break;
      }
      soxr_delete(soxr);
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
  char error[ERROR_TEXT_CAPACITY] = "";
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
