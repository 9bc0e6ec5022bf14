// Plays through ALSA's file device (see testdata/alsa-capture.conf, set up
// by CTest) and compares the bytes that reached the device.
#include "playback.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <mmsystem.h>

#include "program_state.h"
#include "test_sound.h"

namespace {

std::string CapturePath() {
  const char *unixPath = getenv("ALSA_CAPTURE_FILE");
  if (unixPath == nullptr) return "";
  std::string path = std::string("Z:") + unixPath;
  for (char &c : path)
    if (c == '/') c = '\\';
  return path;
}

std::vector<BYTE> ReadCapture() {
  std::vector<BYTE> bytes;
  FILE *f = fopen(CapturePath().c_str(), "rb");
  if (f == nullptr) return bytes;
  int c;
  while ((c = fgetc(f)) != EOF) bytes.push_back((BYTE)c);
  fclose(f);
  return bytes;
}

TEST(PlaybackTest, PlaysEveryByteOfTheMarkedSection) {
  ASSERT_FALSE(CapturePath().empty()) << "ALSA_CAPTURE_FILE is not set";
  // Without the device the player would wait on its error box.
  ASSERT_GT(waveOutGetNumDevs(), 0u) << "no wave output device";
  PlayDoneEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  struct Case {
    int Channels, Bits, Frames;
    LONG Start, End;
    size_t FirstByte, Length;
  } cases[] = {
      {2, 16, 300, 100, 199, 400, 400},
      {1, 8, 50, 7, 7, 7, 1},
      {1, 16, 40, 0, 39, 0, 80},
  };
  for (const Case &c : cases) {
    int blockAlign = c.Channels * c.Bits / 8;
    std::vector<BYTE> samples(c.Frames * blockAlign);
    for (size_t i = 0; i < samples.size(); i++) samples[i] = (BYTE)(i * 7 + 3);
    SoundData sound = TestSoundOver(c.Bits, c.Channels, c.Frames, samples.data(), 8000);
    sound.MarkerStart = c.Start;
    sound.MarkerEnd = c.End;
    ASSERT_EQ(1, PlaySoundData(nullptr, &sound)) << c.Frames;
    std::vector<BYTE> played = ReadCapture();
    // The device may pad with silence after the buffer: compare the start.
    ASSERT_GE(played.size(), c.Length) << c.Frames;
    EXPECT_EQ(0, memcmp(samples.data() + c.FirstByte, played.data(), c.Length)) << c.Frames;
  }
  CloseHandle(PlayDoneEvent);
  PlayDoneEvent = nullptr;
}

}  // namespace
