// c --player and --avr-pwm: the player's headers beside the C file, each
// including the header below it by the name it was written under, the C
// file itself as without them (for a QOA sound too, which the firmware
// plays with QUENDREL_PLAYER_QOA defined); misplaced or clashing paths
// refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_errors.h"
#include "cli_test_files.h"
#include "wav_test_files.h"

namespace {

// A header of the tree as quendrel-cli writes it for target: its first line
// naming the target, the include of below naming include, CR LF line ends.
std::string Written(const char *file, const char *target, const std::string &below, const std::string &include) {
  std::string tree = ReadBytes(std::string(QUENDREL_CHIP_INCLUDE_DIR) + "/" + file);
  tree = tree.substr(tree.find('\n') + 1);
  tree.replace(tree.find(below), below.size(), include);
  std::string text = std::string("/* Written by Quendrel for the ") + target + " target.\r\n";
  for (char c : tree) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return text;
}

class CliPlayerOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = MakeScratchFolder();
    Input = JoinPath(Folder, "kick.wav");
    WriteBytes(Input, PcmWave(1, 8000, 16, Samples16({0, 1000, -2000, 3000, -4000})));
  }
  void TearDown() override { RemoveScratchFolder(Folder); }
  std::string At(const char *name) { return JoinPath(Folder, name); }
  std::string Folder, Input;
};

TEST_F(CliPlayerOptions, WritesThePlayerHeadersIncludingTheHeadersByTheirNames) {
  std::vector<std::string> common = {"c", Input, "-o", At("kick.c"), "--name", "kick", "--codec", "qoa"};
  for (const char *target : {"generic", "avr", "arm"}) {
    std::vector<std::string> args = common;
    args.insert(args.end(), {"--target", target, "--decoder", At("dec.h"), "--player", At("play.h"), "--avr-pwm",
                             At("pwm.h")});
    CliRun run = RunQuendrelCli(args, "0");
    ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
    EXPECT_EQ(Written("quendrel_player.h", target, "#include \"quendrel_decoder.h\"", "#include \"dec.h\""),
              ReadBytes(At("play.h")))
        << target;
    EXPECT_EQ(Written("quendrel_avr_pwm.h", target, "#include \"quendrel_player.h\"", "#include \"play.h\""),
              ReadBytes(At("pwm.h")))
        << target;
    // The C file and the decoder header are those of the run without them.
    const std::string c = ReadBytes(At("kick.c")), decoder = ReadBytes(At("dec.h"));
    args = common;
    args.insert(args.end(), {"--target", target, "--decoder", At("dec.h")});
    ASSERT_EQ(CLI_EXIT_OK, RunQuendrelCli(args, "0").Code);
    EXPECT_EQ(ReadBytes(At("kick.c")), c) << target;
    EXPECT_EQ(ReadBytes(At("dec.h")), decoder) << target;
  }
  // The same shipped headers for every codec.
  const std::string player = ReadBytes(At("play.h"));
  common[7] = "ima-adpcm";
  std::vector<std::string> same = common;
  same.insert(same.end(), {"--target", "arm", "--decoder", At("dec.h"), "--player", At("play.h")});
  ASSERT_EQ(CLI_EXIT_OK, RunQuendrelCli(same, "0").Code);
  EXPECT_EQ(player, ReadBytes(At("play.h")));
  // Without --decoder and --player, the headers' own names.
  std::vector<std::string> args = common;
  args.insert(args.end(), {"--player", At("p2.h")});
  ASSERT_EQ(CLI_EXIT_OK, RunQuendrelCli(args, "0").Code);
  EXPECT_NE(std::string::npos, ReadBytes(At("p2.h")).find("#include \"quendrel_decoder.h\"\r\n"));
  args = common;
  args.insert(args.end(), {"--avr-pwm", At("w2.h")});
  ASSERT_EQ(CLI_EXIT_OK, RunQuendrelCli(args, "0").Code);
  EXPECT_NE(std::string::npos, ReadBytes(At("w2.h")).find("#include \"quendrel_player.h\"\r\n"));
}

TEST_F(CliPlayerOptions, RefusesMisplacedAndClashingPathsWritingNothing) {
  const std::string out = At("out.c");
  struct Case {
    std::vector<std::string> Args;
    std::string Message;
  };
  const Case cases[] = {
      {{"wav", Input, "-o", At("out.wav"), "--player", At("p.h")},
       "--player does not apply to the wav command (the c command writes it)"},
      {{"info", Input, "--avr-pwm", At("p.h")}, "--avr-pwm does not apply to the info command (the c command writes it)"},
      {{"c", Input, "-o", out, "--player", out}, "--player: the header must be a file of its own"},
      {{"c", Input, "-o", out, "--decoder", At("d.h"), "--player", At("d.h")},
       "--player: the header must be a file of its own"},
      {{"c", Input, "-o", out, "--player", At("p.h"), "--avr-pwm", At("p.h")},
       "--avr-pwm: the header must be a file of its own"},
      {{"c", Input, "-o", out, "--header", At("h.h"), "--avr-pwm", At("h.h")},
       "--avr-pwm: the header must be a file of its own"},
      {{"c", Input, "-o", out, "--player", ""}, "--player: the header's path is empty"},
      {{"c", Input, "-o", out, "--avr-pwm", "-"}, "--avr-pwm: the header cannot go to standard output; name a file"},
  };
  for (const Case &c : cases) {
    CliRun run = RunQuendrelCli(c.Args, "0");
    EXPECT_EQ(CLI_EXIT_USAGE, run.Code) << c.Message;
    EXPECT_EQ("quendrel-cli: " + c.Message + "\nTry 'quendrel-cli --help' for more information.\n", run.Err);
    EXPECT_EQ("<missing>", ReadBytes(out)) << c.Message;
    EXPECT_EQ("<missing>", ReadBytes(At("p.h"))) << c.Message;
  }
}

}  // namespace
