// --depfile: the words of its rule as compilers escape them, and the file
// of c, wav and bank as Make and Ninja read it (a quoted path, a path with
// spaces, '$' and '#').
#include "depfile.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "cli_commands.h"
#include "cli_test_files.h"

namespace {

TEST(DepfileTest, WordsAreEscapedAsCompilersEscapeThem) {
  const struct {
    const char *Path, *Word;
  } cases[] = {
      {"a.wav", "a.wav"},
      {"my sounds/snare 1.wav", "my\\ sounds/snare\\ 1.wav"},
      {"tab\there", "tab\\\there"},
      {"cost$5.wav", "cost$$5.wav"},
      {"no#1.wav", "no\\#1.wav"},
      {"back\\slash.wav", "back\\slash.wav"},
      {"trail\\ space", "trail\\\\\\ space"},
      {"C:\\drums\\kick.wav", "C:\\drums\\kick.wav"},
  };
  for (const auto &c : cases) EXPECT_EQ(DepfileWord(c.Path), c.Word) << c.Path;
  EXPECT_EQ(DepfileText("out dir/x.c", {"m.txt", "a b.wav"}), "out\\ dir/x.c: \\\n  m.txt \\\n  a\\ b.wav\n");
  EXPECT_EQ(DepfileText("x.c", {}), "x.c:\n");
}

TEST(DepfileTest, WrittenForEachCommandAfterItsOutput) {
  const std::string folder = MakeScratchFolder();
  const std::string wav = folder + "/a b.wav";
  WriteBytes(wav, PcmWave(1, 8000, 8, Samples8({1, 2, 3, 4, 5})));
  CliRun c = RunQuendrelCli({"c", wav, "-o", folder + "/a.c", "--depfile", folder + "/a.d"});
  ASSERT_EQ(c.Code, CLI_EXIT_OK) << c.Err;
  EXPECT_EQ(ReadBytes(folder + "/a.d"), DepfileWord(folder + "/a.c") + ": \\\n  " + DepfileWord(wav) + "\n");
  CliRun w = RunQuendrelCli({"wav", wav, "-o", folder + "/b.wav", "--depfile", folder + "/b.d", "--rate", "4000"});
  ASSERT_EQ(w.Code, CLI_EXIT_OK) << w.Err;
  EXPECT_EQ(ReadBytes(folder + "/b.d"), DepfileWord(folder + "/b.wav") + ": \\\n  " + DepfileWord(wav) + "\n");
  // A run that fails writes no dependency file.
  CliRun bad = RunQuendrelCli({"c", folder + "/none.wav", "-o", folder + "/n.c", "--depfile", folder + "/n.d"});
  EXPECT_EQ(bad.Code, CLI_EXIT_FILE);
  EXPECT_EQ(ReadBytes(folder + "/n.d"), "<missing>");
  const struct {
    std::vector<std::string> Args;
    const char *Message;
  } usage[] = {
      {{"c", wav, "-o", "-", "--depfile", "x.d"},
       "--depfile: the output must be a file (-o PATH) for the dependency file to name it"},
      {{"c", wav, "-o", "x.c", "--depfile", "x.c"}, "--depfile: the dependency file must be a file of its own"},
      {{"info", wav, "--depfile", "x.d"}, "--depfile does not apply to the info command (it writes no file)"},
      {{"wav", wav, "-o", "x.wav", "--no-date"}, "--no-date does not apply to the wav command (it writes no date)"},
      {{"c", wav, "-o", "x.c", "--prefix", "p"}, "--prefix does not apply to the c command (it names a bank's table)"},
  };
  for (const auto &u : usage) {
    CliRun run = RunQuendrelCli(u.Args);
    EXPECT_EQ(run.Code, CLI_EXIT_USAGE) << u.Message;
    EXPECT_NE(run.Err.find(u.Message), std::string::npos) << run.Err;
  }
  RemoveScratchFolder(folder);
}

#ifndef _WIN32
int RunShell(const std::string &command, std::string *output) {
  output->clear();
  FILE *pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char block[4096];
  size_t got;
  while ((got = fread(block, 1, sizeof block, pipe)) > 0) output->append(block, got);
  return pclose(pipe);
}

std::string Quoted(const std::string &text) { return "'" + text + "'"; }

// A bank of a quoted path with spaces and '$' and a plain one, built by
// Make and by Ninja: built once, nothing to do after, built again once a
// WAV file is newer.
TEST(DepfileTest, MakeAndNinjaRebuildWhenAnInputChanges) {
  const std::string folder = MakeScratchFolder();
  std::string output;
  ASSERT_EQ(RunShell("mkdir " + Quoted(folder + "/my sounds"), &output), 0) << output;
  const std::string spaced = folder + "/my sounds/snare $1.wav";
  WriteBytes(spaced, PcmWave(1, 8000, 8, Samples8({10, 20, 30, 40})));
  WriteBytes(folder + "/kick.wav", PcmWave(1, 8000, 8, Samples8({50, 60, 70})));
  WriteBytes(folder + "/bank.txt", "kick kick.wav\nsnare \"my sounds/snare $1.wav\" --bits 8\n");
  const std::string cli = QUENDREL_CLI_PATH;
  // Each tool in a folder of its own, the bank's files named relative to it.
  for (const char *tool : {"make", "ninja"}) {
    const std::string dir = folder + "/" + tool;
    ASSERT_EQ(RunShell("mkdir " + Quoted(dir), &output), 0);
    const std::string command = cli + " bank ../bank.txt -o sounds.c --depfile sounds.d --no-date";
    if (std::string(tool) == "make") {
      if (RunShell("command -v make", &output) != 0) continue;
      WriteBytes(dir + "/Makefile", "sounds.c:\n\t" + command + "\n-include sounds.d\n");
    } else {
      if (RunShell("command -v ninja", &output) != 0) GTEST_SKIP() << "ninja-build is not installed";
      WriteBytes(dir + "/build.ninja", "rule bank\n  command = " + command +
                                           "\n  depfile = sounds.d\n  deps = gcc\nbuild sounds.c: bank\n");
    }
    const std::string run = "cd " + Quoted(dir) + " && " + tool;
    ASSERT_EQ(RunShell(run, &output), 0) << tool << ": " << output;
    ASSERT_NE(ReadBytes(dir + "/sounds.c"), "<missing>") << tool;
    // Up to date: every word of the rule named a file that is there.
    if (std::string(tool) == "make") {
      EXPECT_EQ(RunShell(run + " -q sounds.c", &output), 0) << output;
    } else {
      EXPECT_EQ(RunShell(run, &output), 0);
      EXPECT_NE(output.find("no work to do"), std::string::npos) << output;
    }
    // The file with spaces and '$' made newer than the output.
    ASSERT_EQ(RunShell("touch -d '+1 hour' " + Quoted(spaced), &output), 0) << output;
    if (std::string(tool) == "make") {
      EXPECT_NE(RunShell(run + " -q sounds.c", &output), 0) << "make: the newer WAV file is not a dependency";
    } else {
      EXPECT_EQ(RunShell(run + " -n -d explain", &output), 0);
      EXPECT_NE(output.find("snare $1.wav"), std::string::npos) << "ninja: " << output;
    }
    ASSERT_EQ(RunShell("touch -d '-1 hour' " + Quoted(spaced) + " " + Quoted(folder + "/kick.wav") + " " +
                           Quoted(folder + "/bank.txt"), &output), 0);
  }
  RemoveScratchFolder(folder);
}
#endif

}  // namespace
