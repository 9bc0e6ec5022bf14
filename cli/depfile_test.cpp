// --depfile: the words of its rule as compilers escape them, the names no
// rule can hold refused, and the file of c, wav and bank as Make and Ninja
// read it (a path with spaces, '$' and a colon), with --stamp as its target
// so that a build after a touched sound settles.
#include "depfile.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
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
      {"a:b/s.wav", "a\\:b/s.wav"},
#ifdef _WIN32
      // A drive's colon as compilers write it.
      {"C:\\drums\\kick.wav", "C:\\drums\\kick.wav"},
      {"C:/drums/a:b.wav", "C:/drums/a\\:b.wav"},
#else
      {"C:\\drums\\kick.wav", "C\\:\\drums\\kick.wav"},
#endif
  };
  for (const auto &c : cases) EXPECT_EQ(DepfileWord(c.Path), c.Word) << c.Path;
  EXPECT_EQ(DepfileText("out dir/x.c", {"m.txt", "a b.wav"}), "out\\ dir/x.c: \\\n  m.txt \\\n  a\\ b.wav\n");
  EXPECT_EQ(DepfileText("x.c", {}), "x.c:\n");
}

TEST(DepfileTest, NamesARuleCannotHoldAreRefused) {
  const struct {
    const char *Path;
    bool Target;
    const char *Reason;  // null: written
  } cases[] = {
      {"x.wav;touch${IFS}PWNED;.wav", false, "';'"},
      {"line\nend.wav", false, "a line end"},
      {"cr\r.wav", false, "a line end"},
      {"tab\there.wav", false, "a control character"},
      {"bell\a.wav", false, "a control character"},
      {"trail\\", false, "a backslash at its end"},
      {"a\\#b.wav", false, "a backslash before '#' or ':'"},
      {"a\\:b.wav", false, "a backslash before '#' or ':'"},
      {"SHELL=evil.wav", false, "'='"},
      {"a|b.wav", false, "'|'"},
      {"a*.wav", false, "'*'"},
      {"a?.wav", false, "'?'"},
      {"bob's.wav", false, "\"'\""},
      {"say \"hi\".wav", false, "'\"'"},
      {"a&b.wav", false, "'&'"},
      {"a<b>.wav", false, "'<'"},
      {"a^b.wav", false, "'^'"},
      {"a`b`.wav", false, "'`'"},
      {"~/kick.wav", false, "'~' at its start"},
      {"lib(kick)", false, "'(...)' at its end"},
      {"out%.c", true, "'%'"},
      // What a rule holds with its escapes.
      {"out%.wav", false, nullptr},
      {"my sounds/snare $1 #2.wav", false, nullptr},
      {"a:b/C:\\snd\\kick.wav", false, nullptr},
      {"take [2] (new).wav", false, nullptr},
      {"x~y{z}!@+,-.wav", false, nullptr},
      {"caf\xc3\xa9.wav", false, nullptr},
  };
  for (const auto &c : cases) {
    const char *reason = DepfileRefusal(c.Path, c.Target);
    if (!c.Reason) EXPECT_EQ(reason, nullptr) << c.Path << ": " << reason;
    else EXPECT_STREQ(reason, c.Reason) << c.Path;
  }

  // Refused on every command before anything is written, naming the file.
  const std::string folder = MakeScratchFolder();
  const std::string evil = folder + "/x.wav;touch${IFS}PWNED;.wav";
  const std::string sound = PcmWave(1, 8000, 8, Samples8({1, 2, 3}));
  WriteBytes(evil, sound);
  WriteBytes(folder + "/bank.txt", "good good.wav\nevil \"x.wav;touch${IFS}PWNED;.wav\"\n");
  WriteBytes(folder + "/good.wav", sound);
  const std::vector<std::vector<std::string>> runs = {
      {"bank", folder + "/bank.txt", "-o", folder + "/s.c", "--header", folder + "/s.h", "--depfile", folder + "/s.d"},
      {"c", evil, "-o", folder + "/s.c", "--depfile", folder + "/s.d"},
      {"wav", evil, "-o", folder + "/s.wav", "--depfile", folder + "/s.d", "--stamp", folder + "/s.stamp"},
      {"c", folder + "/good.wav", "-o", folder + "/s.c", "--depfile", folder + "/s.d", "--stamp", folder + "/s%.stamp"},
  };
  for (const auto &args : runs) {
    CliRun run = RunQuendrelCli(args);
    EXPECT_EQ(run.Code, CLI_EXIT_USAGE) << args[0] << ": " << run.Err;
    EXPECT_NE(run.Err.find("--depfile: the dependency file cannot name " + folder), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("which Make or Ninja cannot read in a file name"), std::string::npos) << run.Err;
    for (const char *name : {"/s.c", "/s.h", "/s.d", "/s.wav", "/s.stamp", "/s%.stamp"})
      EXPECT_EQ(ReadBytes(folder + name), "<missing>") << args[0] << " wrote " << name;
  }
#ifndef _WIN32
  // A '[' is Make's pattern only where another file matches it.
  WriteBytes(folder + "/take[1].wav", sound);
  CliRun alone = RunQuendrelCli({"c", folder + "/take[1].wav", "-o", folder + "/t.c", "--depfile", folder + "/t.d"});
  EXPECT_EQ(alone.Code, CLI_EXIT_OK) << alone.Err;
  WriteBytes(folder + "/take1.wav", sound);
  CliRun matched = RunQuendrelCli({"c", folder + "/take[1].wav", "-o", folder + "/u.c", "--depfile", folder + "/u.d"});
  EXPECT_EQ(matched.Code, CLI_EXIT_USAGE);
  EXPECT_NE(matched.Err.find(folder + "/take[1].wav: Make would read its '[' as a pattern that other files match"),
            std::string::npos)
      << matched.Err;
  EXPECT_EQ(ReadBytes(folder + "/u.c"), "<missing>");
#endif
  // The name is shown on one line.
  CliRun newline = RunQuendrelCli({"c", folder + "/a\nb.wav", "-o", folder + "/n.c", "--depfile", folder + "/n.d"});
  EXPECT_EQ(newline.Code, CLI_EXIT_USAGE);
  EXPECT_NE(newline.Err.find(folder + "/a<U+000A>b.wav: it holds a line end"), std::string::npos) << newline.Err;
  RemoveScratchFolder(folder);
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
  // With --stamp, the stamp is the rule's target, made once the output is in place.
  CliRun stamped = RunQuendrelCli(
      {"c", wav, "-o", folder + "/s.c", "--depfile", folder + "/s.d", "--stamp", folder + "/s.stamp"});
  ASSERT_EQ(stamped.Code, CLI_EXIT_OK) << stamped.Err;
  EXPECT_EQ(ReadBytes(folder + "/s.d"), DepfileWord(folder + "/s.stamp") + ": \\\n  " + DepfileWord(wav) + "\n");
  EXPECT_EQ(ReadBytes(folder + "/s.stamp"), "");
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
      {{"info", wav, "--stamp", "x.stamp"}, "--stamp does not apply to the info command (it writes no file)"},
      {{"c", wav, "-o", "x.c", "--depfile", "x.d", "--stamp", "x.d"}, "--stamp: the stamp must be a file of its own"},
      {{"c", wav, "-o", "x.c", "--stamp", "-"}, "--stamp: name the stamp's file"},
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
std::string Quoted(const std::string &text) { return "'" + text + "'"; }

// The number of lines of a file; 0 when there is none.
int LinesOf(const std::string &path) {
  const std::string text = ReadBytes(path);
  return text == "<missing>" ? 0 : (int)std::count(text.begin(), text.end(), '\n');
}

// A bank of a path with spaces and '$' and one in a folder with a colon,
// built by Make and by Ninja through a rule whose target is the stamp:
// the bank runs once after a touched WAV file and never again until the
// next change, and a name that would run a command is refused.
TEST(DepfileTest, MakeAndNinjaSettleAfterATouchedInput) {
  const std::string folder = MakeScratchFolder();
  std::string output;
  ASSERT_EQ(RunShell("mkdir " + Quoted(folder + "/my sounds") + " " + Quoted(folder + "/a:b"), &output), 0) << output;
  const std::string spaced = folder + "/my sounds/snare $1.wav";
  const std::string coloned = folder + "/a:b/kick.wav";
  WriteBytes(spaced, PcmWave(1, 8000, 8, Samples8({10, 20, 30, 40})));
  WriteBytes(coloned, PcmWave(1, 8000, 8, Samples8({50, 60, 70})));
  const std::string manifest = "kick a:b/kick.wav\nsnare \"my sounds/snare $1.wav\" --bits 8\n";
  WriteBytes(folder + "/bank.txt", manifest);
  const std::string cli = QUENDREL_CLI_PATH;
  // Each tool in a folder of its own, the bank's files named relative to it;
  // runs counts the bank's runs.
  for (const char *tool : {"make", "ninja"}) {
    const std::string dir = folder + "/" + tool;
    ASSERT_EQ(RunShell("mkdir " + Quoted(dir), &output), 0);
    const std::string command =
        "echo run >>runs && " + cli + " bank ../bank.txt -o sounds.c --depfile sounds.d --stamp sounds.stamp --no-date";
    if (std::string(tool) == "make") {
      if (RunShell("command -v make", &output) != 0) continue;
      WriteBytes(dir + "/Makefile", "sounds.c: sounds.stamp ;\nsounds.stamp:\n\t" + command + "\n-include sounds.d\n");
    } else {
      if (RunShell("command -v ninja", &output) != 0) GTEST_SKIP() << "ninja-build is not installed";
      // As CMake writes it: the depfile read at every build, its target the
      // rule's first output.
      WriteBytes(dir + "/build.ninja", "rule bank\n  command = " + command +
                                           "\n  depfile = sounds.d\n  restat = 1\nbuild sounds.stamp sounds.c: bank\n");
    }
    const std::string run = "cd " + Quoted(dir) + " && " + tool;
    const std::string runs = dir + "/runs";
    // The bank's runs in one build.
    auto build = [&]() {
      RunShell("rm -f " + Quoted(runs), &output);
      EXPECT_EQ(RunShell(run, &output), 0) << tool << ": " << output;
      return LinesOf(runs);
    };
    EXPECT_EQ(build(), 1) << tool;
    const std::string unit = ReadBytes(dir + "/sounds.c");
    ASSERT_NE(unit, "<missing>") << tool;
    for (const std::string &input : {coloned, spaced, folder + "/bank.txt"}) {
      // The file system's clock moves in ticks of a few milliseconds: a
      // touch within the stamp's tick would not be newer than it.
      ASSERT_EQ(RunShell("sleep 0.05 && touch " + Quoted(input), &output), 0) << output;
      std::vector<int> counts;
      for (int i = 0; i < 3; ++i) counts.push_back(build());
      EXPECT_EQ(counts, std::vector<int>({1, 0, 0})) << tool << ": the builds after touching " << input;
    }
    EXPECT_EQ(ReadBytes(dir + "/sounds.c"), unit) << tool;

    // A sound whose name would end the rule's file names and run a command.
    WriteBytes(folder + "/x.wav;touch${IFS}PWNED;.wav", PcmWave(1, 8000, 8, Samples8({1, 2})));
    RunShell("sleep 0.05", &output);
    WriteBytes(folder + "/bank.txt", manifest + "evil \"x.wav;touch${IFS}PWNED;.wav\"\n");
    EXPECT_NE(RunShell(run, &output), 0) << tool << ": the bank was made";
    EXPECT_NE(output.find("cannot name"), std::string::npos) << output;
    RunShell(run, &output);
    EXPECT_EQ(ReadBytes(dir + "/PWNED"), "<missing>") << tool;
    EXPECT_EQ(ReadBytes(dir + "/sounds.c"), unit) << tool;
    WriteBytes(folder + "/bank.txt", manifest);
  }
  RemoveScratchFolder(folder);
}
#endif

}  // namespace
