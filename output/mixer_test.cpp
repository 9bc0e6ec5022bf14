/*
 * Checks the mixer in two ways: small cases whose results are worked out by hand pin the
 * arithmetic, the routing and the record, and larger sounds are compared byte for byte and clip
 * for clip with ReferenceMixChannels. Frames stores values into a byte vector, Original lays a
 * SoundData over it, DefaultStrips sets the panel, and MixedFrame reads the result back. An
 * original borrows its vector's bytes, so the vector has to stay alive and keep its size while the
 * record is in use; a mix has a block of its own and is released with FreeSoundData. The
 * allocation limit and the thread count outlast the call that sets them, so the tests that change
 * them set them back.
 */
#include "mixer.h"

#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <random>
#include <vector>

#include "mix_reference.h"
#include "parallel_work.h"
#include "test_sound.h"

namespace {

// A valid original over caller-owned bytes.
SoundData Original(std::vector<BYTE> &bytes, int bits, int channels) {
  // Bytes per sample round down as in bits >> 3, so a 12-bit sample takes one byte: 9 bytes of
  // 12-bit mono are 9 frames.
  int frameBytes = (bits >> 3) * channels;
  // A width under 8 bits or a channel count of 0 gives a frame of no bytes; the sound then has 0
  // frames instead of a division by zero. Bytes left over after the last whole frame are not
  // counted.
  return TestSoundOver(bits, channels, frameBytes ? (int)(bytes.size() / frameBytes) : 0, bytes.data());
}

// Interleaved frames of values stored at the given width.
std::vector<BYTE> Frames(int bits, const std::vector<int> &values) {
  // The values are written as one long mono sound. Interleaved samples lie one after another, so
  // the same bytes can then be read with any channel count that divides their number: {20000,
  // 20000} becomes one stereo frame.
  std::vector<BYTE> bytes(values.size() * (bits >> 3));
  SoundData sound = TestSoundOver(bits, 1, (int)values.size(), bytes.data());
  for (size_t i = 0; i < values.size(); ++i) PutSample(&sound, 0, (int)i, values[i]);
  return bytes;
}

// Strip i reads channel i, with even strips feeding output 0 and odd strips output 1. Each strip
// reads its own channel here, so the rule that gain comes from the input channel's strip makes no
// difference. Tests of that rule have to set strips by hand.
void DefaultStrips(MixStrip strips[MIX_STRIP_COUNT], int fader) {
  for (int i = 0; i < MIX_STRIP_COUNT; ++i) strips[i] = MixStrip{fader, i, i % 2};
}

// The frame's samples in channel order, as a vector, so that one EXPECT_EQ compares the whole
// frame and its channel count too.
std::vector<int> MixedFrame(const SoundData &mix, int frame) {
  std::vector<int> values;
  for (int c = 0; c < mix.nChannels; ++c) values.push_back(GetSample(&mix, c, frame));
  return values;
}

TEST(MixerRoutines, ScaleConvertAndAdd) {
  struct ScaleCase {
    int bits, stored;
    double gain;
    int scaled;
  } scales[] = {
      {8, 0, 0.5, 64},          {8, 255, 1.0, 255},       {8, 0, 1.0, 0},
      {8, 200, 0.0, 128},       {8, 255, 2.0, 255},       {8, 1, 3.0, 0},
      {16, -3, 0.5, -1},        {16, 20000, 0.5, 10000},  {16, 30000, 2.0, 32767},
      {16, -30000, 2.0, -32768}, {16, 29, 0.29, 8},       {24, 8388607, 1.0, 8388607},
      {24, -8388608, 1.5, -8388608}, {24, -7, 0.5, -3},   {12, 77, 1.0, 0},
  };
  for (const ScaleCase &c : scales) {
    // The 12-bit sample is one raw byte, given directly and not stored through PutSample. Its
    // expected result is 0 although the byte is 77: a width the mixer cannot read counts as 0.
    std::vector<BYTE> bytes = c.bits == 12 ? std::vector<BYTE>{77} : Frames(c.bits, {c.stored});
    SoundData sound = Original(bytes, c.bits, 1);
    EXPECT_EQ(c.scaled, ScaledSample(&sound, 0, 0, c.gain)) << c.bits << " bits, " << c.stored;
  }

  struct ConvertCase {
    int value, to, from, result;
  } converts[] = {
      {-1, 8, 16, 127},  {32767, 8, 16, 255}, {-32768, 8, 16, 0},     {8388607, 16, 24, 32767},
      {8388607, 8, 24, 255}, {0, 16, 8, -32768}, {255, 16, 8, 32512}, {128, 8, 8, 128},
      {-129, 16, 24, -1}, {-5, 24, 16, -1280}, {1234, 16, 12, 1234},  {1234, 12, 16, 1234},
  };
  // Narrowing rounds down, not toward zero: -129 from 24 to 16 bits is -129 / 256 and gives -1,
  // where truncation would give 0. Going to or from 8 bits also moves the zero point by 128, so
  // 16-bit -1 becomes -1 + 128 = 127, and 8-bit 255 becomes (255 - 128) x 256 = 32512. A pair with
  // a 12-bit side leaves the value as it is.
  for (const ConvertCase &c : converts)
    EXPECT_EQ(c.result, ConvertSampleWidth(c.value, c.to, c.from)) << c.value << " " << c.from << "->" << c.to;

  EXPECT_EQ(128, SilenceLevel(8));
  EXPECT_EQ(0, SilenceLevel(16));
  EXPECT_EQ(0, SilenceLevel(24));
  // 8-bit values are added as distances from 128: 128 + (130 - 128) = 130. Adding the stored
  // values would give 258.
  EXPECT_EQ(130, AddSample(128, 130, 8));
  // The sum is 40000, written as the wrapped 16-bit value plus 65536 to show that AddSample must
  // not wrap. Holding the sum to the range is left to SaturateSample, once every strip has been
  // added.
  EXPECT_EQ(-25536 + 65536, AddSample(20000, 20000, 16));
  EXPECT_EQ(255, SaturateSample(300, 8));
  EXPECT_EQ(0, SaturateSample(-2, 8));
  EXPECT_EQ(32767, SaturateSample(40000, 16));
  EXPECT_EQ(-32768, SaturateSample(-40000, 16));
  EXPECT_EQ(-40000, SaturateSample(-40000, 24));
}

// The worked cases of mixing: one or two input frames each.
TEST(MixChannels, MixesKnownFrames) {
  // Each case is a single input frame with all eight faders at the same position. In a mono mix
  // the strips set to output 1 are heard too: channels 1 to 8 sum to 36, not to the 16 of the even
  // strips alone. In the mono to stereo case strip 1 reads a channel the original lacks, which
  // leaves 8-bit silence, 128, on the right. The fader 58 case gives 28 because 58 x 0.01 has no
  // exact double and 50 times it falls just under 29.
  struct Case {
    const char *what;
    int inBits, inChannels;
    std::vector<int> input;  // interleaved frames
    int outChannels, outBits, fader;
    std::vector<int> firstFrame;
  } cases[] = {
      {"sum saturates, not wraps", 16, 2, {20000, 20000}, 1, 16, 100, {32767}},
      {"negative sum saturates", 16, 2, {-20000, -20000}, 1, 16, 100, {-32768}},
      {"half faders", 16, 2, {20000, 20000}, 1, 16, 50, {20000}},
      {"toward zero", 16, 1, {-3}, 1, 16, 50, {-1}},
      {"the double product, not 50 x 58 / 100", 16, 1, {50}, 1, 16, 58, {28}},
      {"8-bit copy", 8, 1, {37}, 1, 8, 100, {37}},
      {"8-bit zero at half", 8, 1, {0}, 1, 8, 50, {64}},
      {"8-bit saturates high", 8, 2, {255, 255}, 1, 8, 100, {255}},
      {"8-bit saturates low", 8, 2, {0, 0}, 1, 8, 100, {0}},
      {"16 to 8, -1", 16, 1, {-1}, 1, 8, 100, {127}},
      {"16 to 8, top", 16, 1, {32767}, 1, 8, 100, {255}},
      {"16 to 8, bottom", 16, 1, {-32768}, 1, 8, 100, {0}},
      {"24 to 16", 24, 1, {8388607}, 1, 16, 100, {32767}},
      {"24 to 8", 24, 1, {8388607}, 1, 8, 100, {255}},
      {"fader 0, 16 bits", 16, 1, {1234}, 1, 16, 0, {0}},
      {"fader 0, 8 bits", 8, 1, {200}, 1, 8, 0, {128}},
      {"stereo keeps sides", 16, 2, {-300, 400}, 2, 16, 100, {-300, 400}},
      {"eight channels to mono", 16, 8, {1, 2, 3, 4, 5, 6, 7, 8}, 1, 16, 100, {36}},
      {"mono to stereo, channel 1 silent", 8, 1, {10}, 2, 8, 100, {10, 128}},
  };
  for (const Case &c : cases) {
    std::vector<BYTE> bytes = Frames(c.inBits, c.input);
    SoundData original = Original(bytes, c.inBits, c.inChannels);
    MixStrip strips[MIX_STRIP_COUNT];
    DefaultStrips(strips, c.fader);
    SoundData mix;
    // A local record starts with indeterminate pointers, so it is cleared before MixChannels is
    // given it.
    memset(&mix, 0, sizeof mix);
    ASSERT_EQ(1, MixChannels(nullptr, &mix, &original, c.outChannels, c.outBits, strips)) << c.what;
    EXPECT_EQ(c.firstFrame, MixedFrame(mix, 0)) << c.what;
    FreeSoundData(&mix);
  }
}

TEST(MixChannels, RoutesByStripsWithTheInputChannelsGain) {
  // Strips 0 and 2 both read input 1 and so both use strip 1's fader.
  std::vector<BYTE> bytes = Frames(16, {1000, 2000, 4000});
  SoundData original = Original(bytes, 16, 3);
  MixStrip strips[MIX_STRIP_COUNT];
  // Strips 3 to 7 keep their defaults and name channels 3 to 7, which this three-channel original
  // does not have. The exact sums below hold only if those strips add nothing.
  DefaultStrips(strips, 100);
  strips[0] = MixStrip{100, 1, 0};
  strips[1] = MixStrip{25, 2, 0};
  strips[2] = MixStrip{0, 1, 0};
  SoundData mix;
  memset(&mix, 0, sizeof mix);
  ASSERT_EQ(1, MixChannels(nullptr, &mix, &original, 1, 16, strips));
  // strip 0: 2000 x 0.25; strip 1: 4000 x 0 (strip 2's fader); strip 2: 2000 x 0.25
  EXPECT_EQ(std::vector<int>{1000}, MixedFrame(mix, 0));

  // Everything routed to output 0 leaves output 1 silent.
  for (MixStrip &strip : strips) strip = MixStrip{100, strip.InChannel, 0};
  // The record still holds the first mix when the second is made into it, so this call also covers
  // mixing again into a used record. With every fader at 100 the gains no longer matter, and
  // output 1 must come out as 16-bit silence, 0.
  ASSERT_EQ(1, MixChannels(nullptr, &mix, &original, 2, 16, strips));
  EXPECT_EQ((std::vector<int>{2000 + 4000 + 2000, 0}), MixedFrame(mix, 0));
  FreeSoundData(&mix);
}

// Separates the fields that a mix takes from the original from those worked out anew. The original
// is given values that differ from the expected ones wherever the mix must set its own: a file
// image, data offset 68 against 44, and 20 valid bits against 16. The format tag, the extension
// fields, the sample rate and the markers come across unchanged, even the two-channel mask on a
// mono mix.
TEST(MixChannels, BuildsTheMixRecordFromTheOriginal) {
  std::vector<BYTE> bytes(6 * 3 * 2);  // 6 frames of 24-bit stereo
  SoundData original = Original(bytes, 24, 2);
  std::vector<BYTE> image(100);
  original.FileImage = image.data();
  original.DataOffset = 68;
  original.nSamplesPerSec = 44100;
  original.wFormatTag = 0xFFFE;
  original.cbSize = 22;
  original.ValidBits = 20;
  original.ChannelMask = 3;
  original.SubFormat.Data1 = 1;
  original.ExtIsPcm = 1;
  memcpy(original.DataId, "data", 4);
  original.MarkerStart = 2;
  original.MarkerEnd = 4;
  MixStrip strips[MIX_STRIP_COUNT];
  DefaultStrips(strips, 100);
  SoundData mix;
  memset(&mix, 0, sizeof mix);
  ASSERT_EQ(1, MixChannels(nullptr, &mix, &original, 1, 16, strips));
  EXPECT_EQ(nullptr, mix.FileImage);
  EXPECT_NE(nullptr, mix.SampleData);
  EXPECT_NE(original.SampleData, mix.SampleData);
  EXPECT_EQ(44, mix.DataOffset);
  EXPECT_EQ(1, mix.nChannels);
  EXPECT_EQ(16, mix.wBitsPerSample);
  // 6 frames x 1 channel x 2 bytes. The same 2-byte frame gives the 88200 bytes per second below,
  // 44100 x 2.
  EXPECT_EQ(12u, mix.DataSize);
  EXPECT_EQ(88200u, mix.nAvgBytesPerSec);
  EXPECT_EQ(2, mix.nBlockAlign);
  EXPECT_EQ(6, mix.NumSamples);
  EXPECT_EQ(2, mix.MarkerStart);
  EXPECT_EQ(4, mix.MarkerEnd);
  EXPECT_EQ(0xFFFE, mix.wFormatTag);
  EXPECT_EQ(44100u, mix.nSamplesPerSec);
  EXPECT_EQ(22, mix.cbSize);
  EXPECT_EQ(16, mix.ValidBits) << "a mixed sample's bits are all valid";
  EXPECT_EQ(3u, mix.ChannelMask);
  EXPECT_EQ(1u, mix.SubFormat.Data1);
  EXPECT_EQ(1, mix.ExtIsPcm);
  EXPECT_EQ(0, memcmp(mix.DataId, "data", 4));
  EXPECT_EQ(1, IsSoundValid(&mix));
  FreeSoundData(&mix);
}

TEST(MixChannels, RefusesOtherWidthsLeavingBothRecordsAlone) {
  std::vector<BYTE> bytes = Frames(16, {5, 6});
  SoundData original = Original(bytes, 16, 2);
  MixStrip strips[MIX_STRIP_COUNT];
  DefaultStrips(strips, 100);
  // The mix starts as a valid earlier sound, not an empty record, so a refusal that cleared or
  // freed it first would show.
  std::vector<BYTE> earlier = Frames(8, {9});
  SoundData mix = Original(earlier, 8, 1);
  SoundData mixBefore = mix, originalBefore = original;
  // 24 bits is among the refused widths although 24-bit originals can be read: a mix is made in 8
  // or 16 bits only. Comparing whole records covers the pointers and sizes as well as the format.
  for (int bits : {0, 12, 24, 32}) {
    EXPECT_EQ(0, MixChannels(nullptr, &mix, &original, 1, bits, strips)) << bits;
    EXPECT_EQ(0, memcmp(&mix, &mixBefore, sizeof mix));
    EXPECT_EQ(0, memcmp(&original, &originalBefore, sizeof original));
  }
}

#ifndef _WIN32
TEST(MixChannels, LeavesAnEmptyMixWhenTheBlockCannotBeHad) {
  std::vector<BYTE> bytes = Frames(16, std::vector<int>(64, 1000));
  SoundData original = Original(bytes, 16, 2);
  std::vector<BYTE> before = bytes;
  MixStrip strips[MIX_STRIP_COUNT];
  DefaultStrips(strips, 100);
  SoundData mix;
  memset(&mix, 0, sizeof mix);
  // The mix needs 32 frames x 4 bytes + 1 = 129 bytes, far over the limit of 16, so its block is
  // refused.
  PosixSetGlobalAllocLimit(16);
  int made = MixChannels(nullptr, &mix, &original, 2, 16, strips);
  // Lifted before the results are looked at, so that nothing after the mixing call runs under the
  // limit.
  PosixSetGlobalAllocLimit(0x7FFFFFFF);
  EXPECT_EQ(0, made);
  EXPECT_EQ(0, IsSoundValid(&mix));
  EXPECT_EQ(nullptr, mix.SampleData);
  EXPECT_EQ(nullptr, mix.FileImage);
  // A failed mix must leave the original's samples as they were, since they are all the user has
  // left to mix from again.
  EXPECT_EQ(before, bytes);
  FreeSoundData(&mix);  // must not release the original's bytes
  EXPECT_EQ(original.SampleData, bytes.data());
}

// The block is the mix's own frames x block align, + 1, whatever the
// original's size: a block no larger than that is enough for every mix of an
// eight-channel 24-bit original, twelve times the size of its mono 16-bit mix.
TEST(MixChannels, TheBlockIsSizedForTheMixAlone) {
  const int frames = 50;
  std::vector<BYTE> bytes(frames * 8 * 3);
  for (size_t i = 0; i < bytes.size(); i++) bytes[i] = (BYTE)(i * 7);
  SoundData original = Original(bytes, 24, 8);
  MixStrip strips[MIX_STRIP_COUNT];
  DefaultStrips(strips, 80);
  for (int channels : {1, 2}) {
    for (int bits : {8, 16}) {
      // With 50 frames the blocks are 51 bytes for 8-bit mono, 101 for 16-bit mono or 8-bit
      // stereo, and 201 for 16-bit stereo, against 1200 bytes of original.
      const long long block = (long long)frames * channels * (bits / 8) + 1;
      EXPECT_EQ(block, MixBlockBytes(&original, channels, bits));
      SoundData plain, mix;
      memset(&plain, 0, sizeof plain);
      memset(&mix, 0, sizeof mix);
      ASSERT_EQ(1, ReferenceMixChannels(&plain, &original, channels, bits, strips));
      // The limit is exactly the block's size, so asking for even one byte more fails. The
      // reference mix is made before this, as its own memory is not under test.
      PosixSetGlobalAllocLimit((SIZE_T)block);
      int made = MixChannels(nullptr, &mix, &original, channels, bits, strips);
      PosixSetGlobalAllocLimit(0x7FFFFFFF);
      ASSERT_EQ(1, made) << channels << " x " << bits;
      ASSERT_EQ(plain.DataSize, mix.DataSize);
      EXPECT_EQ(0, memcmp(plain.SampleData, mix.SampleData, mix.DataSize)) << channels << " x " << bits;
      FreeSoundData(&plain);
      FreeSoundData(&mix);
    }
  }
}
#endif

// Widths whose bytes per sample round down (12 bits: 1 byte) give a mix
// larger than the original's data; the block must hold it all.
TEST(MixChannels, BlockHoldsTheMixForNarrowRoundedWidths) {
  std::vector<BYTE> bytes(9);
  SoundData original = Original(bytes, 12, 1);
  MixStrip strips[MIX_STRIP_COUNT];
  DefaultStrips(strips, 100);
  SoundData mix;
  memset(&mix, 0, sizeof mix);
  ASSERT_EQ(1, MixChannels(nullptr, &mix, &original, 2, 16, strips));
  // 9 frames x 2 channels x 2 bytes = 36, four times the 9 bytes of the original. A block sized
  // from the original's data would be overrun.
  EXPECT_EQ(9u * 4, mix.DataSize);
  for (int f = 0; f < 9; ++f) EXPECT_EQ((std::vector<int>{0, 0}), MixedFrame(mix, f));
  FreeSoundData(&mix);
}

// The mixer's fast paths against the plain per-sample loop on random sounds
// of every width, channel count, routing and fader setting.
TEST(MixChannels, MatchesThePlainLoopByteForByte) {
  // The fixed seed makes a failing round repeatable: the C++ standard defines the numbers mt19937
  // gives, so they are the same with every library.
  std::mt19937 random(20261222);
  const int widths[] = {8, 16, 24, 12, 32};
  for (int round = 0; round < 400; ++round) {
    // The round number picks the width by 5 and the special settings by 3, 4 and 7. These share no
    // factor, so within 400 rounds each width meets each special setting. 12 and 32 bits are there
    // because samples of widths the mixer does not convert must still match the plain loop.
    int bits = widths[round % 5];
    int channels = 1 + (int)(random() % 8);
    // May be 0: an original without frames still has to give a mix, with no data.
    int frames = (int)(random() % 700);
    std::vector<BYTE> bytes((size_t)frames * channels * (bits >> 3));
    for (BYTE &b : bytes) b = (BYTE)random();
    // Now and then values at the extremes, where clipping and saturation bite.
    if (round % 3 == 0)
      for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = (i % 2) ? 0x7F : 0xFF;
    SoundData original = Original(bytes, bits, channels);
    MixStrip strips[MIX_STRIP_COUNT];
    for (MixStrip &strip : strips) {
      strip.FaderPos = (int)(random() % 101);
      // Kept below the channel count, so here every strip reads a channel that exists. Several
      // strips may read the same one, and each then takes its gain from that channel's strip, not
      // from its own fader.
      strip.InChannel = (int)(random() % channels);
      strip.OutChannel = (int)(random() % 2);
    }
    if (round % 7 == 0) strips[0].FaderPos = 100;
    // Every fader at 100, the panel's default, which needs no products.
    if (round % 4 == 1)
      for (MixStrip &strip : strips) strip.FaderPos = 100;
    int outChannels = 1 + (int)(random() % 2);
    int outBits = (random() % 2) ? 16 : 8;
    SoundData fast, plain;
    memset(&fast, 0, sizeof fast);
    memset(&plain, 0, sizeof plain);
    size_t fastClipped = 0, plainClipped = 0;
    ASSERT_EQ(1, MixChannels(nullptr, &fast, &original, outChannels, outBits, strips, &fastClipped));
    ASSERT_EQ(1, ReferenceMixChannels(&plain, &original, outChannels, outBits, strips, &plainClipped));
    // Checked with ASSERT before the memcmp, which would otherwise read past the shorter block if
    // the sizes differed.
    ASSERT_EQ(plain.DataSize, fast.DataSize);
    ASSERT_EQ(0, memcmp(plain.SampleData, fast.SampleData, plain.DataSize))
        << "round " << round << ": " << bits << " bits x " << channels << " to " << outBits
        << " bits x " << outChannels;
    ASSERT_EQ(plainClipped, fastClipped) << "round " << round;
    // Into a block of the caller's, whatever it held before.
    std::vector<BYTE> into(plain.DataSize + 1, 0xA5);
    ASSERT_EQ(1, MixChannelsInto(into.data(), &original, outChannels, outBits, strips));
    ASSERT_EQ(0, memcmp(plain.SampleData, into.data(), plain.DataSize)) << "round " << round;
    // The caller's buffer has one byte more than the samples need. It must keep its fill value,
    // which shows that MixChannelsInto stops at MixBlockBytes - 1 bytes. The fill also exposes any
    // sample left unwritten or added to what was there before.
    ASSERT_EQ(0xA5, into[plain.DataSize]);
    FreeSoundData(&fast);
    FreeSoundData(&plain);
  }
}

// A long mix is made in pieces on every processor: the plain loop's bytes
// for any number of threads, over pieces' edges and a short last piece, at
// every width the pieces step through.
TEST(MixChannels, ALongMixIsThePlainLoopsOnAnyNumberOfThreads) {
  std::mt19937 random(20270104);
  // The first two layouts are identity mixes, whose bytes equal the original's. The third narrows
  // 24 bits and scales three channels into one, and the last brings five 16-bit channels down to
  // 8-bit stereo.
  const struct {
    int Bits, Channels, OutChannels, OutBits, Fader;
  } layouts[] = {{8, 1, 1, 8, 100}, {16, 2, 2, 16, 100}, {24, 3, 1, 16, 37}, {16, 5, 2, 8, 80}};
  for (const auto &layout : layouts) {
    // 528387 frames. The number is odd, so pieces of any even length leave a shorter one at the
    // end.
    const int frames = 2 * (1 << 18) + 4099;
    std::vector<BYTE> bytes((size_t)frames * layout.Channels * (layout.Bits / 8));
    for (BYTE &b : bytes) b = (BYTE)random();
    SoundData original = Original(bytes, layout.Bits, layout.Channels);
    MixStrip strips[MIX_STRIP_COUNT];
    DefaultStrips(strips, layout.Fader);
    SoundData plain;
    memset(&plain, 0, sizeof plain);
    size_t plainClipped = 0;
    ASSERT_EQ(1, ReferenceMixChannels(&plain, &original, layout.OutChannels, layout.OutBits, strips, &plainClipped));
    // The reference does not depend on the thread count, so one made before the loop serves all
    // three runs. The value 0 comes last and is also the setting the test leaves behind.
    for (unsigned threads : {1u, 3u, 0u}) {
      SetWorkThreads(threads);
      SoundData fast;
      memset(&fast, 0, sizeof fast);
      size_t fastClipped = 0;
      ASSERT_EQ(1, MixChannels(nullptr, &fast, &original, layout.OutChannels, layout.OutBits, strips, &fastClipped));
      ASSERT_EQ(plain.DataSize, fast.DataSize);
      EXPECT_EQ(0, memcmp(plain.SampleData, fast.SampleData, plain.DataSize))
          << layout.Bits << " bits x " << layout.Channels << ", " << threads << " threads";
      EXPECT_EQ(plainClipped, fastClipped) << layout.Bits << " bits x " << layout.Channels << ", " << threads;
      FreeSoundData(&fast);
    }
    SetWorkThreads(0);
    FreeSoundData(&plain);
  }
}

// The samples a mix clipped: only sums beyond the range count, not samples
// that reach its ends exactly; the mixer's count and the plain mixer's.
TEST(MixChannels, CountsTheSumsBeyondTheRange) {
  // Clips are counted on the sum after each sample has been converted to the mix's width. In the
  // 24-bit case 8388607 + 1 becomes 32767 + 0 and fits, while -8388608 - 256 becomes -32768 - 1
  // and clips, so the count is 1. For 8 bits the distance from 128 is what adds up: 200 and 183
  // give 128 + 72 + 55 = 255, exactly the end and no clip. The 12-bit samples read as 0, which is
  // the bottom of the 8-bit range, so two of them reach -128 and clip.
  struct Case {
    const char *Name;
    int Bits, Channels;          // the original's
    std::vector<int> Values;     // its samples, interleaved
    int MixChannels, MixBits;
    int Fader;                   // every strip's
    size_t Clipped;
  } cases[] = {
      {"stereo summed to mono, two loud frames", 16, 2, {20000, 20000, 16383, 16384, -20000, -13000, 5, 5}, 1,
       16, 100, 2},
      {"sums that reach the ends exactly", 16, 2, {16383, 16384, -16384, -16384, 32767, 0}, 1, 16, 100, 0},
      {"faders at 50 keep the sum inside", 16, 2, {32767, 32767, -32768, -32768}, 1, 16, 50, 0},
      {"stereo to stereo never sums", 16, 2, {32767, -32768, 32767, 32767}, 2, 16, 100, 0},
      {"an 8-bit mix of 8-bit channels", 8, 2, {255, 255, 0, 0, 200, 183, 128, 255}, 1, 8, 100, 2},
      {"a 16-bit mix of 24-bit channels", 24, 3, {8388607, 1, 0, -8388608, -256, 0}, 1, 16, 100, 1},
      // Four frames and a fifth: the vector sums and the last one's own.
      {"stereo to mono, past four frames", 16, 2, {32767, 1, -32768, -1, 0, 0, 30000, 30000, -20000, -20000}, 1,
       16, 100, 4},
      {"stereo 8-bit, past four frames", 8, 2, {255, 129, 0, 127, 250, 250, 128, 128, 255, 0, 1, 255}, 2, 8, 100,
       0},
      {"12-bit samples, read as silence, two 8-bit channels summed", 12, 2, {0, 0}, 1, 8, 100, 1},
  };
  for (const Case &c : cases) {
    std::vector<BYTE> bytes = Frames(c.Bits, c.Values);
    SoundData original = Original(bytes, c.Bits, c.Channels);
    MixStrip strips[MIX_STRIP_COUNT];
    DefaultStrips(strips, c.Fader);
    SoundData mix, plain;
    memset(&mix, 0, sizeof mix);
    memset(&plain, 0, sizeof plain);
    // Both counts start at 99, which no case expects, so a count that is never written, or is
    // added to instead of set, fails even where 0 is right.
    size_t clipped = 99, plainClipped = 99;
    ASSERT_EQ(1, MixChannels(nullptr, &mix, &original, c.MixChannels, c.MixBits, strips, &clipped)) << c.Name;
    ASSERT_EQ(1, ReferenceMixChannels(&plain, &original, c.MixChannels, c.MixBits, strips, &plainClipped));
    EXPECT_EQ(c.Clipped, clipped) << c.Name;
    EXPECT_EQ(c.Clipped, plainClipped) << c.Name;
    // As the stretches of a stream are mixed.
    std::vector<BYTE> into(mix.DataSize + 1, 0xA5);
    // Set back to 99 so that the count from MixChannels above cannot pass for the one from
    // MixChannelsInto.
    clipped = 99;
    ASSERT_EQ(1, MixChannelsInto(into.data(), &original, c.MixChannels, c.MixBits, strips, &clipped));
    EXPECT_EQ(c.Clipped, clipped) << c.Name;
    EXPECT_EQ(0, memcmp(mix.SampleData, into.data(), mix.DataSize)) << c.Name;
    FreeSoundData(&mix);
    FreeSoundData(&plain);
  }
  // Two strips that carry one channel to the output count it twice.
  std::vector<BYTE> bytes = Frames(16, {20000, 0});
  SoundData original = Original(bytes, 16, 2);
  MixStrip strips[MIX_STRIP_COUNT];
  DefaultStrips(strips, 100);
  // Strips 0 and 1 now both bring 20000 from channel 0, and channel 1 is no longer read. The sum
  // is 40000.
  strips[1].InChannel = 0;
  SoundData mix;
  memset(&mix, 0, sizeof mix);
  size_t clipped = 0;
  ASSERT_EQ(1, MixChannels(nullptr, &mix, &original, 1, 16, strips, &clipped));
  EXPECT_EQ(32767, GetSample(&mix, 0, 0));
  // What is counted is samples of the mix, not strips: two strips overflow one sample together and
  // that is one clip.
  EXPECT_EQ(1u, clipped);
  FreeSoundData(&mix);
}

// A long mix is counted in pieces on every processor: the same count for any
// number of threads, pieces' edges and the tail included.
TEST(MixChannels, ALongMixCountsItsClipsAlikeOnAnyNumberOfThreads) {
  std::mt19937 random(7);
  // 196625 frames, an odd number again, so a short tail remains after pieces of any even length.
  std::vector<int> values(2 * (3 * 65536 + 17));
  // Spread evenly over the whole 16-bit range, so about a quarter of the stereo sums fall outside
  // it and clips turn up throughout the sound.
  for (int &v : values) v = (int)(random() % 65536) - 32768;
  std::vector<BYTE> bytes = Frames(16, values);
  SoundData original = Original(bytes, 16, 2);
  MixStrip strips[MIX_STRIP_COUNT];
  DefaultStrips(strips, 100);
  // One frame a time, as the plain count goes.
  size_t expected = 0;
  for (LONG f = 0; f < original.NumSamples; ++f) {
    // Faders at 100 make each mono sample the plain sum of its two channels. The sum is taken in
    // int, where it cannot overflow, and compared with the range directly, so the expected count
    // relies on neither mixer.
    const int sum = GetSample(&original, 0, f) + GetSample(&original, 1, f);
    expected += sum < -32768 || sum > 32767;
  }
  // Without clips in the sound, a mixer that always reported 0 would pass.
  ASSERT_GT(expected, 0u);
  for (unsigned threads : {1u, 3u, 0u}) {
    SetWorkThreads(threads);
    SoundData mix;
    memset(&mix, 0, sizeof mix);
    size_t clipped = 0;
    ASSERT_EQ(1, MixChannels(nullptr, &mix, &original, 1, 16, strips, &clipped));
    EXPECT_EQ(expected, clipped) << threads;
    FreeSoundData(&mix);
  }
  // Returns the thread count to the value that the tests after this one start from.
  SetWorkThreads(0);
}

}  // namespace
