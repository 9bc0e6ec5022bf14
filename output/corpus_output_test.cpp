// Every file of the WAV corpus the reader accepts, through the rest of the
// core as the window and quendrel-cli use it: mixed to one and two channels
// of 8 and 16 bits through plain and crossed strips, exported in both
// layouts and saved as WAV. Run natively under the sanitizers this shows that
// no path reads outside a file's samples.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "c_source_reference.h"
#include "c_source_writer.h"
#include "corpus_table.h"
#include "mix_reference.h"
#include "mixer.h"
#include "wav_reader.h"
#include "wav_test_files.h"
#include "wav_writer.h"

namespace {

int FixedClock(struct tm *when) {
  memset(when, 0, sizeof *when);
  when->tm_wday = 2;
  when->tm_mon = 10;
  when->tm_mday = 3;
  when->tm_hour = 9;
  return 1;
}

// The C file of the plain writer for the same sound and options.
std::string ReferenceText(const SoundData *sound, const ExportOptions *options, const char *name) {
  std::string path = ScratchPath("corpus_reference.c");
  FILE *file = fopen(path.c_str(), "wb");
  if (file == nullptr) return "<no reference file>";
  char date[64];
  ExportDateText(date, sizeof date);
  int written = ReferenceWriteCSource(file, name, date, sound, options);
  fclose(file);
  std::string text = written ? FileText(path) : "<reference failed>";
  RemoveFile(path);
  return text;
}

TEST(CorpusThroughTheCore, EveryAcceptedFileMixesExportsAndSaves) {
  std::vector<CorpusFile> corpus = LoadCorpus();
  ASSERT_EQ(119u, corpus.size());
  ExportClock = FixedClock;
  const std::string cPath = ScratchPath("corpus.c");
  const std::string wavPath = ScratchPath("corpus.wav");
  int accepted = 0;
  for (const CorpusFile &file : corpus) {
    SoundData original;
    const CorpusOpening opened = OpenCorpusSound(file, &original);
    ASSERT_NE(CORPUS_UNREADABLE, opened) << file.Name;
    if (opened != CORPUS_ACCEPTED) continue;
    ++accepted;
    const int n = original.nChannels;
    // Plain strips as Open sets them up, then every strip moved: crossed
    // inputs, both outputs, faders apart.
    MixStrip strips[2][MIX_STRIP_COUNT];
    for (int j = 0; j < MIX_STRIP_COUNT; ++j) {
      strips[0][j] = MixStrip{100, j < n ? j : 0, 0};
      strips[1][j] = MixStrip{(j * 37 + 13) % 101, (j + 1) % n, j % 2};
    }
    for (int channels = 1; channels <= (n > 1 ? 2 : 1); ++channels) {
      for (int bits = 8; bits <= 16; bits += 8) {
        for (int s = 0; s < 2; ++s) {
          const std::string what = file.Name + ": " + std::to_string(channels) + " x " +
                                   std::to_string(bits) + " bits, strips " + std::to_string(s);
          SoundData mix, plain;
          memset(&mix, 0, sizeof mix);
          memset(&plain, 0, sizeof plain);
          ASSERT_EQ(1, MixChannels(nullptr, &mix, &original, channels, bits, strips[s])) << what;
          ASSERT_EQ(1, ReferenceMixChannels(&plain, &original, channels, bits, strips[s])) << what;
          ASSERT_TRUE(IsSoundValid(&mix)) << what;
          EXPECT_EQ(original.NumSamples, mix.NumSamples) << what;
          ASSERT_EQ(plain.DataSize, mix.DataSize) << what;
          EXPECT_EQ(0, memcmp(plain.SampleData, mix.SampleData, mix.DataSize)) << what;
          FreeSoundData(&plain);

          // The whole sound, then a section inside it where there is one.
          for (int section = 0; section < 2; ++section) {
            if (section == 1 && mix.NumSamples > 2) {
              mix.MarkerStart = mix.NumSamples / 3;
              mix.MarkerEnd = mix.NumSamples - 1 - mix.NumSamples / 4;
            }
            for (int layout = 0; layout < 2; ++layout) {
              ExportOptions options = {&mix, layout, (section + layout) % 2};
              RemoveFile(cPath);
              ASSERT_NE(0, WriteCSource(cPath.c_str(), &mix, &options)) << what;
              EXPECT_EQ(ReferenceText(&mix, &options, "corpus.c"), FileText(cPath))
                  << what << ", layout " << layout << ", section " << section;
            }
          }

          RemoveFile(wavPath);
          ASSERT_NE(0, WriteWaveFile(wavPath.c_str(), &mix)) << what;
          SoundData saved;
          memset(&saved, 0, sizeof saved);
          DWORD savedLength = 0;
          saved.FileImage = LoadFileImage(nullptr, wavPath.c_str(), &savedLength);
          ASSERT_NE(nullptr, saved.FileImage) << what;
          ASSERT_EQ(WAVREAD_OK, ParseWave(&saved, savedLength)) << what;
          EXPECT_EQ(channels, saved.nChannels) << what;
          EXPECT_EQ(bits, saved.wBitsPerSample) << what;
          EXPECT_EQ(original.nSamplesPerSec, saved.nSamplesPerSec) << what;
          ASSERT_EQ(mix.DataSize, saved.DataSize) << what;
          EXPECT_EQ(0, memcmp(mix.SampleData, saved.SampleData, mix.DataSize)) << what;
          FreeSoundData(&saved);
          FreeSoundData(&mix);
        }
      }
    }
    FreeSoundData(&original);
  }
  RemoveFile(cPath);
  RemoveFile(wavPath);
  ExportClock = nullptr;
  EXPECT_EQ(59, accepted);  // the table's 60 files read but the one with no channels
}

}  // namespace
