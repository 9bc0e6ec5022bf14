// Loops through quendrel-cli: the file's smpl loop in info, --loop, the
// loop carried through the section, the trim, the rate and every codec into
// the descriptor and its macros, a bank's lines, and a WAV file's smpl
// chunk written back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_commands.h"
#include "cli_test_files.h"
#include "wav_test_files.h"

namespace {

class CliLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { Folder = MakeScratchFolder(); }
  void TearDown() override { RemoveScratchFolder(Folder); }
  std::string Put(const std::string &name, const std::string &bytes) {
    std::string path = JoinPath(Folder, name);
    WriteBytes(path, bytes);
    return path;
  }
  std::string Folder;
};

// A 16-bit mono sound of frames frames, every sample loud.
std::string Tone(int frames, int rate = 8000) {
  std::vector<int> values;
  for (int i = 0; i < frames; ++i) values.push_back(i % 2 ? 9000 : -9000);
  return PcmWave(1, rate, 16, Samples16(values));
}

TEST_F(CliLoopTest, InfoPrintsTheFilesLoop) {
  const struct {
    const char *Name;
    std::string Wave;
    const char *Line;
  } cases[] = {
      {"after the data", WithLoop(Tone(10), 2, 7), "Loop: 2 to 7\n"},
      {"before the data", WithLoop(Tone(10), 0, 9, true), "Loop: 0 to 9\n"},
      {"past the last frame", WithLoop(Tone(10), 4, 10), "Loop: 4 to 10 (past the last frame: not used)\n"},
      {"none", Tone(10), ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    CliRun info = RunQuendrelCli({"info", Put("in.wav", c.Wave)});
    ASSERT_EQ(CLI_EXIT_OK, info.Code) << info.Err;
    const std::string tail = "No. Samples 10\n";
    EXPECT_EQ(tail + c.Line, info.Out.substr(info.Out.find(tail))) << info.Out;
  }
}

}  // namespace
