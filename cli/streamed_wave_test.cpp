/*
 * Takes MixChannels followed by WriteWaveFile as the reference for the streamed path. Both paths
 * get the same samples and strips, each writes a scratch file, and the two files are compared in
 * full. A second test gives BeginStreamedWave mix formats it must turn down.
 */
#include "streamed_wave.h"

#include <gtest/gtest.h>
#include <string.h>

#include <random>
#include <string>

#include "safe_save.h"
#include "test_sound.h"
#include "wav_writer.h"

namespace {

// Built from the byte range, not from a C string, so zero bytes in the file do not end it.
std::string FileOf(const std::string &path) {
  Bytes bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// The WAV file written stretch by stretch is the whole mix's, byte for byte,
// for mixes whose samples cross the stretches' edges, odd sizes with their
// pad byte, and none.
TEST(StreamedWave, WritesTheWholeMixsBytes) {
  struct Case {
    const char *Name;
    int Bits, Channels, MixChannels, MixBits;
    int Fader0, Out1;  // strip 0's fader, strip 1's mix channel
    long Frames;       // 0: across three stretches
  } cases[] = {
      {"8-bit mono at 50, odd", 8, 1, 1, 8, 50, 0, 0},
      {"8-bit mono, odd and short", 8, 1, 1, 8, 70, 0, 999},
      {"16-bit stereo to mono", 16, 2, 1, 16, 100, 0, 0},
      {"16-bit stereo to stereo 8", 16, 2, 2, 8, 100, 1, 0},
      {"24-bit eight channels to mono 16", 24, 8, 1, 16, 100, 0, 0},
      {"24-bit three channels to stereo 16", 24, 3, 2, 16, 90, 1, 0},
      {"no frames", 16, 2, 1, 16, 100, 0, -1},
  };
  const std::string whole = ScratchPath("whole_mix.wav"), streamed = ScratchPath("streamed_mix.wav");
  // The fixed seed gives the same samples on every run.
  std::mt19937 random(3);
  for (const Case &t : cases) {
    SCOPED_TRACE(t.Name);
    const long mixFrameBytes = t.MixBits / 8 * t.MixChannels;
    // For a 16-bit mono mix this is 3145729 / 2 + 1 = 1572865 frames: three full stretches of
    // 524288 and a last one of a single frame.
    const long frames = t.Frames < 0 ? 0 : t.Frames ? t.Frames : ((3L << 20) | 1) / mixFrameBytes + 1;
    // The extra byte keeps the vector from being empty in the case without frames.
    Bytes samples((size_t)frames * t.Channels * (t.Bits / 8) + 1);
    for (BYTE &b : samples) b = (BYTE)random();
    SoundData section = TestSoundOver(t.Bits, t.Channels, (int)frames, samples.data());
    MixStrip strips[MIX_STRIP_COUNT];
    for (int i = 0; i < MIX_STRIP_COUNT; ++i) strips[i] = MixStrip{100, i, 0};
    strips[0].FaderPos = t.Fader0;
    // The mono mixes send strip 1 to channel 0 along with strip 0, the stereo ones to channel 1.
    strips[1].OutChannel = t.Out1;

    SoundData mix;
    memset(&mix, 0, sizeof mix);
    ASSERT_TRUE(MixChannels(0, &mix, &section, t.MixChannels, t.MixBits, strips));
    ASSERT_TRUE(WriteWaveFile(whole.c_str(), &mix));
    FreeSoundData(&mix);
    StreamedWave wave;
    ASSERT_TRUE(BeginStreamedWave(&wave, &section, t.MixChannels, t.MixBits, strips));
    // The wave travels as the writer's context and must still hold its block here, so it is ended
    // only afterwards.
    ASSERT_TRUE(SaveFileSafely(streamed.c_str(), WriteStreamedWaveSaved, &wave, nullptr));
    EndStreamedWave(&wave);
    const std::string expected = FileOf(whole), got = FileOf(streamed);
    EXPECT_EQ(expected.size(), got.size());
    // Compared as a bool, so a mismatch does not print megabytes of samples.
    EXPECT_TRUE(expected == got);
  }
  RemoveFile(whole);
  RemoveFile(streamed);
}

TEST(StreamedWave, RefusesWhatTheMixerRefuses) {
  // Sixteen frames of 16-bit stereo, 4 bytes each.
  Bytes samples(64, 0);
  SoundData section = TestSoundOver(16, 2, 16, samples.data());
  MixStrip strips[MIX_STRIP_COUNT];
  for (int i = 0; i < MIX_STRIP_COUNT; ++i) strips[i] = MixStrip{100, i, 0};
  StreamedWave wave;
  EXPECT_FALSE(BeginStreamedWave(&wave, &section, 1, 24, strips));
  // Ending a wave that was refused is allowed; the same variable is then begun again.
  EndStreamedWave(&wave);
  EXPECT_FALSE(BeginStreamedWave(&wave, &section, 3, 16, strips));
  EndStreamedWave(&wave);
}

}  // namespace
