// The reader over every file of the shared WAV corpus, against the results
// its rules give, kept in testdata/corpus_expected.tsv.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "corpus_table.h"
#include "wav_reader.h"
#include "wav_test_files.h"

namespace {

struct Expected {
  int Code;
  LONG Frames;  // -1 where the file is refused
};

TEST(WavCorpus, EveryFileGivesTheResultOfTheReadersRules) {
  std::map<std::string, Expected> expected;
  for (const auto &row : ReadTable(HostPath(QUENDREL_SOUND_TESTDATA "/corpus_expected.tsv"))) {
    ASSERT_GE(row.size(), 3u);
    Expected e = {ReadResultCode(row[1]), row[2] == "-" ? -1 : (LONG)atol(row[2].c_str())};
    ASSERT_NE(-1, e.Code) << row[0];
    expected[row[0]] = e;
  }
  std::vector<std::vector<std::string>> index = ReadTable(HostPath(QUENDREL_CORPUS_DIR "/INDEX.tsv"));
  ASSERT_EQ(120u, index.size());  // the heading and 119 files
  ASSERT_EQ(119u, expected.size());

  int opened = 0;
  for (size_t i = 1; i < index.size(); ++i) {
    const std::string &name = index[i][0];
    auto found = expected.find(name);
    ASSERT_NE(expected.end(), found) << name << " has no expected result";
    std::string path = HostPath((std::string(QUENDREL_CORPUS_DIR) + "/" + name).c_str());
    Bytes file = ReadFileBytes(path);
    ASSERT_EQ((size_t)atol(index[i][1].c_str()), file.size()) << name;

    SoundData sound;
    memset(&sound, 0, sizeof sound);
    DWORD length = 0;
    sound.FileImage = LoadFileImage(nullptr, path.c_str(), &length);
    ASSERT_NE(nullptr, sound.FileImage) << name;
    EXPECT_EQ(file.size(), (size_t)length) << name;
    int code = ParseWave(&sound, length);
    EXPECT_EQ(found->second.Code, code) << name;
    if (sound.DataFound) {
      EXPECT_LE((size_t)sound.DataOffset + sound.DataSize, file.size()) << name;
    }
    if (code == WAVREAD_OK) {
      EXPECT_EQ(found->second.Frames, sound.NumSamples) << name;
      EXPECT_EQ(sound.NumSamples - 1, sound.MarkerEnd) << name;
      // Every sample the views and the mixer may read lies within the file.
      if (IsSoundValid(&sound)) {
        long long sum = 0;
        for (LONG frame = 0; frame < sound.NumSamples; ++frame) {
          for (int channel = 0; channel < sound.nChannels; ++channel) sum += GetSample(&sound, channel, frame);
        }
        (void)sum;
        ++opened;
      }
    }
    FreeSoundData(&sound);
  }
  EXPECT_EQ(59, opened);  // every file read but the one with no channels
}

}  // namespace
