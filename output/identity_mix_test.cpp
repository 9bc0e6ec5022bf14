// The identity mix written from the original's own samples gives the same
// files as the mix MixChannels copies out.
#include <gtest/gtest.h>
#include <string.h>
#include <time.h>

#include <random>
#include <string>
#include <vector>

#include "c_source_writer.h"
#include "mixer.h"
#include "test_sound.h"
#include "wav_writer.h"

namespace {

// One mix setting and whether it should reproduce the original's samples byte for byte. Inputs and
// outputs count channels from 0.
struct IdentityCase {
  const char *Name;
  int Bits, Channels;          // the original's
  int MixChannels, MixBits;    // the mix's
  int Fader0, In0, Out0;       // strip 0
  int Fader1, In1, Out1;       // strip 1
  bool Identity;
};

// The cases marked false each depart from a plain copy in some way: the sample width, a fader, the
// routing or the number of channels.
const IdentityCase kCases[] = {
    {"mono 8", 8, 1, 1, 8, 100, 0, 0, 100, 1, 1, true},
    {"mono 16", 16, 1, 1, 16, 100, 0, 0, 100, 1, 1, true},
    {"mono 16, strip 0 feeding the right", 16, 1, 1, 16, 100, 0, 1, 0, 0, 0, true},
    {"stereo 8", 8, 2, 2, 8, 100, 0, 0, 100, 1, 1, true},
    {"stereo 16", 16, 2, 2, 16, 100, 0, 0, 100, 1, 1, true},
    {"mono 16 to 8 bits", 16, 1, 1, 8, 100, 0, 0, 100, 1, 1, false},
    {"mono 8 to 16 bits", 8, 1, 1, 16, 100, 0, 0, 100, 1, 1, false},
    {"mono 8 at 99", 8, 1, 1, 8, 99, 0, 0, 100, 1, 1, false},
    {"stereo 16, right at 0", 16, 2, 2, 16, 100, 0, 0, 0, 1, 1, false},
    {"stereo 16 swapped", 16, 2, 2, 16, 100, 0, 1, 100, 1, 0, false},
    {"stereo 16, left twice", 16, 2, 2, 16, 100, 0, 0, 100, 0, 1, false},
    {"stereo 16 to mono", 16, 2, 1, 16, 100, 0, 0, 100, 1, 0, false},
    {"stereo 8, both to the left", 8, 2, 2, 8, 100, 0, 0, 100, 1, 0, false},
    {"three channels to stereo", 16, 3, 2, 16, 100, 0, 0, 100, 1, 1, false},
    {"24 bits to 16", 24, 1, 1, 16, 100, 0, 0, 100, 1, 1, false},
};

// The date line stays the same from one file to the next.
int FixedClock(struct tm *when) {
  // Zeroing first gives the fields not set below a fixed value as well.
  memset(when, 0, sizeof *when);
  when->tm_wday = 3;
  when->tm_mon = 11;
  when->tm_mday = 23;
  when->tm_hour = 21;
  return 1;
}

// Built from the byte range and not from a C string, so the zero bytes of a WAV file do not cut it
// short.
std::string TextOf(const char *path) {
  Bytes bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// The C text (interleaved and apart, unsigned and signed) and the WAV file
// of a mix, one after the other.
std::string FilesOf(const SoundData &mix) {
  // Both mixes are written under the same names, so a name that found its way into a file could
  // not make the results differ.
  const std::string c = ScratchPath("identity_mix.c"), wav = ScratchPath("identity_mix.wav");
  std::string files;
  ExportClock = FixedClock;
  // Bit 0 of layout is Interleaved and bit 1 is Signed: 2 gives separate signed arrays. Each turn
  // works on a fresh copy of the record, so a change made to it cannot reach the next turn.
  for (int layout = 0; layout < 4; ++layout) {
    SoundData sound = mix;
    ExportOptions options = {&sound, layout & 1, layout >> 1};
    EXPECT_TRUE(WriteCSource(c.c_str(), &sound, &options));
    files += TextOf(c.c_str());
  }
  ExportClock = nullptr;
  EXPECT_TRUE(WriteWaveFile(wav.c_str(), &mix));
  files += TextOf(wav.c_str());
  RemoveFile(c);
  RemoveFile(wav);
  return files;
}

// Tests each setting three ways: the samples MixChannels really produces, the answer of
// IsIdentityMix, and the record and files of the view. The first check guards the table itself
// against a wrong Identity flag.
TEST(IdentityMix, WritesTheSameFilesAsTheCopiedMix) {
  // The fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 random(19);
  for (const IdentityCase &t : kCases) {
    SCOPED_TRACE(t.Name);
    // Odd frame counts and noise over every value a sample can hold.
    const int frames = 1001;
    Bytes samples((size_t)frames * t.Channels * (t.Bits / 8) + 1);
    for (BYTE &b : samples) b = (BYTE)random();
    SoundData original = TestSoundOver(t.Bits, t.Channels, frames, samples.data());
    original.MarkerStart = 0;
    // Frames 0 to 1000 take in the whole sound of 1001 frames.
    original.MarkerEnd = frames - 1;
    MixStrip strips[MIX_STRIP_COUNT];
    // Strips from 2 on stand at 100 but read inputs that a mono or stereo original does not have,
    // so they must not spoil an identity.
    for (int i = 0; i < MIX_STRIP_COUNT; ++i) strips[i] = MixStrip{100, i, i % 2};
    strips[0] = MixStrip{t.Fader0, t.In0, t.Out0};
    strips[1] = MixStrip{t.Fader1, t.In1, t.Out1};

    SoundData copied;
    memset(&copied, 0, sizeof copied);
    ASSERT_TRUE(MixChannels(0, &copied, &original, t.MixChannels, t.MixBits, strips));
    // The sizes are compared first, so memcmp never runs past the shorter block.
    const bool sameSamples = copied.DataSize == original.DataSize &&
                             memcmp(copied.SampleData, original.SampleData, copied.DataSize) == 0;
    EXPECT_EQ(t.Identity, sameSamples) << "the case's mix is not what it says";
    EXPECT_EQ(t.Identity, IsIdentityMix(&original, t.MixChannels, t.MixBits, strips) != 0);

    SoundData viewed;
    memset(&viewed, 0, sizeof viewed);
    const int viewable = ViewIdentityMix(&viewed, &original, t.MixChannels, t.MixBits);
    // ViewIdentityMix is not given the strips and answers for the format alone: "stereo 16
    // swapped" can be viewed though it is no identity. A caller must therefore ask IsIdentityMix
    // as well.
    EXPECT_EQ(t.Bits == t.MixBits && t.Channels == t.MixChannels, viewable != 0);
    if (t.Identity) {
      ASSERT_TRUE(viewable);
      // The view borrows the original's samples instead of copying them, which is why only copied
      // is freed at the end.
      EXPECT_EQ(original.SampleData, viewed.SampleData);
      EXPECT_EQ(nullptr, viewed.FileImage);
      // Every field of the record as the copy's, the samples' place aside.
      SoundData fields = viewed;
      fields.SampleData = copied.SampleData;
      EXPECT_EQ(0, memcmp(&fields, &copied, sizeof fields));
      // Compared inside EXPECT_TRUE, so a failure does not print whole files.
      EXPECT_TRUE(FilesOf(copied) == FilesOf(viewed));
    }
    FreeSoundData(&copied);
  }
}

// The original claims 12 valid bits in 16-bit samples. The mix reports 16, so a view that merely
// repeated the original's record would fail here.
TEST(IdentityMix, KeepsAnExtensibleOriginalsHeaderAsTheMixDoes) {
  Bytes samples(2 * 2 * 64 + 1, 0x5A);
  SoundData original = TestSoundOver(16, 2, 64, samples.data());
  original.wFormatTag = 0xFFFE;
  original.ValidBits = 12;
  original.ChannelMask = 3;
  MixStrip strips[MIX_STRIP_COUNT];
  for (int i = 0; i < MIX_STRIP_COUNT; ++i) strips[i] = MixStrip{100, i, i % 2};
  ASSERT_TRUE(IsIdentityMix(&original, 2, 16, strips));
  SoundData copied, viewed;
  memset(&copied, 0, sizeof copied);
  ASSERT_TRUE(MixChannels(0, &copied, &original, 2, 16, strips));
  ASSERT_TRUE(ViewIdentityMix(&viewed, &original, 2, 16));
  EXPECT_EQ(16, viewed.ValidBits);
  SoundData fields = viewed;
  fields.SampleData = copied.SampleData;
  EXPECT_EQ(0, memcmp(&fields, &copied, sizeof fields));
  EXPECT_TRUE(FilesOf(copied) == FilesOf(viewed));
  FreeSoundData(&copied);
}

}  // namespace
