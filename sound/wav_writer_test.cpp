/*
 * Checks that a mix is written as a 44-byte PCM header, its samples and a pad byte after an odd
 * sample count, and that a refused or failed save leaves the old file alone. Each test builds its
 * sound with Mix, may alter fields of the record, and then writes it through WriteWaveFile or an
 * open handle. Written does the file save and keeps the result next to the bytes read back, so
 * expectations work on memory. The last test sends the file through the WAV reader and compares it
 * sample by sample.
 */
#include "wav_writer.h"

#include <gtest/gtest.h>
#include <string.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

#include <string>

#include "test_sound.h"
#include "wav_test_files.h"
#include "wav_reader.h"

namespace {

// A mix as the mixer leaves it: the original's ids, a 44-byte data offset
// and a sample block of its own (frames x channels x bytes, counting up).
struct Mix {
  SoundData Sound;
  // The samples step by 7 modulo 256, so neighbouring bytes differ and a shifted or swapped byte
  // shows up in a comparison. The pattern repeats only after 256 bytes.
  Mix(unsigned channels, unsigned bits, DWORD frames) {
    Bytes samples((size_t)frames * channels * (bits / 8));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = (BYTE)(i * 7 + 1);
    Sound = MakeTestSound((int)bits, (int)channels, (int)frames, samples);
  }
  ~Mix() { FreeSoundData(&Sound); }
};

// Little-endian read: C4 0F 00 00 gives 0xFC4, which is 4036. Each byte is widened to DWORD before
// its shift, since a top byte of 0x80 or more would not fit a signed int. Nothing checks the
// range, so callers assert the file size first.
DWORD U32At(const Bytes &bytes, size_t at) {
  return (DWORD)bytes[at] | ((DWORD)bytes[at + 1] << 8) | ((DWORD)bytes[at + 2] << 16) |
         ((DWORD)bytes[at + 3] << 24);
}

unsigned U16At(const Bytes &bytes, size_t at) { return (unsigned)bytes[at] | ((unsigned)bytes[at + 1] << 8); }

std::string TextAt(const Bytes &bytes, size_t at) { return std::string(bytes.begin() + at, bytes.begin() + at + 4); }

// Writes the mix into a scratch file and gives back the result and the bytes.
struct Written {
  std::string Path;
  int Result;
  Bytes File;
  // Path has to stay the first member, because the body uses it for both the save and the read.
  // The file lives until the object goes out of scope, so two live objects need different names.
  Written(const SoundData &sound, const char *name) : Path(ScratchPath(name)) {
    Result = WriteWaveFile(Path.c_str(), &sound);
    File = ReadFileBytes(Path);
  }
  ~Written() { RemoveFile(Path); }
};

// Three mono 8-bit frames are 3 data bytes and 1 pad byte: 44 + 4 = 48 in the file and 36 + 4 = 40
// in the RIFF size. Two stereo frames are 4 data bytes without a pad and reach the same totals, so
// only the data size at offset 40 tells the two apart.
TEST(WavWriter, CanonicalHeaderSizesAndPadByte) {
  struct Case {
    unsigned channels, bits;
    DWORD frames;
    size_t fileSize;
    DWORD riffSize;
  } cases[] = {
      {1, 8, 3, 48, 40},
      {2, 16, 1000, 4044, 4036},
      {1, 8, 0, 44, 36},
      {2, 8, 2, 48, 40},
  };
  for (const Case &c : cases) {
    Mix mix(c.channels, c.bits, c.frames);
    Written out(mix.Sound, "sizes.wav");
    ASSERT_EQ(1, out.Result) << c.frames;
    ASSERT_EQ(c.fileSize, out.File.size()) << c.frames;
    const Bytes &f = out.File;
    EXPECT_EQ("RIFF", TextAt(f, 0));
    EXPECT_EQ(c.riffSize, U32At(f, 4));
    EXPECT_EQ("WAVE", TextAt(f, 8));
    EXPECT_EQ("fmt ", TextAt(f, 12));
    EXPECT_EQ(16u, U32At(f, 16));
    EXPECT_EQ(1u, U16At(f, 20));
    EXPECT_EQ(c.channels, U16At(f, 22));
    EXPECT_EQ(22050u, U32At(f, 24));
    EXPECT_EQ(22050u * c.channels * c.bits / 8, U32At(f, 28));
    EXPECT_EQ(c.channels * c.bits / 8, U16At(f, 32));
    EXPECT_EQ(c.bits, U16At(f, 34));
    EXPECT_EQ("data", TextAt(f, 36));
    EXPECT_EQ(mix.Sound.DataSize, U32At(f, 40));
    EXPECT_EQ(0, memcmp(f.data() + 44, mix.Sound.SampleData, mix.Sound.DataSize));
    // The data size leaves the pad byte out, while the RIFF size counts it. Only the three-frame
    // case gets here, and its last byte is number 47.
    if (mix.Sound.DataSize & 1) {
      EXPECT_EQ(0, f.back());
    }
  }
}

TEST(WavWriter, KeepsTheIdsAsReadAndWritesTheFormatAsPlainPcm) {
  Mix lower(1, 8, 4);
  memcpy(lower.Sound.RiffId, "riff", 4);
  Written lowerOut(lower.Sound, "lower.wav");
  ASSERT_EQ(1, lowerOut.Result);
  EXPECT_EQ("riff", TextAt(lowerOut.File, 0));

  Mix longFormat(2, 16, 4);
  // A longer format chunk in the original must not reach the output: the size field stays 16, and
  // the file is 44 + 4 frames x 4 bytes = 60.
  longFormat.Sound.FmtSize = 18;
  Written longOut(longFormat.Sound, "fmt18.wav");
  ASSERT_EQ(1, longOut.Result);
  EXPECT_EQ(16u, U32At(longOut.File, 16));
  EXPECT_EQ(60u, longOut.File.size());

  // The mix of an extensible original carries its tag; it is plain PCM.
  Mix extensible(2, 16, 4);
  extensible.Sound.wFormatTag = WAVE_FORMAT_EXTENSIBLE_TAG;
  extensible.Sound.FmtSize = 40;
  extensible.Sound.cbSize = 22;
  extensible.Sound.ExtIsPcm = 1;
  Written extOut(extensible.Sound, "extensible.wav");
  ASSERT_EQ(1, extOut.Result);
  ASSERT_EQ(60u, extOut.File.size());
  EXPECT_EQ(16u, U32At(extOut.File, 16));
  EXPECT_EQ(1u, U16At(extOut.File, 20));
  Mix plain(2, 16, 4);
  Written plainOut(plain.Sound, "plain.wav");
  // Comparing whole files shows that neither the tag nor the extension fields leave a trace in any
  // byte.
  EXPECT_EQ(plainOut.File, extOut.File);
}

// Each case breaks one condition of an otherwise writable record, so a refusal can be traced to
// that condition. The old file is 100 bytes of 0x55, which makes truncation as visible as
// overwriting.
TEST(WavWriter, RecordsThatCannotBeWrittenLeaveTheTargetAsItWas) {
  struct Case {
    const char *what;
    void (*Spoil)(SoundData *);
  } cases[] = {
      {"RIFF id", [](SoundData *s) { memcpy(s->RiffId, "RIFX", 4); }},
      {"form type", [](SoundData *s) { memcpy(s->WaveId, "AVI ", 4); }},
      {"fmt id", [](SoundData *s) { memcpy(s->FmtId, "fmt\0", 4); }},
      {"no data chunk", [](SoundData *s) { s->DataFound = 0; }},
      {"extensible original", [](SoundData *s) {
         // The tag alone would be accepted at data offset 44. The offset is what refuses this
         // record: 12 bytes of RIFF header, 8 + 40 of format chunk and 8 of data chunk header make
         // 68.
         s->wFormatTag = WAVE_FORMAT_EXTENSIBLE_TAG;
         s->DataOffset = 68;
       }},
      {"PCM with a longer header", [](SoundData *s) { s->DataOffset = 46; }},
      {"other format tag", [](SoundData *s) { s->wFormatTag = 3; }},
  };
  for (const Case &c : cases) {
    Mix mix(1, 8, 5);
    c.Spoil(&mix.Sound);
    std::string path = ScratchPath("refused.wav");
    ASSERT_EQ(1, WriteFileBytes(path, Bytes(100, 0x55)));  // the file a save would replace
    EXPECT_EQ(0, WriteWaveFile(path.c_str(), &mix.Sound)) << c.what;
    EXPECT_EQ(Bytes(100, 0x55), ReadFileBytes(path)) << c.what;
    RemoveFile(path);
  }
}

// The open-handle writer, which writes the samples from where they lie, gives
// the file writer's bytes; a record it cannot write writes nothing.
TEST(WavWriter, AnOpenHandleGetsTheFileWritersBytes) {
  struct Case {
    unsigned channels, bits;
    DWORD frames;
    const char *riff;
  } cases[] = {{1, 8, 3, "RIFF"}, {2, 16, 1000, "riff"}, {1, 8, 0, "RIFF"}, {2, 8, 7, "RIFF"}};
  for (const Case &c : cases) {
    Mix mix(c.channels, c.bits, c.frames);
    memcpy(mix.Sound.RiffId, c.riff, 4);
    Written expected(mix.Sound, "file.wav");
    ASSERT_EQ(1, expected.Result);
    std::string path = ScratchPath("handle.wav");
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    EXPECT_EQ(1, WriteWaveToHandle(file, &mix.Sound)) << c.frames;
    CloseHandle(file);
    EXPECT_EQ(expected.File, ReadFileBytes(path)) << c.channels << " x " << c.bits << " x " << c.frames;

    mix.Sound.DataFound = 0;
    // CREATE_ALWAYS empties the file left by the successful write, so a length of 0 afterwards
    // proves that the refused record wrote not even a header.
    file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(0, WriteWaveToHandle(file, &mix.Sound));
    CloseHandle(file);
    EXPECT_EQ(0u, ReadFileBytes(path).size());
    RemoveFile(path);
  }
}

TEST(WavWriter, AFailedWriteReturnsZero) {
  Mix mix(1, 8, 10);
#ifdef _WIN32
  std::string missingFolder = ScratchPath("no-such-folder") + "\\mix.wav";
#else
  std::string missingFolder = ScratchPath("no-such-folder") + "/mix.wav";
#endif
  EXPECT_EQ(0, WriteWaveFile(missingFolder.c_str(), &mix.Sound));
  EXPECT_EQ(0, FileExists(missingFolder));
#ifndef _WIN32
  // A device that takes no bytes: the write fails after the file was opened.
  EXPECT_EQ(0, WriteWaveFile("/dev/full", &mix.Sound));

  // A file size limit lets the first 20 bytes through, then refuses the
  // rest: the file that was there stays whole.
  Mix longer(2, 16, 1000);
  std::string path = ScratchPath("cut.wav");
  ASSERT_EQ(1, WriteFileBytes(path, Bytes(10, 0x55)));
  struct rlimit saved;
  ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
  struct rlimit small = saved;
  // Only the soft limit is lowered, because an unprivileged process could not raise a lowered hard
  // limit again. The 4044-byte file is far beyond 20 bytes.
  small.rlim_cur = 20;
  // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that the
  // writer can report.
  void (*savedHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
  int result = WriteWaveFile(path.c_str(), &longer.Sound);
  // The limit covers the whole process, so it is lifted before the expectations run and before any
  // other file is written.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, savedHandler);
  EXPECT_EQ(0, result);
  EXPECT_EQ(Bytes(10, 0x55), ReadFileBytes(path));
  RemoveFile(path);
#endif
}

// The 333-frame case has an odd data size, so the reader must report 333 bytes and not count the
// pad byte as a sample.
TEST(WavWriter, WrittenFileReadsBackAsTheSameSound) {
  struct Case {
    unsigned channels, bits;
    DWORD frames;
  } cases[] = {{1, 8, 333}, {2, 8, 7}, {1, 16, 50}, {2, 16, 1000}};
  for (const Case &c : cases) {
    Mix mix(c.channels, c.bits, c.frames);
    Written out(mix.Sound, "round.wav");
    ASSERT_EQ(1, out.Result);
    SoundData read;
    memset(&read, 0, sizeof read);
    DWORD length = 0;
    // ParseWave works on the image already stored in the record, so loading comes first, into a
    // zeroed record. FreeSoundData at the end of the loop releases it.
    read.FileImage = LoadFileImage(nullptr, out.Path.c_str(), &length);
    ASSERT_NE(nullptr, read.FileImage);
    ASSERT_EQ(WAVREAD_OK, ParseWave(&read, length));
    EXPECT_EQ(44, read.DataOffset);
    EXPECT_EQ(mix.Sound.nChannels, read.nChannels);
    EXPECT_EQ(mix.Sound.wBitsPerSample, read.wBitsPerSample);
    EXPECT_EQ(mix.Sound.nSamplesPerSec, read.nSamplesPerSec);
    EXPECT_EQ(mix.Sound.nAvgBytesPerSec, read.nAvgBytesPerSec);
    EXPECT_EQ(mix.Sound.nBlockAlign, read.nBlockAlign);
    EXPECT_EQ(mix.Sound.DataSize, read.DataSize);
    EXPECT_EQ(mix.Sound.NumSamples, read.NumSamples);
    for (LONG frame = 0; frame < read.NumSamples; ++frame) {
      for (int channel = 0; channel < read.nChannels; ++channel) {
        ASSERT_EQ(GetSample(&mix.Sound, channel, frame), GetSample(&read, channel, frame));
      }
    }
    FreeSoundData(&read);
  }
}

}  // namespace
