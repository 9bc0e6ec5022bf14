// Loops through quendrel-cli: the file's smpl loop in info, --loop, the
// loop carried through the section, the trim, the rate and every codec into
// the descriptor and its macros, a bank's lines, and a WAV file's smpl
// chunk written back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "cli_commands.h"
#include "cli_scratch_test.h"
#include "cli_test_files.h"
#include "wav_test_files.h"

namespace {

class CliLoopTest : public CliScratchTest {};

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

// info with the loop's options prints the output's loop: the table of how
// the loop is carried through the section, the trim, the rate and the codec.
TEST_F(CliLoopTest, TheLoopIsCarriedThroughTheSectionTheTrimAndTheRate) {
  // 4000 frames at 22050 Hz, silent for the first 100 and the last 200.
  std::vector<int> values(4000, 0);
  for (int i = 100; i < 3800; ++i) values[i] = i % 2 ? 9000 : -9000;
  const std::string wave = PcmWave(1, 22050, 16, Samples16(values));
  const std::string looped = WithLoop(wave, 1000, 2999);
  const struct {
    const char *Name;
    const std::string &Wave;
    std::vector<std::string> Options;
    const char *Line;     // the output's loop line, "" for none
    const char *Warning;  // a text the warning holds, "" for none
  } cases[] = {
      {"the file's loop with a new option", looped, {"--codec", "pcm"}, "Output loop 1000 to 2999\n", ""},
      {"halved in rate", looped, {"--rate", "11025"}, "Output loop 500 to 1499\n", ""},
      {"shifted by the section", looped, {"--first", "500", "--last", "3500", "--codec", "ulaw"},
       "Output loop 500 to 2499\n", ""},
      {"shifted by the trim", looped, {"--trim-silence", "-60"}, "Output loop 900 to 2899\n", ""},
      {"every codec keeps it", looped, {"--codec", "ima-adpcm", "--rate", "11025"}, "Output loop 500 to 1499\n", ""},
      {"outside the section: dropped", looped, {"--first", "2000", "--codec", "pcm"}, "",
       "does not lie inside the section"},
      {"--loop none drops it", looped, {"--loop", "none"}, "", ""},
      {"--loop section: what the trim keeps", wave, {"--loop", "section", "--trim-silence", "-60"},
       "Output loop 0 to 3699\n", ""},
      {"--loop section at another rate", wave, {"--loop", "section", "--rate", "11025", "--first", "0", "--last", "2999"},
       "Output loop 0 to 1499\n", ""},
      {"--loop frames of the input", wave, {"--loop", "1200:1299", "--first", "200"}, "Output loop 1000 to 1099\n",
       ""},
      {"--loop in place of the file's", looped, {"--loop", "10:19"}, "Output loop 10 to 19\n", ""},
      {"cut by the trim", wave, {"--loop", "0:199", "--trim-silence", "-60"}, "Output loop 0 to 99\n",
       "the trim drops some frames of the loop"},
      {"trimmed away", wave, {"--loop", "0:49", "--trim-silence", "-60"}, "", "the trim drops every frame"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> args = {"info", Put("in.wav", c.Wave)};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    CliRun info = RunQuendrelCli(args);
    ASSERT_EQ(CLI_EXIT_OK, info.Code) << info.Err;
    const size_t bytes = info.Out.find("Output bytes");
    ASSERT_NE(std::string::npos, bytes) << info.Out;
    const std::string after = info.Out.substr(info.Out.find('\n', bytes) + 1);
    EXPECT_EQ(c.Line, after);
    if (c.Warning[0]) EXPECT_NE(std::string::npos, info.Err.find(c.Warning)) << info.Err;
    else EXPECT_EQ("", info.Err);
  }
}

TEST_F(CliLoopTest, BadLoopsAreRefused) {
  const std::string input = Put("in.wav", Tone(100));
  const struct {
    std::vector<std::string> Args;
    int Code;
    const char *Text;
  } cases[] = {
      {{"info", input, "--loop", "20:10"}, CLI_EXIT_USAGE, "--loop: expected FIRST:LAST"},
      {{"info", input, "--loop", "all"}, CLI_EXIT_USAGE, "--loop: expected FIRST:LAST"},
      {{"info", input, "--loop", "50:100"}, CLI_EXIT_FILE, "--loop 50:100: the loop does not lie inside the section, "
                                                          "frames 0 to 99"},
      {{"info", input, "--loop", "0:10", "--first", "5"}, CLI_EXIT_FILE, "frames 5 to 99"},
  };
  for (const auto &c : cases) {
    CliRun run = RunQuendrelCli(c.Args);
    EXPECT_EQ(c.Code, run.Code) << c.Args[3];
    EXPECT_NE(std::string::npos, run.Err.find(c.Text)) << run.Err;
  }
}

// Without a new option a file's loop changes no byte of the c and wav
// outputs; with one the C file gets the loop's macros and descriptor.
TEST_F(CliLoopTest, TheCFileHoldsTheLoopOnlyWithANewOption) {
  const std::vector<std::vector<std::string>> todays = {
      {"c"}, {"c", "--name", "kick", "--stdint", "--bits", "16"}, {"wav"}, {"wav", "--bits", "16"}};
  for (const auto &command : todays) {
    std::vector<std::string> outputs;
    // The same name, so that the C file's FileName line is the same.
    for (const std::string &wave : {Tone(40), WithLoop(Tone(40), 4, 11)}) {
      std::vector<std::string> args = {command[0], Put("in.wav", wave), "-o", JoinPath(Folder, "out")};
      args.insert(args.end(), command.begin() + 1, command.end());
      CliRun run = RunQuendrelCli(args, "0");
      ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
      EXPECT_EQ("", run.Err);
      outputs.push_back(ReadBytes(JoinPath(Folder, "out")));
    }
    EXPECT_EQ(outputs[0], outputs[1]) << command.size();
  }
  const std::string plain = Put("plain.wav", Tone(40));
  const std::string looped = Put("looped.wav", WithLoop(Tone(40), 4, 11));

  const std::string c = JoinPath(Folder, "kick.c");
  CliRun run = RunQuendrelCli({"c", looped, "-o", c, "--name", "kick", "--target", "avr"}, "0");
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  const std::string text = ReadBytes(c);
  EXPECT_NE(std::string::npos, text.find("#define KICK_CHANNELS 1\r\n#define KICK_LOOP_START 4\r\n"
                                         "#define KICK_LOOP_END 12\r\n\r\n"))
      << text;
  EXPECT_NE(std::string::npos, text.find("\t4,                         /* loop_start */\r\n"
                                         "\t12,                        /* loop_end */\r\n"));
  run = RunQuendrelCli({"c", plain, "-o", c, "--name", "kick", "--target", "avr"}, "0");
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  EXPECT_EQ(std::string::npos, ReadBytes(c).find("LOOP")) << ReadBytes(c);

  // A file's loop kept where the C file has no descriptor says so.
  run = RunQuendrelCli({"c", looped, "-o", c, "--rate", "16000"}, "0");
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  EXPECT_NE(std::string::npos, run.Err.find("Warning: the loop is not written")) << run.Err;
}

// wav with a new option writes the loop back as a smpl chunk after the data
// (its end inclusive), which the reader finds again, for PCM and the codecs.
TEST_F(CliLoopTest, WavWritesTheLoopBackAsASmplChunk) {
  const std::string input = Put("in.wav", WithLoop(Tone(4000, 22050), 1000, 2999));
  const struct {
    std::vector<std::string> Options;
    const char *Line;
  } cases[] = {
      {{"--loop", "100:199"}, "Loop: 100 to 199\n"},
      {{"--rate", "11025"}, "Loop: 500 to 1499\n"},
      {{"--rate", "11025", "--codec", "ima-adpcm"}, "Loop: 500 to 1499\n"},
      {{"--codec", "ulaw"}, "Loop: 1000 to 2999\n"},
      {{"--loop", "none", "--codec", "ulaw"}, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Options[1]);
    const std::string output = JoinPath(Folder, "out.wav");
    std::vector<std::string> args = {"wav", input, "-o", output};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    CliRun run = RunQuendrelCli(args);
    ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
    const std::string file = ReadBytes(output);
    const unsigned long riffSize = (unsigned char)file[4] | (unsigned char)file[5] << 8 |
                                   (unsigned long)(unsigned char)file[6] << 16 |
                                   (unsigned long)(unsigned char)file[7] << 24;
    EXPECT_EQ(file.size() - 8, riffSize);
    EXPECT_EQ(c.Line[0] ? file.size() - 68 : std::string::npos, file.find("smpl"));
    CliRun info = RunQuendrelCli({"info", output});
    ASSERT_EQ(CLI_EXIT_OK, info.Code) << info.Err;
    const size_t samples = info.Out.find("No. Samples");
    EXPECT_EQ(c.Line, info.Out.substr(info.Out.find('\n', samples) + 1));
  }
}

// A bank's lines take --loop; a line with no new option keeps its sound as
// it was, loop or none in its file.
TEST_F(CliLoopTest, BankLinesTakeTheLoop) {
  Put("a.wav", Tone(100));
  Put("b.wav", WithLoop(Tone(100), 5, 9));
  const std::string manifest = Put("sounds.txt", "kick a.wav --loop 10:19\nsnare b.wav\nhat b.wav --codec ulaw\n");
  const std::string bank = JoinPath(Folder, "sounds.c"), header = JoinPath(Folder, "sounds.h");
  CliRun run = RunQuendrelCli({"bank", manifest, "-o", bank, "--header", header, "--no-date"});
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  for (const std::string &text : {ReadBytes(bank), ReadBytes(header)}) {
    EXPECT_NE(std::string::npos, text.find("#define KICK_LOOP_START 10\r\n#define KICK_LOOP_END 20\r\n"));
    EXPECT_EQ(std::string::npos, text.find("SNARE_LOOP"));
    EXPECT_NE(std::string::npos, text.find("#define HAT_LOOP_START 5\r\n#define HAT_LOOP_END 10\r\n"));
  }
  EXPECT_NE(std::string::npos, ReadBytes(bank).find("\t10,                        /* loop_start */\r\n"
                                                    "\t20,                        /* loop_end */\r\n"));
}

#ifndef _WIN32
// The macros compile, and equal the descriptor's fields, with every codec.
TEST_F(CliLoopTest, TheMacrosCompileAndMatchTheDescriptor) {
  if (system("command -v gcc >/dev/null 2>&1") != 0) GTEST_SKIP() << "gcc is not installed";
  const std::string input = Put("in.wav", Tone(3000, 22050));
  for (const char *codec : {"pcm", "ulaw", "ima-adpcm"}) {
    SCOPED_TRACE(codec);
    const std::string c = JoinPath(Folder, "door.c"), h = JoinPath(Folder, "door.h"),
                      decoder = JoinPath(Folder, "quendrel_decoder.h"), main = JoinPath(Folder, "main.c");
    CliRun run = RunQuendrelCli({"c", input, "-o", c, "--header", h, "--decoder", decoder, "--name", "door",
                                 "--codec", codec, "--rate", "11025", "--loop", "1000:2999"});
    ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
    WriteBytes(main,
               "#include \"door.h\"\n#include \"quendrel_decoder.h\"\n"
               "int main(void) {\n"
               "  return !(DOOR_LOOP_START == 500 && DOOR_LOOP_END == 1500 && door_sound.loop_start == DOOR_LOOP_START"
               " && door_sound.loop_end == DOOR_LOOP_END && DOOR_LOOP_END <= DOOR_FRAMES);\n}\n");
    const std::string program = JoinPath(Folder, "door");
    const std::string build = "gcc -std=c99 -Wall -Wextra -pedantic -Werror -o " + program + " " + main + " " + c;
    ASSERT_EQ(0, system(build.c_str()));
    EXPECT_EQ(0, system(program.c_str()));
    remove(program.c_str());
  }
}
#endif

}  // namespace
