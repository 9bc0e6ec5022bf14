// --fit's rate: the highest whole rate at which the data fits, found from
// frame counts, held against a check of the rates on each side.
#include "fit_rate.h"

#include <gtest/gtest.h>

#include "resampler.h"

namespace {

// One call of FitRate and what it must give. When Fits is 0, Rate and Bytes still matter: they
// hold the lowest rate and its size.
struct FitCase {
  const char *Name;
  size_t Frames;
  unsigned FromRate;
  FitLayout Layout;
  unsigned long long Budget;
  int Fits;
  unsigned Rate;
  size_t Bytes;
};

const FitLayout kPcm8Mono = {SOUND_CODEC_PCM, 1, 8, 0};
const FitLayout kPcm16Stereo = {SOUND_CODEC_PCM, 2, 16, 0};
const FitLayout kUlawMono = {SOUND_CODEC_ULAW, 1, 8, 0};
const FitLayout kImaMono = {SOUND_CODEC_IMA_ADPCM, 1, 4, 256};
const FitLayout kQoaMono = {SOUND_CODEC_QOA, 1, 3, 0};

TEST(FitRateTest, HighestRateThatFits) {
  const FitCase cases[] = {
      {"the whole sound fits at its own rate", 44100, 44100, kPcm8Mono, 50000, 1, 44100, 44100},
      {"exactly at its own rate", 44100, 44100, kPcm8Mono, 44100, 1, 44100, 44100},
      {"half the bytes, half the rate", 44100, 44100, kPcm8Mono, 22050, 1, 22050, 22050},
      {"a byte less, a hertz less", 44100, 44100, kPcm8Mono, 22049, 1, 22049, 22049},
      {"4 bytes a frame at the lowest rate", 48000, 48000, kPcm16Stereo, 4000, 1, 1000, 4000},
      {"a budget smaller than any rate", 48000, 48000, kPcm16Stereo, 3999, 0, 1000, 4000},
      {"mu-law, a byte a sample", 8000, 8000, kUlawMono, 7999, 1, 7999, 7999},
      // Four whole QOA frames and 210 slices: a frame more takes a slice more.
      {"QOA, the file header, frames and slices", 48000, 48000, kQoaMono, 10007, 1, 24680, 10000},
      {"no frames fit anything at the sound's rate", 0, 22050, kImaMono, 1, 1, 22050, 0},
      // The resampler converts from no rate outside 1000 to 192000 Hz: such
      // a sound fits at its own rate or at none.
      {"1 Hz, 100 bytes, in 200", 100, 1, kPcm8Mono, 200, 1, 1, 100},
      {"a sound below the lowest rate fits at its own", 800, 800, kPcm8Mono, 5000, 1, 800, 800},
      {"a sound below the lowest rate that does not fit at its own", 800, 800, kPcm8Mono, 799, 0, 800, 800},
      {"a sound above the highest rate fits at its own", 384000, 384000, kPcm8Mono, 1ull << 32, 1, 384000, 384000},
      {"a sound above the highest rate that does not fit at its own", 384000, 384000, kPcm8Mono, 192000, 0,
       384000, 384000},
  };
  for (const FitCase &c : cases) {
    unsigned rate = 0;
    size_t bytes = 0;
    EXPECT_EQ(c.Fits, FitRate(c.Frames, c.FromRate, &c.Layout, c.Budget, &rate, &bytes)) << c.Name;
    EXPECT_EQ(c.Rate, rate) << c.Name;
    EXPECT_EQ(c.Bytes, bytes) << c.Name;
  }
}

// Over budgets of every size, for the codecs whose size is not a straight
// line in the rate: the rate fits and the next one does not.
TEST(FitRateTest, TheNextRateUpDoesNotFit) {
  const FitLayout layouts[] = {kPcm8Mono, kPcm16Stereo, kUlawMono, kImaMono, {SOUND_CODEC_IMA_ADPCM, 2, 4, 64}};
  const size_t frames = 123457;
  const unsigned fromRate = 44100;
  for (const FitLayout &layout : layouts) {
    // Budgets grow by a quarter and 7 bytes: 900, 1132, 1422 and on. The sound lasts about 2.8
    // seconds, so the smallest budgets fail even at 1000 Hz and take the branch below.
    for (unsigned long long budget = 900; budget < 300000; budget = budget * 5 / 4 + 7) {
      unsigned rate = 0;
      size_t bytes = 0;
      if (!FitRate(frames, fromRate, &layout, budget, &rate, &bytes)) {
        EXPECT_EQ(FIT_LOWEST_RATE, rate);
        EXPECT_GT(bytes, budget);
        continue;
      }
      EXPECT_EQ(bytes, FitDataBytes(frames, fromRate, rate, &layout));
      // The size again, straight from the codec's and resampler's functions, so that it doesn't
      // rest on FitDataBytes alone.
      EXPECT_EQ(bytes, EncodedDataBytes(layout.Codec, layout.Channels, layout.Codec == SOUND_CODEC_PCM ? layout.Bits : 8,
                                        rate == fromRate ? frames : ResampledFrames(frames, fromRate, rate),
                                        layout.Block));
      EXPECT_LE(bytes, budget);
      // At the sound's own rate there is no higher one to choose, so nothing is left to check.
      if (rate < fromRate) {
        // IMA ADPCM data comes in whole blocks, so neighbouring rates can share a size; this holds
        // only if the rate found is the last of such a run.
        EXPECT_GT(FitDataBytes(frames, fromRate, rate + 1, &layout), budget) << budget;
      }
    }
  }
}

}  // namespace
