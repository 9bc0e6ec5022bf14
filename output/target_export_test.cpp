// The export for a target as quendrel-cli and the window share it: an 8-bit
// mix converts as its 16-bit widening does, the readout's count is what the
// conversion really gives, and the files are saved together or not at all.
#include "target_export.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "test_sound.h"

namespace {

// An 8-bit mix of channels with quiet ends, and the same samples widened to
// the 16 bits the chain takes.
struct MixPair {
  // Both interleaved, frame by frame with the channels side by side; Wide has two bytes for each
  // one in Narrow.
  Bytes Narrow, Wide;
};
// The first and last lead frames are the quiet ends and a sine fills the middle, at a slightly
// different pitch in each channel. A lead as long as frames makes the whole mix quiet.
MixPair MakeMixes(int channels, int frames, int lead) {
  MixPair mixes;
  for (int f = 0; f < frames; f++)
    for (int c = 0; c < channels; c++) {
      const bool quiet = f < lead || f >= frames - lead;
      // Silence is 128 in 8 bits. The quiet samples are 127 to 129, one step off it at most, which
      // is about -42 dBFS and so under each trim level used here. The sine swings 100 steps, 28 to
      // 228, and fits a byte.
      const int v = quiet ? 128 + (f + c) % 3 - 1 : 128 + (int)lround(100 * sin(f * (0.07 + 0.02 * c)));
      mixes.Narrow.push_back((BYTE)v);
      // One 8-bit step is 256 in 16 bits: 129 gives 256, and 127 gives -256, which the mask turns
      // into its two's complement FF00.
      AppendU16(&mixes.Wide, (unsigned)(((v - 128) * 256) & 0xFFFF));
    }
  return mixes;
}

TEST(TargetExport, AnEightBitMixConvertsAsItsWideningAndTheCountIsWhatConverts) {
  // A Rate of 0 keeps the mix's own, and TrimDb counts only where Trim is 1.
  struct Case {
    SoundCodec Codec;
    int Bits;
    unsigned Rate;
    int Trim;
    double TrimDb;
    int Normalize;
  } cases[] = {
      {SOUND_CODEC_PCM, 8, 0, 0, 0, 0},           {SOUND_CODEC_PCM, 16, 8000, 1, -30, 0},
      {SOUND_CODEC_ULAW, 8, 11025, 1, -40, 1},    {SOUND_CODEC_IMA_ADPCM, 8, 8000, 1, -30, 0},
      {SOUND_CODEC_IMA_ADPCM, 8, 44100, 0, 0, 1}, {SOUND_CODEC_IMA_ADPCM, 8, 1000, 0, 0, 0},
  };
  for (int channels = 1; channels <= 2; channels++) {
    MixPair mixes = MakeMixes(channels, 3000, 250);
    SoundData narrow = MakeTestSound(8, channels, 3000, mixes.Narrow);
    SoundData wide = MakeTestSound(16, channels, 3000, mixes.Wide);
    for (const Case &c : cases) {
      TargetSettings settings;
      memset(&settings, 0, sizeof settings);
      settings.TrimGiven = c.Trim;
      settings.TrimDb = c.TrimDb;
      settings.Normalize = c.Normalize;
      settings.Rate = c.Rate;
      settings.Encoding.Codec = c.Codec;
      settings.Encoding.Bits = c.Bits;
      settings.Encoding.Block = IMA_ADPCM_DEFAULT_BLOCK;
      EncodedSound fromNarrow, fromWide;
      char error[ERROR_TEXT_CAPACITY];
      // Frames 100 to 2899, both included, are 2800 frames. The section starts and ends inside the
      // quiet ends, so that the trim has frames to cut on both sides.
      ASSERT_TRUE(ConvertSectionForTarget(&narrow, 100, 2899, &settings, &fromNarrow, error)) << error;
      ASSERT_TRUE(ConvertSectionForTarget(&wide, 100, 2899, &settings, &fromWide, error)) << error;
      // Asserted, not merely expected: the memcmp below reads this many bytes of both blocks.
      ASSERT_EQ(fromWide.Bytes, fromNarrow.Bytes);
      EXPECT_EQ(0, memcmp(fromWide.Data, fromNarrow.Data, fromWide.Bytes)) << c.Codec << " " << c.Rate;
      // The readout's count, from frame counts alone, of both mixes.
      for (const SoundData *mix : {&narrow, &wide}) {
        // Without a trim the whole section is kept, from its frame 0.
        size_t keepFirst = 0, kept = 2800;
        if (c.Trim) SectionTrimmedRange(mix, 100, 2899, c.TrimDb, &keepFirst, &kept);
        const TargetSize size = CountTargetData(kept, TestSoundRate, c.Rate, channels, &settings.Encoding);
        EXPECT_EQ(fromWide.Frames, size.Frames) << c.Codec << " " << c.Rate;
        EXPECT_EQ(fromWide.Bytes, size.Bytes) << c.Codec << " " << c.Rate;
        EXPECT_DOUBLE_EQ((double)size.Frames / (c.Rate ? c.Rate : TestSoundRate), size.Seconds);
      }
      if (c.Trim) {
        size_t keepFirst = 0, kept = 0;
        SectionTrimmedRange(&narrow, 100, 2899, c.TrimDb, &keepFirst, &kept);
        // Counted from the section's start: the loud part begins at frame 250 of the mix, 250 -
        // 100 = 150, and runs to frame 2749, which makes 2500 frames.
        EXPECT_EQ(150u, keepFirst);
        EXPECT_EQ(2500u, kept);
      }
      FreeEncodedSound(&fromNarrow);
      FreeEncodedSound(&fromWide);
    }
    FreeSoundData(&narrow);
    FreeSoundData(&wide);
  }
}

TEST(TargetExport, RefusesWhatTheChainRefuses) {
  // A lead of 400 in 400 frames leaves no sine, so that a trim at -20 dBFS finds no frame to keep.
  MixPair mixes = MakeMixes(1, 400, 400);
  SoundData quiet = MakeTestSound(8, 1, 400, mixes.Narrow);
  TargetSettings settings;
  memset(&settings, 0, sizeof settings);
  settings.TrimGiven = 1;
  settings.TrimDb = -20;
  settings.Encoding.Codec = SOUND_CODEC_PCM;
  settings.Encoding.Bits = 8;
  EncodedSound encoded;
  char error[ERROR_TEXT_CAPACITY];
  EXPECT_FALSE(ConvertSectionForTarget(&quiet, 0, 399, &settings, &encoded, error));
  EXPECT_NE(nullptr, strstr(error, "trimming the silence leaves nothing")) << error;
  // encoded was not set before the call, so the null here is the conversion's own doing: a refusal
  // leaves no block to free.
  EXPECT_EQ(nullptr, encoded.Data);
  FreeSoundData(&quiet);
}

TEST(TargetExport, NamesAndLevelsAsQuendrelCliTakesThem) {
  EXPECT_TRUE(IsTargetCName("sound"));
  EXPECT_TRUE(IsTargetCName("_door2"));
  // 63 characters is the longest name taken; the 64 below are one too many.
  EXPECT_TRUE(IsTargetCName(std::string(63, 'a').c_str()));
  for (const char *bad : {"", "2door", "door-bell", "static", "int", "a b", "\xe9t\xe9"})
    EXPECT_FALSE(IsTargetCName(bad)) << bad;
  EXPECT_FALSE(IsTargetCName(std::string(64, 'a').c_str()));
  // Starts above 0, a level that no accepted text gives, so that the first parse must write it to
  // pass.
  double level = 1;
  EXPECT_TRUE(ParseTrimLevel("-60", &level));
  EXPECT_EQ(-60.0, level);
  EXPECT_TRUE(ParseTrimLevel("0", &level));
  EXPECT_EQ(0.0, level);
  EXPECT_TRUE(ParseTrimLevel("-40.5", &level));
  EXPECT_EQ(-40.5, level);
  for (const char *bad : {"", "6", "-", "-1e3", "--5", "-60 ", "-1234567"}) EXPECT_FALSE(ParseTrimLevel(bad, &level)) << bad;
}

}  // namespace
