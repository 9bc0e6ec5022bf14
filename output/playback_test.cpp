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

#include "dialog_script.h"
#include "mixer.h"
#include "program_state.h"
#include "test_sound.h"
#include "wav_reader.h"
#include "wav_test_files.h"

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

// Plays the sound and sees that it played to its end: only the device's
// callback sets the event, so a play that merely timed out fails here, on
// the first play that does, not after every case has waited its limit.
::testing::AssertionResult PlayedToItsEnd(const SoundData *sound) {
  if (PlaySoundData(nullptr, sound) != 1) return ::testing::AssertionFailure() << "not played";
  if (WaitForSingleObject(PlayDoneEvent, 0) != WAIT_OBJECT_0)
    return ::testing::AssertionFailure() << "the device never said the buffer was done";
  return ::testing::AssertionSuccess();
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
    ASSERT_TRUE(PlayedToItsEnd(&sound)) << c.Frames;
    std::vector<BYTE> played = ReadCapture();
    // The device may pad with silence after the buffer: compare the start.
    ASSERT_GE(played.size(), c.Length) << c.Frames;
    EXPECT_EQ(0, memcmp(samples.data() + c.FirstByte, played.data(), c.Length)) << c.Frames;
  }
  CloseHandle(PlayDoneEvent);
  PlayDoneEvent = nullptr;
}

TEST(PlaybackFormat, ExtensibleSoundsAreOfferedInAFormTheDeviceTakes) {
  struct Case {
    WORD Tag;
    int Channels, Bits, ValidBits;
    WORD OfferedTag, CbSize;
  } cases[] = {
      {WAVE_FORMAT_PCM_TAG, 2, 16, 0, WAVE_FORMAT_PCM_TAG, 0},
      {WAVE_FORMAT_PCM_TAG, 6, 24, 0, WAVE_FORMAT_PCM_TAG, 0},
      // Every mix is one or two channels of 8 or 16 bits.
      {WAVE_FORMAT_EXTENSIBLE_TAG, 1, 8, 8, WAVE_FORMAT_PCM_TAG, 0},
      {WAVE_FORMAT_EXTENSIBLE_TAG, 2, 16, 20, WAVE_FORMAT_PCM_TAG, 0},
      {WAVE_FORMAT_EXTENSIBLE_TAG, 2, 24, 20, WAVE_FORMAT_EXTENSIBLE_TAG, 22},
      {WAVE_FORMAT_EXTENSIBLE_TAG, 4, 16, 16, WAVE_FORMAT_EXTENSIBLE_TAG, 22},
  };
  for (const Case &c : cases) {
    SoundData sound = TestSoundOver(c.Bits, c.Channels, 10, nullptr, 48000);
    sound.wFormatTag = c.Tag;
    sound.nAvgBytesPerSec = 1;  // not what is offered
    sound.ValidBits = (WORD)c.ValidBits;
    sound.ChannelMask = 0x33;
    sound.SubFormat.Data1 = 1;
    sound.SubFormat.Data3 = 0x0010;
    sound.SubFormat.Data4[7] = 0x71;
    WAVEFORMATEXTENSIBLE format;
    PlaybackFormat(&sound, &format);
    EXPECT_EQ(c.OfferedTag, format.Format.wFormatTag) << c.Channels << "x" << c.Bits;
    EXPECT_EQ(c.CbSize, format.Format.cbSize) << c.Channels << "x" << c.Bits;
    EXPECT_EQ(c.Channels, format.Format.nChannels);
    EXPECT_EQ(c.Bits, format.Format.wBitsPerSample);
    EXPECT_EQ(48000u * c.Channels * c.Bits / 8, format.Format.nAvgBytesPerSec);
    if (c.CbSize == 22) {
      EXPECT_EQ(c.ValidBits, format.Samples.wValidBitsPerSample);
      EXPECT_EQ(0x33u, format.dwChannelMask);
      EXPECT_EQ(0, memcmp(&sound.SubFormat, &format.SubFormat, sizeof(GUID)));
    }
  }
}

// Plays the marked section; false without playing when the device would
// refuse the format, rather than wait on the error box.
::testing::AssertionResult PlaysItsMarkedSection(SoundData *sound) {
  WAVEFORMATEXTENSIBLE format;
  PlaybackFormat(sound, &format);
  if (waveOutOpen(nullptr, WAVE_MAPPER, &format.Format, 0, 0, WAVE_FORMAT_QUERY) !=
      MMSYSERR_NOERROR)
    return ::testing::AssertionFailure() << "the device refuses the format offered";
  ::testing::AssertionResult ended = PlayedToItsEnd(sound);
  if (!ended) return ended;
  std::vector<BYTE> played = ReadCapture();
  size_t first = SampleOffset(sound, 0, sound->MarkerStart);
  size_t length = (size_t)(SampleOffset(sound, 0, sound->MarkerEnd) - first) +
                  (size_t)BytesPerSample(sound) * sound->nChannels;
  if (played.size() < length)
    return ::testing::AssertionFailure() << played.size() << " bytes played of " << length;
  if (memcmp(sound->SampleData + first, played.data(), length) != 0)
    return ::testing::AssertionFailure() << "other bytes played";
  return ::testing::AssertionSuccess();
}

TEST(PlaybackTest, AnExtensibleFileAndItsMixPlayTheirMarkedSections) {
  ASSERT_FALSE(CapturePath().empty()) << "ALSA_CAPTURE_FILE is not set";
  ASSERT_GT(waveOutGetNumDevs(), 0u) << "no wave output device";
  PlayDoneEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  struct Case {
    int Channels, Bits, ValidBits;
  } cases[] = {{2, 16, 16}, {1, 8, 8}, {2, 24, 24}, {4, 16, 16}};
  for (const Case &c : cases) {
    const int frames = 600;
    Bytes samples;
    for (int i = 0; i < frames * c.Channels * c.Bits / 8; i++)
      samples.push_back((BYTE)(i * 13 + 5));
    Bytes format = ExtensibleBody(c.Channels, 22050, c.Bits, c.ValidBits, 1);
    Bytes file = RiffFile(Concat({Chunk("fmt ", format), Chunk("data", samples)}));
    SoundData original;
    ASSERT_EQ(WAVREAD_OK, ParseBytes(file, &original)) << c.Channels << "x" << c.Bits;
    ASSERT_EQ(WAVE_FORMAT_EXTENSIBLE_TAG, original.wFormatTag);
    original.MarkerStart = 100;
    original.MarkerEnd = 349;
    ASSERT_TRUE(PlaysItsMarkedSection(&original)) << "original " << c.Channels << "x" << c.Bits;

    MixStrip strips[MIX_STRIP_COUNT];
    for (int i = 0; i < MIX_STRIP_COUNT; i++) strips[i] = {100, i % c.Channels, i % 2};
    SoundData mix = {};
    ASSERT_EQ(1, MixChannels(nullptr, &mix, &original, 2, 16, strips));
    ASSERT_EQ(WAVE_FORMAT_EXTENSIBLE_TAG, mix.wFormatTag);
    mix.MarkerStart = 7;
    mix.MarkerEnd = 520;
    ASSERT_TRUE(PlaysItsMarkedSection(&mix)) << "mix of " << c.Channels << "x" << c.Bits;
    FreeSoundData(&mix);
    FreeSoundData(&original);
  }
  CloseHandle(PlayDoneEvent);
  PlayDoneEvent = nullptr;
}

TEST(PlaybackTest, NoMarkerPairMakesTheDeviceReadOutsideTheSamples) {
  ASSERT_FALSE(CapturePath().empty()) << "ALSA_CAPTURE_FILE is not set";
  ASSERT_GT(waveOutGetNumDevs(), 0u) << "no wave output device";
  PlayDoneEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // A stereo 16-bit sound of 50 frames (200 bytes) between guard bytes that
  // no play may reach.
  const BYTE guard = 0xEE;
  const size_t guardBytes = 4096, frameBytes = 4;
  const LONG frames = 50;
  std::vector<BYTE> block(guardBytes + frames * frameBytes + guardBytes, guard);
  BYTE *samples = block.data() + guardBytes;
  for (size_t i = 0; i < frames * frameBytes; i++) samples[i] = (BYTE)(i % 200 + 1);
  // A section partly outside the sound plays the part inside it, as a
  // player plays a selection that runs past the end; one with no frame of
  // the sound in it plays nothing and leaves the device alone.
  struct Case {
    const char *What;
    LONG Start, End, NumSamples;
    DWORD DataSize;
    LONG FirstFrame, FrameCount;  // what plays; no frames: nothing
  } cases[] = {
      {"in order", 10, 19, frames, 200, 10, 10},
      {"start after end", 30, 20, frames, 200, 0, 0},
      {"negative start", -5, 9, frames, 200, 0, 10},
      {"both negative", -9, -2, frames, 200, 0, 0},
      {"very negative start", -0x7FFFFFFF, 3, frames, 200, 0, 4},
      {"end at NumSamples", 40, frames, frames, 200, 40, 10},
      {"end far past NumSamples", 45, 0x7FFFFFFF, frames, 200, 45, 5},
      {"start past the end", frames, frames + 10, frames, 200, 0, 0},
      {"frames past DataSize", 0, 49, frames, 120, 0, 30},
      {"NumSamples past DataSize", 25, 40, 1000, 120, 25, 5},
      {"no samples", 0, -1, 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.What);
    SoundData sound = TestSoundOver(16, 2, frames, samples, 8000);
    sound.NumSamples = c.NumSamples;
    sound.DataSize = c.DataSize;
    sound.MarkerStart = c.Start;
    sound.MarkerEnd = c.End;
    // Something else played last: a play that opens the device truncates
    // the capture.
    SoundData before = TestSoundOver(16, 2, 1, block.data(), 8000);
    ASSERT_TRUE(PlayedToItsEnd(&before));
    std::vector<BYTE> earlier = ReadCapture();
    if (c.FrameCount == 0) {
      EXPECT_EQ(1, PlaySoundData(nullptr, &sound));
    } else {
      ASSERT_TRUE(PlayedToItsEnd(&sound));
    }
    std::vector<BYTE> played = ReadCapture();
    if (c.FrameCount == 0) {
      EXPECT_EQ(earlier, played) << "the device was opened";
      continue;
    }
    size_t length = (size_t)c.FrameCount * frameBytes;
    ASSERT_GE(played.size(), length);
    EXPECT_EQ(0, memcmp(samples + c.FirstFrame * frameBytes, played.data(), length));
    for (size_t i = length; i < played.size(); i++)
      ASSERT_NE(guard, played[i]) << "byte " << i << " played from outside the samples";
  }
  CloseHandle(PlayDoneEvent);
  PlayDoneEvent = nullptr;
}

MMRESULT WINAPI RefuseTheBuffer(HWAVEOUT, LPWAVEHDR, UINT) { return MMSYSERR_NOMEM; }

const SoundData *SoundToPlay;
int PlayResult;
void PlayTheSound(void *) { PlayResult = PlaySoundData(nullptr, SoundToPlay); }

// A device that opens but does not take the buffer: the play ends at once
// with the error box, and the device is free again for the next play.
TEST(PlaybackTest, ABufferTheDeviceDoesNotTakeEndsThePlayWithItsReason) {
  ASSERT_FALSE(CapturePath().empty()) << "ALSA_CAPTURE_FILE is not set";
  ASSERT_GT(waveOutGetNumDevs(), 0u) << "no wave output device";
  PlayDoneEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::vector<BYTE> samples(400);
  for (size_t i = 0; i < samples.size(); i++) samples[i] = (BYTE)(i * 3 + 1);
  SoundData sound = TestSoundOver(16, 2, 100, samples.data(), 8000);
  char reason[MAXERRORLENGTH] = "";
  waveOutGetErrorTextA(MMSYSERR_NOMEM, reason, sizeof reason);
  WaveOutHeaderCall *calls[] = {&PlaybackPrepareHeader, &PlaybackWrite};
  for (WaveOutHeaderCall *call : calls) {
    const WaveOutHeaderCall real = *call;
    *call = RefuseTheBuffer;
    SoundToPlay = &sound;
    PlayResult = -1;
    ScriptRun run = RunWithDialogs(PlayTheSound, nullptr, {{"Error", PressOk}});
    *call = real;
    ASSERT_EQ(1, run.StepsDone) << (call == &PlaybackWrite ? "write" : "prepare");
    EXPECT_EQ(std::string("Unable to play the sound\n") + reason, run.Texts[0]);
    EXPECT_EQ(0, PlayResult);
    EXPECT_NE(WAIT_OBJECT_0, WaitForSingleObject(PlayDoneEvent, 0)) << "a refused buffer was played";
    ASSERT_TRUE(PlayedToItsEnd(&sound)) << "the device was left open";
    std::vector<BYTE> played = ReadCapture();
    ASSERT_GE(played.size(), samples.size());
    EXPECT_EQ(0, memcmp(samples.data(), played.data(), samples.size()));
  }
  CloseHandle(PlayDoneEvent);
  PlayDoneEvent = nullptr;
}

}  // namespace
