// quendrel-cli on real files: refused files, the info lines, the panel's
// defaults, the checks against the file, the C writer's worked examples,
// SOURCE_DATE_EPOCH and writes that must not replace the target.
#include "cli_commands.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <string>
#include <vector>

#include "cli_scratch_test.h"
#include "cli_test_files.h"
#include "mix_settings.h"
#include "wav_test_files.h"

namespace {

// What the system says for a failure: Linux's words, or the text of the
// Windows code, as the program cuts it.
std::string SystemReason(const char *onLinux, unsigned long windowsCode) {
#ifdef _WIN32
  (void)onLinux;
  char text[256] = "";
  // Inserts are ignored because no arguments are passed for them. If the system has no text for
  // the code, the buffer stays empty and so does the reason.
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, windowsCode, 0, text,
                 sizeof text, NULL);
  // System messages end with a full stop and a line break; these are cut so that the expected
  // lines can add their own "\n".
  std::string reason = text;
  while (!reason.empty() && strchr("\r\n. ", reason.back())) reason.pop_back();
  return reason;
#else
  (void)windowsCode;
  return onLinux;
#endif
}

// What the system says when a folder is named as the file to write or read.
std::string FolderReason() { return SystemReason("Is a directory", 5); }  // ERROR_ACCESS_DENIED

// The dates below are 2011-03-07 14:05:02 UTC, a Monday, and the epoch itself.
const char kWorkedExampleEpoch[] = "1299506702";

// Builds the comment block expected at the top of a written C file, tabs and CR LF included, for
// comparison byte by byte. The channels, frames and bits are those of the mix, not of the input: a
// section of 2 frames from a file of 5 is stated as 2.
std::string CHeader(const char *date, const char *name, bool interleaved, bool isSigned, int channels,
                    int frames, int bits) {
  return std::string("/**********************************************************************\r\n") +
         "* Written by Quendrel\r\n" + "* Date:\t\t\t\t" + date + "\r\n" + "* FileName:\t\t\t" + name +
         "\r\n" + "* Interleaved:\t\t" + (interleaved ? "Yes" : "No") + "\r\n" + "* Signed:\t\t\t" +
         (isSigned ? "Yes" : "No") + "\r\n" + "* No. of channels:\t" + std::to_string(channels) + "\r\n" +
         "* No. of samples:\t" + std::to_string(frames) + "\r\n" + "* Bits/Sample:\t\t" +
         std::to_string(bits) + "\r\n" +
         "**********************************************************************/\r\n" + "\r\n";
}

class CliCommandsTest : public CliScratchTest {};

// Bytes is a std::string because the files hold zero bytes; Status is what follows the path in the
// message.
struct RefusedCase {
  const char *Name;
  std::string Bytes;
  const char *Status;
};

// Each file is broken in one way, so the status shows which check of the reader refused it. Both c
// and info must refuse it, with no output file and nothing on standard output.
TEST_F(CliCommandsTest, RefusedFilesGiveTheReadersStatusText) {
  std::string tone = Samples16({1, 2, 3, 4});
  std::string tag3 = PcmWave(1, 8000, 16, tone);
  // Offset 20 is the low byte of the format tag: 12 bytes of RIFF header, then 8 of the "fmt "
  // chunk's header. Tag 3 is IEEE float.
  tag3[20] = 3;
  // The length 20 is given because the literal holds zero bytes, at which a plain conversion would
  // stop. The RIFF size 0x14 is 4 for "WAVE", 8 for the chunk header and 8 for the four samples.
  std::string noFormat = std::string("RIFF\x14\0\0\0WAVEdata\x08\0\0\0", 20) + tone;
  // The first 36 bytes are the RIFF header (12) and the whole "fmt " chunk (8 + 16), so the file
  // ends where the data chunk would begin.
  std::string noData = PcmWave(1, 8000, 16, "").substr(0, 36);
  // The RIFF size is kept true for the shorter file, 36 - 8 = 28, so that the missing data chunk
  // is all that is wrong.
  noData[4] = 28;
  const RefusedCase cases[] = {
      {"rifx.wav", "RIFX" + PcmWave(1, 8000, 8, "a").substr(4), "Error: Big-endian RIFX files are not supported"},
      {"rf64.wav", "RF64" + std::string(4, '\xFF') + PcmWave(1, 8000, 8, "a").substr(8),
       "Error: RF64 files are not supported"},
      {"text.wav", "Hello, this is not a sound.", "Error: Not a RIFF file"},
      {"avi.wav", PcmWave(1, 8000, 8, "a").replace(8, 4, "AVI "), "Error: File not WAVE format"},
      {"nofmt.wav", noFormat, "Error: File format information not found"},
      {"float.wav", tag3, "Error: File format not supported: Unknown (3)"},
      {"extfloat.wav", ExtensibleWave(1, 8000, 16, 16, false, tone),
       "Error: File format not supported: WAVEFORMATEXTENSIBLE"},
      {"nodata.wav", noData, "Error: File data information not found"},
      {"nine.wav", PcmWave(9, 8000, 8, "123456789"), "Error: More channels than supported"},
      {"empty.wav", "", "Error: The file is empty"},
      {"nochannels.wav", PcmWave(0, 8000, 16, ""), "Error: The file has no channels"},
      {"fourbits.wav", PcmWave(1, 8000, 4, "ab"), "Error: Samples of 4 bits are not supported"},
  };
  for (const RefusedCase &c : cases) {
    std::string path = Put(c.Name, c.Bytes);
    // All cases name the same output; as each must leave it missing, a file written by one would
    // show at once.
    std::string out = JoinPath(Folder, "out.c");
    CliRun run = RunQuendrelCli({"c", path, "-o", out});
    EXPECT_EQ(CLI_EXIT_FILE, run.Code) << c.Name;
    EXPECT_EQ("quendrel-cli: " + path + ": " + c.Status + "\n", run.Err);
    EXPECT_EQ("<missing>", ReadBytes(out)) << c.Name;
    // info is given no output, so the status must come from reading the file and not from the
    // export.
    CliRun info = RunQuendrelCli({"info", path});
    EXPECT_EQ(CLI_EXIT_FILE, info.Code) << c.Name;
    EXPECT_EQ("", info.Out) << c.Name;
  }
}

// A file that cannot be opened: the window's text, then the system's reason.
TEST_F(CliCommandsTest, AnInputThatCannotBeOpenedGivesTheSystemsReason) {
  const std::string missing = JoinPath(Folder, "missing.wav");
  const struct {
    std::string Path, Reason;
  } cases[] = {
      {missing, SystemReason("No such file or directory", 2)},  // ERROR_FILE_NOT_FOUND
      {Folder, FolderReason()},
  };
  for (const auto &c : cases) {
    for (const char *command : {"info", "c"}) {
      std::vector<std::string> args = {command, c.Path};
      // Only c takes an output; info is run with the path alone.
      if (command[0] == 'c') args.insert(args.end(), {"-o", JoinPath(Folder, "out.c")});
      CliRun run = RunQuendrelCli(args);
      EXPECT_EQ(CLI_EXIT_FILE, run.Code);
      EXPECT_EQ("quendrel-cli: " + c.Path + ": Could not open the file: " + c.Reason + "\n", run.Err);
    }
  }
  // No out.c and no leftover of a save may appear, since the input fails before anything is
  // written.
  EXPECT_EQ(std::vector<std::string>{}, ListFolder(Folder));
}

// On Linux a colon or a backslash is part of a file's name, as the shell
// passes it: such files are read and written under their own names.
TEST_F(CliCommandsTest, NamesWithColonsAndBackslashesAreNamesOnLinux) {
#ifdef _WIN32
  GTEST_SKIP() << "on Windows both are separators";
#else
  // In the C++ literal the backslash is doubled; the file's name holds one.
  const std::string input = Put("in\\put.wav", PcmWave(1, 8000, 8, Samples8({1, 2, 3})));
  const std::string output = JoinPath(Folder, "take:2\\b.c");
  CliRun run = RunQuendrelCli({"c", input, "-o", output}, kWorkedExampleEpoch);
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  // The FileName line must give the whole name. Taking the backslash for a separator would leave
  // "b.c", and taking the colon for one "2\b.c".
  EXPECT_EQ(0u, ReadBytes(output).find(CHeader("Mon Mar 07 02:05:02 PM", "take:2\\b.c", true, false, 1, 3, 8)));
  EXPECT_EQ((std::vector<std::string>{"in\\put.wav", "take:2\\b.c"}), ListFolder(Folder));
#endif
}

// Widths the mixer reads as silence, and that are not in a container of 16
// or 24 bits (12 bits in 1.5 bytes, 20 in 2), are refused rather than
// converted into a constant; info still describes them.
TEST_F(CliCommandsTest, WidthsWithoutDecodingAreRefusedNamingTheWidth) {
  const struct {
    int Bits;
    std::string Data;
  } cases[] = {{12, std::string(8, '\x33')}, {20, std::string(12, '\x33')}};
  // The width is found in the file, not in the arguments, so the exit code is the one for files.
  // Both commands that convert are tried, as each could otherwise write its own kind of silence.
  for (const auto &c : cases) {
    const std::string input = Put("odd.wav", PcmWave(2, 8000, c.Bits, c.Data));
    for (const char *command : {"c", "wav"}) {
      const std::string output = JoinPath(Folder, "out");
      CliRun run = RunQuendrelCli({command, input, "-o", output});
      EXPECT_EQ(CLI_EXIT_FILE, run.Code) << c.Bits << " " << command;
      EXPECT_EQ("quendrel-cli: " + input + ": " + std::to_string(c.Bits) +
                    "-bit samples cannot be converted (PCM of 8, 16, 24 or 32 bits, or fewer in a 16- or 24-bit "
                    "container, and 32- or 64-bit float can)\n",
                run.Err);
      EXPECT_EQ("<missing>", ReadBytes(output));
    }
    CliRun info = RunQuendrelCli({"info", input});
    EXPECT_EQ(CLI_EXIT_OK, info.Code) << info.Err;
  }
}

TEST_F(CliCommandsTest, InfoPrintsTheInformationWindowsLines) {
  CliRun pcm = RunQuendrelCli({"info", Put("pcm.wav", PcmWave(2, 22050, 16, Samples16({1, 2, 3, 4, 5, 6})))});
  EXPECT_EQ(CLI_EXIT_OK, pcm.Code);
  // Six 16-bit samples are 12 bytes; two channels of 2 bytes make a block of 4, so 3 frames and
  // 22050 * 4 = 88200 bytes a second. The data starts at 12 + 8 + 16 + 8 = 44.
  EXPECT_EQ(
      "Data size 12\nFormat 1 (WAVE_FORMAT_PCM)\nNum channels 2\nSamples per sec 22050\n"
      "Ave bytes per sec 88200\nBlock align 4\nBits per sample 16\nData offset 44\nNo. Samples 3\n",
      pcm.Out);
  EXPECT_EQ("", pcm.Err);

  std::string frames24(9, '\0');
  CliRun extensible = RunQuendrelCli({"info", Put("ext.wav", ExtensibleWave(1, 48000, 24, 20, true, frames24))});
  EXPECT_EQ(CLI_EXIT_OK, extensible.Code);
  // The container decides the sizes: 20 valid bits in 24 give blocks of 3 bytes, 48000 * 3 =
  // 144000 bytes a second and 9 / 3 = 3 frames. The longer "fmt " body of 40 bytes moves the data
  // to 68.
  EXPECT_EQ(
      "Data size 9\nExtended PCM format\nNum channels 1\nSamples per sec 48000\n"
      "Ave bytes per sec 144000\nBlock align 3\nBits per sample 20, container size 24\n"
      "Data offset 68\nNo. Samples 3\n",
      extensible.Out);

  // Widths of no whole bytes: 9 frames, counted by the block alignment.
  const struct {
    unsigned Channels, Bits, BlockAlign;
  } odd[] = {{1, 12, 2}, {2, 20, 6}, {1, 36, 5}, {1, 45, 6}};
  // Counting by bits would go wrong here: 9 frames of 12 bits in blocks of 2 bytes are 18 bytes,
  // which would make 144 / 12 = 12 frames.
  for (const auto &c : odd) {
    const Bytes file = RiffFile(Concat({Chunk("fmt ", FormatBody(1, c.Channels, 8000, c.Bits, c.BlockAlign)),
                                        Chunk("data", Bytes(9 * c.BlockAlign, 0x11))}));
    CliRun info = RunQuendrelCli({"info", Put("odd.wav", std::string(file.begin(), file.end()))});
    EXPECT_EQ(CLI_EXIT_OK, info.Code) << c.Bits;
    // The line breaks on both sides keep a count such as 90 from matching.
    EXPECT_NE(std::string::npos, info.Out.find("\nNo. Samples 9\n")) << info.Out;
  }
}

// The defaults are those every command starts from when an option is left out, so the expected
// outputs of the tests below rest on them.
TEST(CliDefaultsTest, PanelDefaultsAfterOpening) {
  struct DefaultsCase {
    int Channels, Bits;
  };
  const DefaultsCase cases[] = {{1, 8}, {2, 16}, {3, 24}, {8, 16}};
  for (const DefaultsCase &c : cases) {
    // Only the channels and the bits are set; the rest is zero, so the defaults may not depend on
    // sample data.
    SoundData original = {};
    original.nChannels = (WORD)c.Channels;
    original.wBitsPerSample = (WORD)c.Bits;
    MixSettings settings;
    PanelDefaults(&original, &settings);
    EXPECT_EQ(1, settings.Channels);
    EXPECT_EQ(8, settings.Bits);  // "8 bit" is checked at start and stays checked
    for (int i = 0; i < MIX_STRIP_COUNT; ++i) {
      EXPECT_EQ(100, settings.Strips[i].FaderPos);
      // Strips beyond the file's channels fall back to input 0: with 3 channels, strip 2 reads
      // channel 2 and a strip 3 reads channel 0.
      EXPECT_EQ(i < c.Channels ? i : 0, settings.Strips[i].InChannel) << c.Channels << " strip " << i;
      // Every strip feeds mix channel 0, also for a stereo mix, whose second channel stays silent
      // until a route is given.
      EXPECT_EQ(0, settings.Strips[i].OutChannel);
    }
  }
}

// Message is the text after the path. It also labels the case when a check fails.
struct FileUsageCase {
  bool Stereo16;  // the stereo 16-bit file of 3 frames, else the mono 8-bit one
  std::vector<std::string> Args;
  const char *Message;
};

// What the file decides is exit 1, as for a file that cannot be read; 2 is
// kept for what the arguments alone get wrong.
TEST_F(CliCommandsTest, SettingsTheFileDoesNotAllowExitWithOne) {
  std::string mono8 = Put("mono8.wav", PcmWave(1, 8000, 8, Samples8({1, 2, 3})));
  std::string stereo16 = Put("stereo16.wav", PcmWave(2, 8000, 16, Samples16({1, 2, 3, 4, 5, 6})));
  std::string none = Put("none.wav", PcmWave(1, 8000, 8, ""));
  // A route reads STRIP=INPUT:MIX, so "0=1:2" sends input channel 1 through strip 0 to mix channel
  // 2. Frames count from 0 and --last is inclusive, which makes 2 the highest value for these
  // files of 3 frames; 3 is the first one refused.
  const FileUsageCase cases[] = {
      {false, {"--stereo"}, "--stereo needs a file of two or more channels; this one has 1"},
      {false, {"--bits", "16"}, "--bits 16 needs a file of more than 8 bits per sample; this one has 8"},
      {false, {"--fader", "1=50"}, "--fader 1: strip 1 is not in use for a file of 1 channel"},
      {true, {"--route", "2=0:0"}, "--route 2: strip 2 is not in use for a file of 2 channels"},
      {true, {"--route", "0=2:0"}, "--route 0: input channel 2 is not in the file (channels 0 to 1)"},
      {true, {"--route", "0=1:1"}, "--route 0: mix channel 1 is not in a mono mix (channel 0)"},
      {true, {"--stereo", "--route", "0=1:2"}, "--route 0: mix channel 2 is not in a stereo mix (channels 0 and 1)"},
      {true, {"--last", "3"}, "--last 3 lies beyond the last frame, 2"},
      {true, {"--first", "3"}, "--first 3 lies beyond the last frame, 2"},
      {true, {"--first", "2", "--last", "9"}, "--last 9 lies beyond the last frame, 2"},
  };
  for (const FileUsageCase &c : cases) {
    // The input is picked by the case, as some messages can come only from a mono or only from a
    // stereo file.
    const std::string &input = c.Stereo16 ? stereo16 : mono8;
    std::vector<std::string> args = {"c", input, "-o", JoinPath(Folder, "out.c")};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    CliRun run = RunQuendrelCli(args);
    EXPECT_EQ(CLI_EXIT_FILE, run.Code) << c.Message;
    EXPECT_EQ("quendrel-cli: " + input + ": " + c.Message + "\n", run.Err);
  }
  // With no frames even --first 0 names a frame that is not there, so the message differs from the
  // one for a value past the end.
  CliRun empty = RunQuendrelCli({"c", none, "-o", JoinPath(Folder, "out.c"), "--first", "0"});
  EXPECT_EQ(CLI_EXIT_FILE, empty.Code);
  EXPECT_EQ("quendrel-cli: " + none + ": --first and --last need a sound with frames; this one has none\n",
            empty.Err);
  // One check covers all the runs above, since they share this output and nothing removes it in
  // between.
  EXPECT_EQ("<missing>", ReadBytes(JoinPath(Folder, "out.c")));
}

// Input is the name without its extension and gives both the input and the output file. The last
// members are what the comment block must state about the mix.
struct ExampleCase {
  const char *Input;  // "beep" (mono 8 bits, 11 frames) or "pairs" (stereo 16 bits, 5 frames)
  std::vector<std::string> Args;
  std::string Expected;  // the whole file after the header
  bool Interleaved, Signed;
  int Channels, Frames, Bits;
};

// Small inputs whose output can be worked out by hand. The whole file is compared, so layout,
// padding, index comments and line ends count as much as the values.
TEST_F(CliCommandsTest, WorkedExamplesOfTheCWriter) {
  Put("beep.wav", PcmWave(1, 8000, 8, Samples8({128, 130, 135, 140, 138, 131, 120, 110, 105, 100, 99})));
  // Unsigned 16-bit output adds 32768: -1 becomes 32767, 100 becomes 32868, and the extremes 32767
  // and -32768 become 65535 and 0.
  Put("pairs.wav", PcmWave(2, 8000, 16, Samples16({0, -1, 100, -100, 32767, -32768, 5, 6, 7, 8})));
  // Both extremes and silence, for the fader: 255 lies 127 above silence, half of that is 63.5,
  // and the result is written as 191.
  Put("levels.wav", PcmWave(1, 8000, 8, Samples8({0, 128, 255})));
  // For the default mix into one channel: the second frame is 2560 / 256 + 1280 / 256 = 15 above
  // silence, so 128 + 15 = 143; the third is 128 - 10 = 118.
  Put("sum.wav", PcmWave(2, 8000, 16, Samples16({0, 0, 2560, 1280, -2560, 0})));
  // Without the route both strips would be added into mix channel 0. Strip 0 keeps its default,
  // input 0 to mix channel 0.
  const std::vector<std::string> asStereo16 = {"--stereo", "--bits", "16", "--route", "1=1:1"};
  std::vector<std::string> stereoSeparate = asStereo16, stereoSection = asStereo16;
  stereoSeparate.push_back("--separate");
  // Both ends belong to the section, so frames 1 and 2 are taken: 2 frames of 2 channels, 4
  // elements.
  stereoSection.insert(stereoSection.end(), {"--first", "1", "--last", "2"});
  // With --separate the element count is that of one array, 5, where the interleaved file of the
  // same frames has 10; --signed moves silence from 128 to 0, so 99 is written as -29.
  const ExampleCase cases[] = {
      {"beep", {},
       "#define NUM_ELEMENTS 11\r\n\r\nBYTE data[NUM_ELEMENTS] = {\r\n"
       "128, 130, 135, 140, 138, 131, 120, 110, // 0-7\r\n105, 100,  99};// 8-10\r\n",
       true, false, 1, 11, 8},
      {"beep", {"--signed"},
       "#define NUM_ELEMENTS 11\r\n\r\nBYTE data[NUM_ELEMENTS] = {\r\n"
       "  0,   2,   7,  12,  10,   3,  -8, -18, // 0-7\r\n-23, -28, -29};// 8-10\r\n",
       true, true, 1, 11, 8},
      {"pairs", asStereo16,
       "#define NUM_ELEMENTS 10\r\n\r\nBYTE data[NUM_ELEMENTS] = {\r\n"
       "32768, 32767, 32868, 32668, 65535,   0, 32773, 32774, // 0-7\r\n32775, 32776};// 8-9\r\n",
       true, false, 2, 5, 16},
      {"pairs", stereoSeparate,
       "#define NUM_ELEMENTS 5\r\n\r\nBYTE data0[NUM_ELEMENTS] = {\r\n"
       "32768, 32868, 65535, 32773, 32775};// 0-4\r\n\r\nBYTE data1[NUM_ELEMENTS] = {\r\n"
       "32767, 32668,   0, 32774, 32776};// 0-4\r\n\r\n",
       false, false, 2, 5, 16},
      {"pairs", stereoSection,
       "#define NUM_ELEMENTS 4\r\n\r\nBYTE data[NUM_ELEMENTS] = {\r\n32868, 32668, 65535,   0};// 0-3\r\n",
       true, false, 2, 2, 16},
      // A fader at 50 halves the distance from silence: 0 becomes 64.
      {"levels", {"--fader", "0=50"},
       "#define NUM_ELEMENTS 3\r\n\r\nBYTE data[NUM_ELEMENTS] = {\r\n 64, 128, 191};// 0-2\r\n", true,
       false, 1, 3, 8},
      // The defaults: both channels into one, 8 bits.
      {"sum", {},
       "#define NUM_ELEMENTS 3\r\n\r\nBYTE data[NUM_ELEMENTS] = {\r\n128, 143, 118};// 0-2\r\n", true,
       false, 1, 3, 8},
  };
  for (const ExampleCase &c : cases) {
    // Cases with the same input share an output name, so a later one also has to replace the file
    // of an earlier one completely.
    std::string output = JoinPath(Folder, std::string(c.Input) + ".c");
    std::vector<std::string> args = {"c", JoinPath(Folder, std::string(c.Input) + ".wav"), "-o", output};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    // The fixed epoch makes the date line known; without it the files could not be compared whole.
    CliRun run = RunQuendrelCli(args, kWorkedExampleEpoch);
    ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
    EXPECT_EQ("", run.Err);
    std::string name = std::string(c.Input) + ".c";
    EXPECT_EQ(CHeader("Mon Mar 07 02:05:02 PM", name.c_str(), c.Interleaved, c.Signed, c.Channels, c.Frames,
                      c.Bits) +
                  c.Expected,
              ReadBytes(output))
        << c.Input << " " << c.Args.size();
  }
  // Nothing is left beside the outputs.
  EXPECT_EQ((std::vector<std::string>{"beep.c", "beep.wav", "levels.c", "levels.wav", "pairs.c", "pairs.wav",
                                      "sum.c", "sum.wav"}),
            ListFolder(Folder));
}

std::string DateLine(const std::string &file) {
  size_t start = file.find("* Date:\t\t\t\t");
  if (start == std::string::npos) return "<none>";
  // 11 is the length of what was searched for: "* Date:" and four tabs.
  start += 11;
  return file.substr(start, file.find("\r\n", start) - start);
}

// Sets the local time zone; null unsets it.
void SetTimeZone(const char *zone) {
#ifdef _WIN32
  // On Windows an empty value removes the variable, which is what null asks for.
  std::string setting = std::string("TZ=") + (zone ? zone : "");
  _putenv(setting.c_str());
  _tzset();
#else
  if (zone) setenv("TZ", zone, 1);
  else unsetenv("TZ");
  // The C library is made to read TZ again, as a changed variable alone need not reach its local
  // time functions.
  tzset();
#endif
}

TEST_F(CliCommandsTest, SourceDateEpochFixesTheDateLineInUtc) {
  std::string input = Put("beep.wav", PcmWave(1, 8000, 8, Samples8({1})));
  std::string output = JoinPath(Folder, "beep.c");
  struct DateCase {
    const char *Epoch, *Date;
  };
  // The 12-hour clock is tried where it is easy to get wrong: half past midnight is 12:30 AM and
  // half past noon 12:30 PM.
  const DateCase dates[] = {
      {"0", "Thu Jan 01 12:00:00 AM"},
      {"1299457800", "Mon Mar 07 12:30:00 AM"},
      {"1299501000", "Mon Mar 07 12:30:00 PM"},
      {"1299506702", "Mon Mar 07 02:05:02 PM"},
  };
  // The POSIX form JST-9 means nine hours ahead of UTC, so local time would turn 02:05:02 PM into
  // 11:05:02 PM and fail the check.
  SetTimeZone("JST-9");  // UTC is written whatever the local zone
  for (const DateCase &d : dates) {
    CliRun run = RunQuendrelCli({"c", input, "-o", output}, d.Epoch);
    ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
    EXPECT_EQ(d.Date, DateLine(ReadBytes(output))) << d.Epoch;
  }
  SetTimeZone(nullptr);
  // Known contents, so that a refused epoch can be seen to leave an existing output alone.
  WriteBytes(output, "old");
  // No digits at all, a sign, a trailing space, an exponent, and a number too large for 64 bits:
  // just plain digits within range are accepted.
  const char *invalid[] = {"abc", "-5", "12 ", "1e9", "99999999999999999999"};
  for (const char *epoch : invalid) {
    CliRun run = RunQuendrelCli({"c", input, "-o", output}, epoch);
    EXPECT_EQ(CLI_EXIT_USAGE, run.Code) << epoch;
    EXPECT_EQ(0u, run.Err.find("quendrel-cli: SOURCE_DATE_EPOCH ")) << run.Err;
    EXPECT_EQ("old", ReadBytes(output)) << epoch;
  }
  // Empty counts as not set: the local time, of which only the form is known.
  ASSERT_EQ(CLI_EXIT_OK, RunQuendrelCli({"c", input, "-o", output}, "").Code);
  // 22 characters is the length of a date such as "Mon Mar 07 02:05:02 PM".
  EXPECT_EQ(22u, DateLine(ReadBytes(output)).size());
}

TEST_F(CliCommandsTest, WavSavesTheWholeMix) {
  std::string mono = Put("mono.wav", PcmWave(1, 11025, 8, Samples8({10, 20, 30})));
  std::string stereo = Put("stereo.wav", PcmWave(2, 8000, 16, Samples16({100, 20, -300, 40})));
  std::string output = JoinPath(Folder, "mix.wav");
  CliRun run = RunQuendrelCli({"wav", mono, "-o", output});
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  // At the defaults, one channel and 8 bits, a mono 8-bit file comes out byte for byte as it went
  // in, with its own sample rate.
  EXPECT_EQ(PcmWave(1, 11025, 8, Samples8({10, 20, 30})), ReadBytes(output));  // 48 bytes with the pad

  // Stereo with the panel's routing: every strip feeds mix channel 0.
  run = RunQuendrelCli({"wav", stereo, "-o", output, "--stereo", "--bits", "16"});
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  // Frame by frame 100 + 20 = 120 and -300 + 40 = -260 in the first channel, and silence in the
  // second, which no strip feeds.
  EXPECT_EQ(PcmWave(2, 8000, 16, Samples16({120, 0, -260, 0})), ReadBytes(output));
  EXPECT_EQ((std::vector<std::string>{"mix.wav", "mono.wav", "stereo.wav"}), ListFolder(Folder));
}

TEST_F(CliCommandsTest, AFailedWriteLeavesTheTargetAsItWas) {
  // 400 samples make far more than 200 bytes of C text, so the limit set below is reached during
  // the write.
  std::string input = Put("beep.wav", PcmWave(1, 8000, 8, Samples8(std::vector<int>(400, 128))));
#ifndef _WIN32
  // The writer's own writes fail once the file would pass 200 bytes.
  std::string output = Put("old.c", "previous contents");
  struct rlimit saved;
  ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
  // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error that the
  // program can report, "File too large".
  void (*savedHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit is lowered; the hard limit stays, so the old value can be set again
  // without privileges.
  small.rlim_cur = 200;
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
  CliRun run = RunQuendrelCli({"c", input, "-o", output});
  // The limit holds for the whole process, the test program's own files included, so it is lifted
  // before any check can fail and return.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, savedHandler);
  EXPECT_EQ(CLI_EXIT_FILE, run.Code);
  EXPECT_EQ("quendrel-cli: could not write " + output + ": File too large\n", run.Err);
  EXPECT_EQ("previous contents", ReadBytes(output));
  // The listing shows that no partly written file stays beside the target.
  EXPECT_EQ((std::vector<std::string>{"beep.wav", "old.c"}), ListFolder(Folder));
#else
  // The finished file cannot take the place of one held open without delete
  // sharing.
  std::string output = Put("old.c", "previous contents");
  // Sharing is limited to reading, so as long as this handle is open the file can be neither
  // written nor replaced.
  HANDLE held = CreateFileA(output.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, NULL);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  CliRun run = RunQuendrelCli({"c", input, "-o", output});
  // Released before the checks, so that the file can be read and removed again whatever they find.
  CloseHandle(held);
  EXPECT_EQ(CLI_EXIT_FILE, run.Code);
  EXPECT_EQ(0u, run.Err.find("quendrel-cli: could not write " + output + ": ")) << run.Err;
  // Compares with the length of the same message without a reason; being longer means some reason
  // was given, whose words depend on the system.
  EXPECT_GT(run.Err.size(), ("quendrel-cli: could not write " + output + ": \n").size()) << "no reason given";
  EXPECT_EQ("previous contents", ReadBytes(output));
  EXPECT_EQ((std::vector<std::string>{"beep.wav", "old.c"}), ListFolder(Folder));
#endif

  // A folder is not replaced.
  CliRun folder = RunQuendrelCli({"wav", input, "-o", Folder});
  EXPECT_EQ(CLI_EXIT_FILE, folder.Code);
  EXPECT_EQ("quendrel-cli: could not write " + Folder + ": " + FolderReason() + "\n", folder.Err);
  // Naming the folder as output must not cost the files in it.
  EXPECT_NE("<missing>", ReadBytes(input));
}

// An output that is the input file, however it is named, is refused before
// anything is written: a usage error that names both.
TEST_F(CliCommandsTest, AnOutputThatIsTheInputIsRefused) {
  // The outputs that exist hold known bytes, and both they and the folder's listing are compared
  // after each run: a refusal that came after a first write would show.
  const std::string wave = PcmWave(1, 8000, 8, Samples8({1, 2, 3}));
  std::string input = Put("in.wav", wave);
  std::string cFile = Put("old.c", "old C");
  struct Case {
    std::vector<std::string> Args;
    std::string Text;  // the message's first line, after the program's name
  } cases[] = {
      {{"wav", input, "-o", input}, "the output " + input + " is the input file " + input},
      {{"c", input, "-o", JoinPath(JoinPath(Folder, "."), "in.wav")},
       "the output " + JoinPath(JoinPath(Folder, "."), "in.wav") + " is the input file " + input},
      {{"c", input, "-o", cFile, "--header", input}, "the header " + input + " is the input file " + input},
  };
  // Copied into a vector because the cases that follow depend on the platform and on names made
  // here.
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // The C file and its header to be made, under two spellings of one name.
  const std::string newC = JoinPath(Folder, "y.c"), newHeader = JoinPath(JoinPath(Folder, "."), "y.c");
  all.push_back({{"c", input, "-o", newC, "--header", newHeader},
                 "the header " + newHeader + " is the C file " + newC});
  all.push_back({{"c", input, "-o", newC, "--decoder", newHeader},
                 "the decoder header " + newHeader + " is the C file " + newC});
  // The C file is a different one here; the clash is between the two headers.
  all.push_back({{"c", input, "-o", newC, "--header", JoinPath(Folder, "y.h"), "--decoder",
                  JoinPath(JoinPath(Folder, "."), "y.h")},
                 "the decoder header " + JoinPath(JoinPath(Folder, "."), "y.h") + " is the header " +
                     JoinPath(Folder, "y.h")});
#ifdef _WIN32
  // Windows does not tell upper from lower case in file names, so Y.C and y.c are one file.
  all.push_back({{"c", input, "-o", newC, "--header", JoinPath(Folder, "Y.C")},
                 "the header " + JoinPath(Folder, "Y.C") + " is the C file " + newC});
#endif
#ifndef _WIN32
  // Another name of the same file: a symbolic link, a hard link.
  std::string symbolic = JoinPath(Folder, "link.wav");
  std::string hard = JoinPath(Folder, "hard.c");
  // The link's target is relative, and is looked up from the folder the link is in.
  ASSERT_EQ(0, symlink("in.wav", symbolic.c_str()));
  ASSERT_EQ(0, link(cFile.c_str(), hard.c_str()));
  all.push_back({{"wav", symbolic, "-o", input}, "the output " + input + " is the input file " + symbolic});
  // A hard link has no target to follow: both names are equal, and only the file behind them shows
  // that they are one.
  all.push_back({{"c", input, "-o", cFile, "--header", hard}, "the header " + hard + " is the C file " + cFile});
#endif
  // Taken after all inputs and links are made, so that any difference later comes from a run.
  const std::vector<std::string> names = ListFolder(Folder);
  for (const Case &c : all) {
    CliRun run = RunQuendrelCli(c.Args);
    EXPECT_EQ(CLI_EXIT_USAGE, run.Code) << c.Text;
    EXPECT_EQ("quendrel-cli: " + c.Text + "\nTry 'quendrel-cli --help' for more information.\n", run.Err);
    EXPECT_EQ(wave, ReadBytes(input)) << c.Text;
    EXPECT_EQ("old C", ReadBytes(cFile)) << c.Text;
    EXPECT_EQ(names, ListFolder(Folder)) << c.Text;
  }
}

// Runs quendrel-cli with standard input read from the file at path, as a
// shell's "< path" gives it.
CliRun RunWithInputFrom(const std::string &path, const std::vector<std::string> &args) {
#ifdef _WIN32
  // The standard handle belongs to the whole process, so it is saved here and put back once the
  // command has run.
  HANDLE saved = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  SetStdHandle(STD_INPUT_HANDLE, file);
  CliRun run = RunQuendrelCli(args);
  SetStdHandle(STD_INPUT_HANDLE, saved);
  CloseHandle(file);
#else
  // A copy of the present standard input, to be put back at the end.
  int saved = dup(0);
  FILE *file = fopen(path.c_str(), "rb");
  // Since dup succeeded, descriptor 0 is in use and the opened file has another one. A failure
  // ends the test program, because ASSERT needs a function that returns nothing.
  if (saved < 0 || !file || dup2(fileno(file), 0) < 0) abort();
  // Descriptor 0 is now a copy of its own and stays open when the stream is closed.
  fclose(file);
  CliRun run = RunQuendrelCli(args);
  // Tests that run later must find the original standard input again.
  dup2(saved, 0);
  close(saved);
#endif
  return run;
}

// "quendrel-cli wav - -o in.wav < in.wav" would replace the file it reads.
TEST_F(CliCommandsTest, AnOutputThatIsTheFileOfStandardInputIsRefused) {
  const std::string wave = PcmWave(1, 8000, 8, Samples8({1, 2, 3}));
  const std::string input = Put("in.wav", wave);
  const std::string header = JoinPath(JoinPath(Folder, "."), "in.wav");
  const struct {
    std::vector<std::string> Args;
    std::string Text;
  } cases[] = {
      {{"wav", "-", "-o", input}, "the output " + input + " is the input file, read from standard input"},
      {{"c", "-", "-o", JoinPath(Folder, "in.c"), "--header", header},
       "the header " + header + " is the input file, read from standard input"},
  };
  // In the second case the C file is a harmless new name and only the header clashes; still no
  // in.c may appear, as the listing shows.
  for (const auto &c : cases) {
    CliRun run = RunWithInputFrom(input, c.Args);
    EXPECT_EQ(CLI_EXIT_USAGE, run.Code) << c.Text;
    EXPECT_EQ("quendrel-cli: " + c.Text + "\nTry 'quendrel-cli --help' for more information.\n", run.Err);
    EXPECT_EQ(wave, ReadBytes(input));
    EXPECT_EQ(std::vector<std::string>{"in.wav"}, ListFolder(Folder));
  }
  // Another file is written as before.
  CliRun run = RunWithInputFrom(input, {"wav", "-", "-o", JoinPath(Folder, "out.wav")});
  EXPECT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  // A mono 8-bit file passes through the default mix unchanged, so the input's bytes can serve as
  // the expected ones.
  EXPECT_EQ(wave, ReadBytes(JoinPath(Folder, "out.wav")));
}

// What used to go wrong when the output was renamed into place: a link
// became a file of its own and a private file came back world-readable.
TEST_F(CliCommandsTest, AnOutputThroughALinkOrPrivateKeepsWhatItWas) {
#ifdef _WIN32
  GTEST_SKIP() << "Linux links and modes; the Windows build's link is SaveFaultTest.FollowsALink";
#else
  const std::string wave = PcmWave(1, 8000, 8, Samples8({1, 2, 3}));
  std::string input = Put("in.wav", wave);
  std::string real = Put("real.wav", "old");
  // Readable and writable by the owner alone; a newly created file would usually get wider rights.
  ASSERT_EQ(0, chmod(real.c_str(), 0600));
  std::string link = JoinPath(Folder, "link.wav");
  ASSERT_EQ(0, symlink("real.wav", link.c_str()));
  CliRun run = RunQuendrelCli({"wav", input, "-o", link});
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  // The bytes must arrive in the file behind the link.
  EXPECT_EQ(wave, ReadBytes(real));
  struct stat info;
  // lstat looks at the link itself. stat would follow it and could not tell a kept link from a
  // replaced one.
  ASSERT_EQ(0, lstat(link.c_str(), &info));
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_EQ(0, stat(real.c_str(), &info));
  // The mask drops the file type and keeps the permission, set-id and sticky bits, so an added
  // right of any kind fails the check.
  EXPECT_EQ(0600u, info.st_mode & 07777);
  EXPECT_EQ((std::vector<std::string>{"in.wav", "link.wav", "real.wav"}), ListFolder(Folder));
#endif
}

// Two sounds in one firmware program: each exported with a name, a header
// and exact-width types, compiled as strict C and linked together; the
// program prints each array's first and last element.
TEST_F(CliCommandsTest, TwoNamedExportsLinkIntoOneProgram) {
#ifdef _WIN32
  GTEST_SKIP() << "compiled and run by the Linux build, where a C compiler is at hand";
#else
  // Only the exit status matters, so the compiler's output is thrown away.
  if (system("gcc --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no gcc";
  std::vector<int> bytes, words;
  for (int i = 0; i < 300; ++i) {
    bytes.push_back((i * 37 + 11) % 256);
    // The ends are forced to the 16-bit extremes, since the first and the last element are what
    // the program prints.
    words.push_back(i == 0 ? -32768 : i == 299 ? 32767 : (i * 997) % 65536 - 32768);
  }
  std::string click = Put("click.wav", PcmWave(1, 8000, 8, Samples8(bytes)));
  std::string voice = Put("voice.wav", PcmWave(1, 8000, 16, Samples16(words)));
  // Each name gives its array and its count macro a prefix of their own, CLICK_ and VOICE_. With
  // the default names, data and NUM_ELEMENTS, the two files would clash in one program.
  CliRun run = RunQuendrelCli({"c", click, "-o", JoinPath(Folder, "click.c"), "--stdint", "--name", "click",
                               "--header", JoinPath(Folder, "click.h")});
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  run = RunQuendrelCli({"c", voice, "-o", JoinPath(Folder, "voice.c"), "--bits", "16", "--signed", "--stdint",
                        "--const", "--name", "voice", "--header", JoinPath(Folder, "voice.h")});
  ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err;
  // The elements are cast to int, so "%d" fits whatever exact-width type the arrays have.
  WriteBytes(JoinPath(Folder, "main.c"),
             "#include <stdio.h>\n#include \"click.h\"\n#include \"voice.h\"\n"
             "int main(void) {\n"
             "  printf(\"%d %d %d %d %d %d\\n\", CLICK_NUM_ELEMENTS, (int)click[0],\n"
             "         (int)click[CLICK_NUM_ELEMENTS - 1], VOICE_NUM_ELEMENTS, (int)voice[0],\n"
             "         (int)voice[VOICE_NUM_ELEMENTS - 1]);\n"
             "  return 0;\n}\n");
  const std::string program = JoinPath(Folder, "sounds");
  // With -Werror a warning in either export or its header fails the build, not just an error.
  const std::string build = "cd '" + Folder + "' && gcc -std=c99 -Wall -Wextra -pedantic -Werror -o sounds " +
                            "main.c click.c voice.c";
  ASSERT_EQ(0, system(build.c_str())) << build;
  FILE *output = popen(("'" + program + "'").c_str(), "r");
  ASSERT_NE(nullptr, output);
  char line[128] = "";
  ASSERT_NE(nullptr, fgets(line, sizeof line, output));
  pclose(output);
  // By the formula above the 8-bit sound starts with 11 and ends with (299 * 37 + 11) % 256 = 66.
  EXPECT_EQ("300 " + std::to_string(bytes[0]) + " " + std::to_string(bytes[299]) + " 300 -32768 32767\n",
            std::string(line));
#endif
}

// The C file could be written in both runs. It must keep its old contents all the same, so that a
// C file and a header of different exports are not left side by side.
TEST_F(CliCommandsTest, AHeaderThatCannotBeWrittenLeavesBothFilesAsTheyWere) {
  std::string input = Put("beep.wav", PcmWave(1, 8000, 8, Samples8({1, 2, 3})));
  std::string cFile = Put("beep.c", "old C");
  // A folder of this name is made below, which is one way for the header to fail; a parent folder
  // that does not exist is the other.
  std::string folder = JoinPath(Folder, "beep.h");
  std::string missing = JoinPath(JoinPath(Folder, "no-such-folder"), "beep.h");
#ifdef _WIN32
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), NULL));
#else
  ASSERT_EQ(0, system(("mkdir '" + folder + "'").c_str()));
#endif
  CliRun run = RunQuendrelCli({"c", input, "-o", cFile, "--header", folder});
  EXPECT_EQ(CLI_EXIT_FILE, run.Code);
  EXPECT_EQ("quendrel-cli: could not write " + folder + ": " + FolderReason() + "\n", run.Err);
  EXPECT_EQ("old C", ReadBytes(cFile));
  run = RunQuendrelCli({"c", input, "-o", cFile, "--header", missing});
  EXPECT_EQ(CLI_EXIT_FILE, run.Code);
  EXPECT_EQ(0u, run.Err.find("quendrel-cli: could not write " + missing + ": ")) << run.Err;
  EXPECT_EQ("old C", ReadBytes(cFile));
  EXPECT_EQ((std::vector<std::string>{"beep.c", "beep.h", "beep.wav"}), ListFolder(Folder));
#ifdef _WIN32
  RemoveDirectoryA(folder.c_str());
#else
  rmdir(folder.c_str());
#endif
}

// Writes bytes at a 64-bit offset into an existing file.
bool WriteAt(const std::string &path, unsigned long long offset, const std::string &bytes) {
  // "r+b" keeps what is in the file; "wb" would cut the large sparse file to nothing.
  FILE *file = fopen(path.c_str(), "r+b");
  if (!file) return false;
#ifdef _WIN32
  // On Windows a long has 32 bits, too few for fseek to reach offsets past 2 GiB.
  bool placed = _fseeki64(file, (long long)offset, SEEK_SET) == 0;
#else
  bool placed = fseeko(file, (off_t)offset, SEEK_SET) == 0;
#endif
  // Nothing is written when the seek failed, as the bytes would land in the wrong place.
  bool written = placed && fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The file is closed first in either case, and a failure to flush on closing counts as a failed
  // write.
  return fclose(file) == 0 && written;
}

// A sparse WAV file of the given frames (zeros but for its header and the
// samples placed at frame at).
bool MakeLargeWave(const std::string &path, int channels, int bits, unsigned frames, unsigned at,
                   const std::string &samples) {
  std::string header = PcmWave(channels, 44100, bits, "").substr(0, 44);
  // Computed in 32 unsigned bits, so the product must stay below 4 GiB; the largest used here is 3
  // GiB.
  const unsigned dataSize = frames * (unsigned)(channels * bits / 8);
  // Bytes 40 to 43 hold the size of the data, lowest byte first. The next line sets the RIFF size
  // at 4 to 7, which counts the 36 header bytes after it as well.
  for (int k = 0; k < 4; ++k) header[40 + k] = (char)((dataSize >> (8 * k)) & 0xFF);
  for (int k = 0; k < 4; ++k) header[4 + k] = (char)(((dataSize + 36) >> (8 * k)) & 0xFF);
  return MakeSparseFile(path, 44ull + dataSize) && WriteAt(path, 0, header) &&
         WriteAt(path, 44ull + (unsigned long long)at * (unsigned)(channels * bits / 8), samples);
}

// A few frames from far into a file of one and of three gigabytes, read
// through the mapped file: the same bytes as the same frames exported from a
// file of their own. A 32-bit build may have no room for three: it says so.
TEST_F(CliCommandsTest, ASectionOfALargeFileGivesTheBytesOfTheSameFramesAlone) {
  std::vector<int> middle;
  // 26 values are 13 stereo frames, rising from -32768 to 25 * 2521 - 32768 = 30257, so that a
  // section off by one frame gives other bytes.
  for (int i = 0; i < 26; ++i) middle.push_back(i * 2521 - 32768);
  const std::string alone = Put("alone.wav", PcmWave(2, 44100, 16, Samples16(middle)));
  const std::string large = JoinPath(Folder, "large.wav");
  // Stereo 16-bit: 1 GiB of samples, and 3 GiB with the section past 2 GiB.
  for (unsigned frames : {1u << 28, 3u << 28}) {
    // For the larger file this is frame 603979776, at byte 2415919104 of the data and so past 2
    // GiB, where a signed 32-bit offset would fail.
    const unsigned at = frames / 4 * 3;
    ASSERT_TRUE(MakeLargeWave(large, 2, 16, frames, at, Samples16(middle))) << frames;
    // Frames at to at + 12, both included, are the 13 frames of alone.wav.
    const std::string first = std::to_string(at), last = std::to_string(at + 12);
    for (const std::vector<std::string> &mix : {std::vector<std::string>{"--stereo", "--bits", "16", "--separate"},
                                                std::vector<std::string>{"--signed"}}) {
      // The second output goes to a folder of its own because the file's name is written into the
      // text: both must be called out.c for the files to be equal.
      std::vector<std::string> fromLarge = {"c", large, "-o", JoinPath(Folder, "out.c"), "--first", first, "--last", last};
      std::vector<std::string> fromAlone = {"c", alone, "-o", JoinPath(Folder, "sub/out.c")};
      fromLarge.insert(fromLarge.end(), mix.begin(), mix.end());
      fromAlone.insert(fromAlone.end(), mix.begin(), mix.end());
#ifdef _WIN32
      CreateDirectoryA(JoinPath(Folder, "sub").c_str(), NULL);
#else
      mkdir(JoinPath(Folder, "sub").c_str(), 0755);
#endif
      // Both runs get the same epoch, or their date lines could differ.
      CliRun run = RunQuendrelCli(fromLarge, kWorkedExampleEpoch);
#ifdef _WIN32
      // Only the 3 GiB file may be refused for want of address space; the one of 1 GiB has to be
      // read.
      if (frames > (1u << 28) && run.Code != CLI_EXIT_OK) {
        EXPECT_EQ("quendrel-cli: " + large + ": Could not open the file: the file is too large for a 32-bit program\n",
                  run.Err);
        // The folder is made anew in each round, so it is removed before this one is left early.
        RemoveDirectoryA(JoinPath(Folder, "sub").c_str());
        continue;
      }
#endif
      ASSERT_EQ(CLI_EXIT_OK, run.Code) << run.Err << frames;
      CliRun small = RunQuendrelCli(fromAlone, kWorkedExampleEpoch);
      ASSERT_EQ(CLI_EXIT_OK, small.Code) << small.Err;
      const std::string expected = ReadBytes(JoinPath(Folder, "sub/out.c"));
      // Makes sure that the expected file holds the 13 frames, as two outputs wrong in the same
      // way would also be equal.
      EXPECT_NE(std::string::npos, expected.find("* No. of samples:\t13\r\n"));
      EXPECT_EQ(expected, ReadBytes(JoinPath(Folder, "out.c"))) << frames;
      remove(JoinPath(Folder, "sub/out.c").c_str());
#ifdef _WIN32
      RemoveDirectoryA(JoinPath(Folder, "sub").c_str());
#else
      rmdir(JoinPath(Folder, "sub").c_str());
#endif
    }
    CliRun info = RunQuendrelCli({"info", large});
    // Where the file does not fit the program's memory info fails too, so its count is checked
    // only on success.
    if (info.Code == CLI_EXIT_OK) {
      EXPECT_NE(std::string::npos, info.Out.find("No. Samples " + std::to_string(frames) + "\n")) << info.Out;
    }
    remove(large.c_str());
  }
}

// Files whose frames a LONG cannot count, and files past RIFF's limit, are
// refused with what is wrong.
TEST_F(CliCommandsTest, FilesBeyondWhatCanBeCountedAreRefused) {
#ifdef _WIN32
  GTEST_SKIP() << "files of 3 and 4 GiB do not fit a 32-bit program: ASectionOfALargeFile shows its message";
#else
  const std::string large = JoinPath(Folder, "large.wav");
  // Mono 8-bit: 3 GiB of frames, one for each byte.
  ASSERT_TRUE(MakeLargeWave(large, 1, 8, 3u << 30, 0, "\x80"));
  // Only 100 frames are asked for, yet the file is refused: 3221225472 frames exceed the
  // 2147483647 that a signed 32-bit count can hold, whatever the section.
  CliRun run = RunQuendrelCli({"c", large, "-o", JoinPath(Folder, "out.c"), "--last", "99"});
  EXPECT_EQ(CLI_EXIT_FILE, run.Code);
  EXPECT_EQ("quendrel-cli: " + large + ": Error: More frames than supported\n", run.Err);
  // One byte past 4 GiB.
  ASSERT_TRUE(MakeSparseFile(large, 1ull << 32));
  run = RunQuendrelCli({"info", large});
  EXPECT_EQ(CLI_EXIT_FILE, run.Code);
  EXPECT_EQ("quendrel-cli: " + large + ": Could not open the file: the file is larger than a WAV file can be (4 GiB)\n",
            run.Err);
  remove(large.c_str());
  EXPECT_EQ(std::vector<std::string>{}, ListFolder(Folder));
#endif
}

// The faults with_save_faults.sh makes: the message gives the system's
// reason, the exit code says the output was not written, the old file stays.
TEST_F(CliCommandsTest, SaveFaultsGiveTheSystemsReason) {
  struct Case {
    const char *Variable;
    const char *Reason;  // on Linux; Windows gives its own words
  } cases[] = {
      {"QUENDREL_FULL_TARGET", "No space left on device"},
      {"QUENDREL_IMMUTABLE_TARGET", "Operation not permitted"},
  };
  std::string input = Put("beep.wav", PcmWave(1, 8000, 8, Samples8(std::vector<int>(40000, 128))));
  // Counts the variables that are set, so that a run without any fault shows as skipped and not as
  // passed.
  int ran = 0;
  for (const Case &c : cases) {
    const char *unixPath = getenv(c.Variable);
    if (!unixPath || !*unixPath) continue;
    ++ran;
#ifdef _WIN32
    // Under Wine the drive Z: stands for the root of the Unix file system.
    const std::string target = std::string("Z:") + unixPath;
#else
    const std::string target = unixPath;
#endif
    // Read before the first run; both commands must leave exactly these bytes.
    const std::string old = ReadBytes(target);
    for (const char *command : {"wav", "c"}) {
      CliRun run = RunQuendrelCli({command, input, "-o", target});
      EXPECT_EQ(CLI_EXIT_FILE, run.Code) << c.Variable;
      const std::string start = "quendrel-cli: could not write " + target + ": ";
#ifdef _WIN32
      EXPECT_EQ(0u, run.Err.find(start)) << run.Err;
      // The 1 is the line break at the end, so a longer message holds a reason.
      EXPECT_GT(run.Err.size(), start.size() + 1) << "no reason given";
#else
      EXPECT_EQ(start + c.Reason + "\n", run.Err);
#endif
      EXPECT_EQ(old, ReadBytes(target)) << c.Variable;
    }
  }
  if (ran == 0)
    GTEST_SKIP() << "no full disk nor immutable file: run under with_save_faults.sh, as root (cli_save_faults)";
}

// A file whose data chunk states more than the file holds is converted with
// the frames that are there, and says so on standard error.
TEST_F(CliCommandsTest, AFileCutShortIsConvertedWithAWarning) {
  // A stereo 16-bit file stating 1000 frames, of which the first 3 are there.
  std::string whole = PcmWave(2, 8000, 16, Samples16({100, -100, 200, -200, 300, -300}));
  std::string cut = whole;
  // 1000 frames of 2 channels with 2 bytes each; the file holds 12 bytes of samples, which are 3
  // frames.
  const DWORD stated = 4000;
  // Overwrites the size of the data chunk at offset 40, lowest byte first. The RIFF size is left
  // as it was.
  for (int i = 0; i < 4; i++) cut[40 + i] = (char)(stated >> (8 * i));
  const std::string input = Put("cut.wav", cut);
  const std::string warning =
      "quendrel-cli: " + input + ": Warning: The file is cut short: 3 of the 1000 frames its header states are there\n";
  const std::string fromCut = JoinPath(Folder, "cut-mix.wav"), fromWhole = JoinPath(Folder, "whole-mix.wav");
  CliRun run = RunQuendrelCli({"wav", input, "-o", fromCut, "--stereo", "--bits", "16"});
  // A short file is a warning and not a failure, so scripts that look at the exit code go on.
  EXPECT_EQ(CLI_EXIT_OK, run.Code);
  EXPECT_EQ(warning, run.Err);
  ASSERT_EQ(CLI_EXIT_OK, RunQuendrelCli({"wav", Put("whole.wav", whole), "-o", fromWhole, "--stereo", "--bits", "16"}).Code);
  // Equal to the mix of the intact file: the 997 missing frames are left out and not filled with
  // silence.
  EXPECT_EQ(ReadBytes(fromWhole), ReadBytes(fromCut));
  CliRun info = RunQuendrelCli({"info", input});
  EXPECT_EQ(CLI_EXIT_OK, info.Code);
  // The warning goes to standard error here as well, so the lines of info on standard output stay
  // as they are for any file.
  EXPECT_EQ(warning, info.Err);
  EXPECT_NE(std::string::npos, info.Out.find("No. Samples 3")) << info.Out;
}

}  // namespace
