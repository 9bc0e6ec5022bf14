// The order of the saves of c, wav and bank: every file written and flushed
// before the first rename, the dependency file put in place first, and a
// dependency file that cannot be written replacing no output.
#include <gtest/gtest.h>
#include <stdlib.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#endif

#include <string>
#include <vector>

#include "cli_commands.h"
#include "cli_test_files.h"
#include "wav_test_files.h"

namespace {

std::vector<int> Ramp(size_t count, int step) {
  std::vector<int> values;
  for (size_t i = 0; i < count; ++i) values.push_back((int)((i * step) % 200) * 100 - 10000);
  return values;
}

// A scratch folder with two sounds and a manifest of one.
struct SoundFiles {
  std::string Folder;
  SoundFiles() {
    Folder = MakeScratchFolder();
    WriteBytes(Folder + "/kick.wav", PcmWave(1, 8000, 16, Samples16(Ramp(700, 7))));
    WriteBytes(Folder + "/hat.wav", PcmWave(2, 11025, 16, Samples16(Ramp(900, 11))));
    WriteBytes(Folder + "/bank.txt", "kick kick.wav\n");
  }
  ~SoundFiles() { RemoveScratchFolder(Folder); }
};

// The outputs of c (today's writer and a target's), of wav and of the bank
// beside the dependency file, each with the bytes of an older run.
struct ExportCase {
  std::vector<std::string> Command;   // the command and its options but the input and the outputs
  const char *Input;                  // its file in the folder
  std::vector<const char *> Outputs;  // the option before each (-o first)
  std::vector<const char *> Names;    // its file in the folder
};

const ExportCase kExports[] = {
    {{"c"}, "kick.wav", {"-o", "--header"}, {"out.c", "out.h"}},
    {{"c", "--target", "arm"}, "kick.wav", {"-o", "--header", "--decoder", "--player"},
     {"out.c", "out.h", "decoder.h", "player.h"}},
    {{"wav"}, "kick.wav", {"-o"}, {"out.wav"}},
    {{"bank"}, "bank.txt", {"-o", "--header", "--decoder"}, {"out.c", "out.h", "decoder.h"}},
};

// Runs the command with a dependency file that cannot be written: an error
// naming it, before any output is replaced; no stamp, no temporary file.
void ExpectNoOutputReplaced(const SoundFiles &files, const ExportCase &c, const std::string &depfile,
                            const char *reason) {
  const std::string f = files.Folder;
  std::vector<std::string> args = c.Command;
  args.insert(args.begin() + 1, f + "/" + c.Input);
  for (size_t i = 0; i < c.Outputs.size(); ++i) {
    WriteBytes(f + "/" + c.Names[i], std::string("old ") + c.Names[i]);
    args.insert(args.end(), {c.Outputs[i], f + "/" + c.Names[i]});
  }
  args.insert(args.end(), {"--depfile", depfile, "--stamp", f + "/out.stamp"});
  const std::string oldDepfile = ReadBytes(depfile);
  std::string label;
  for (const std::string &arg : args) label += arg + " ";
  CliRun run = RunQuendrelCli(args);
  EXPECT_EQ(run.Code, CLI_EXIT_FILE) << label;
#ifdef _WIN32
  (void)reason;  // Windows gives its own words
  EXPECT_NE(run.Err.find("could not write " + depfile + ": "), std::string::npos) << run.Err;
#else
  EXPECT_NE(run.Err.find("could not write " + depfile + ": " + reason), std::string::npos) << run.Err;
#endif
  for (const char *name : c.Names)
    EXPECT_TRUE(ReadBytes(f + "/" + name) == std::string("old ") + name) << name << " was replaced: " << label;
  EXPECT_EQ(ReadBytes(f + "/out.stamp"), "<missing>") << label;
  EXPECT_TRUE(ReadBytes(depfile) == oldDepfile) << "the dependency file was replaced: " << label;
  EXPECT_EQ(TemporaryFiles(f), std::vector<std::string>()) << label;
  EXPECT_EQ(TemporaryFiles(FolderOf(depfile)), std::vector<std::string>()) << label;
}

// Its folder missing (which is not made), a file in its place, a folder.
TEST(SaveOrderTest, ADependencyFileThatCannotBeWrittenReplacesNoOutputOfCWavOrBank) {
  SoundFiles files;
  const std::string f = files.Folder;
  WriteBytes(f + "/a file", "not a folder");
  ASSERT_EQ(MakeFolder(f + "/a folder"), 1);
  for (const ExportCase &c : kExports) {
    ExpectNoOutputReplaced(files, c, f + "/no such folder/out.d", "No such file or directory");
    ExpectNoOutputReplaced(files, c, f + "/a file/out.d", "Not a directory");
    ExpectNoOutputReplaced(files, c, f + "/a folder", "Is a directory");
  }
  EXPECT_EQ(FileExists(f + "/no such folder"), 0);
  RemoveFolder(f + "/a folder");
}

// On a full disk and immutable (read-only to root too), under
// with_save_faults.sh as root (cli_save_faults).
TEST(SaveOrderTest, SaveFaultsOfTheDependencyFileReplaceNoOutputOfCWavOrBank) {
  SoundFiles files;
  const struct {
    const char *Variable, *Reason;
  } faults[] = {{"QUENDREL_FULL_TARGET", "No space left on device"},
                {"QUENDREL_IMMUTABLE_TARGET", "Operation not permitted"}};
  int ran = 0;
  for (const auto &fault : faults) {
    const char *unixPath = getenv(fault.Variable);
    if (!unixPath || !*unixPath) continue;
    ++ran;
#ifdef _WIN32
    const std::string depfile = std::string("Z:") + unixPath;
#else
    const std::string depfile = unixPath;
#endif
    for (const ExportCase &c : kExports) ExpectNoOutputReplaced(files, c, depfile, fault.Reason);
  }
  if (ran == 0)
    GTEST_SKIP() << "no full disk nor immutable file: run under with_save_faults.sh, as root (cli_save_faults)";
}

#ifndef _WIN32
// Every file is written and flushed before the first rename, the first
// rename is the dependency file's, and nothing is flushed between the
// renames (the folder's flush waits for the last).
TEST(SaveOrderTest, EveryFileIsFlushedBeforeTheFirstRenameAndTheDependencyFileRenamedFirst) {
  std::string why;
  if (!CanTrace(&why)) GTEST_SKIP() << why;
  SoundFiles files;
  const std::string f = files.Folder;
  const struct {
    std::string Arguments;
    int Files;
  } cases[] = {
      {"bank " + f + "/bank.txt -o " + f + "/out.c --header " + f + "/out.h --decoder " + f + "/decoder.h", 4},
      {"c " + f + "/kick.wav -o " + f + "/out.c --header " + f + "/out.h", 3},
      {"c " + f + "/kick.wav -o " + f + "/out.c --header " + f + "/out.h --decoder " + f +
           "/decoder.h --target arm --codec ima-adpcm",
       4},
      {"wav " + f + "/kick.wav -o " + f + "/out.wav --rate 4000", 2},
  };
  for (const auto &c : cases) {
    for (const char *name : {"out.c", "out.h", "decoder.h", "out.wav", "out.d"}) RemoveFile(f + "/" + name);
    std::string log;
    ASSERT_EQ(RunShell(kTraced + ("-y -o " + f) + "/trace -e trace=fsync,fdatasync,rename,renameat,renameat2 " +
                           QUENDREL_CLI_PATH + " " + c.Arguments + " --depfile " + f + "/out.d",
                       &log),
              0) << log;
    const std::string trace = ReadBytes(f + "/trace");
    RemoveFile(f + "/trace");
    int renames = 0, fileFlushes = 0, fileFlushesAfter = 0, flushesBetween = 0;
    std::string firstRename;
    size_t from = 0;
    for (size_t end; (end = trace.find('\n', from)) != std::string::npos; from = end + 1) {
      const std::string line = trace.substr(from, end - from);
      if (line.find("rename") != std::string::npos && line.find("= 0") != std::string::npos &&
          renames++ == 0)
        firstRename = line;
      if (line.find("fsync(") == std::string::npos && line.find("fdatasync(") == std::string::npos) continue;
      if (renames > 0 && renames < c.Files) ++flushesBetween;
      // A flush of a new file, under its temporary name.
      if (line.find(".tmp>") == std::string::npos) continue;
      ++fileFlushes;
      if (renames) ++fileFlushesAfter;
    }
    EXPECT_EQ(renames, c.Files) << c.Arguments << "\n" << trace;
    EXPECT_EQ(fileFlushes, c.Files) << c.Arguments << "\n" << trace;
    EXPECT_EQ(fileFlushesAfter, 0) << c.Arguments << "\n" << trace;
    EXPECT_EQ(flushesBetween, 0) << c.Arguments << "\n" << trace;
    EXPECT_NE(firstRename.find("/out.d\""), std::string::npos) << c.Arguments << "\n" << trace;
  }
}

// SIGTERM just after the first rename (strace sends it) of c with its
// header, its sound changed: the new dependency file is in place beside the
// old outputs and their old stamp, no temporary file is left, and make then
// makes them again.
TEST(SaveOrderTest, ASignalBetweenTheRenamesOfCLeavesTheNewDependencyFileBesideTheOldOutputs) {
  std::string why;
  if (!CanTrace(&why)) GTEST_SKIP() << why;
  if (!HaveTool("make")) GTEST_SKIP() << "make is not installed";
  SoundFiles files;
  const std::string f = files.Folder;
  const std::string cli = QUENDREL_CLI_PATH;
  const std::string c = " c $(SOUND) -o out.c --header out.h --depfile out.d --stamp out.stamp --no-date";
  WriteBytes(f + "/Makefile", "out.stamp: $(SOUND)\n\t" + cli + c + "\nout.c out.h: out.stamp ;\n-include out.d\n");
  std::string output;
  ASSERT_EQ(RunShell("cd " + f + " && make SOUND=kick.wav", &output), 0) << output;
  const std::string unit = ReadBytes(f + "/out.c"), header = ReadBytes(f + "/out.h");
  ASSERT_EQ(ReadBytes(f + "/out.stamp"), "");
  ASSERT_EQ(ReadBytes(f + "/out.d").find("hat.wav"), std::string::npos);

  ASSERT_EQ(RunShell("sleep 0.05 && touch " + f + "/hat.wav", &output), 0);
  std::string interrupted = c;
  interrupted.replace(interrupted.find("$(SOUND)"), 8, "hat.wav");
  const int status = RunShell("cd " + f + " && " + kTraced + "-o /dev/null -e trace=rename,renameat,renameat2 " +
                                  "-e inject=rename,renameat,renameat2:signal=SIGTERM:when=1 " + cli + interrupted,
                              &output);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status << ": " << output;
  EXPECT_NE(ReadBytes(f + "/out.d").find("hat.wav"), std::string::npos) << "the dependency file was not put first";
  EXPECT_EQ(ReadBytes(f + "/out.c"), unit);
  EXPECT_EQ(ReadBytes(f + "/out.h"), header);
  EXPECT_EQ(ReadBytes(f + "/out.stamp"), "");
  EXPECT_EQ(TemporaryFiles(f), std::vector<std::string>());

  ASSERT_EQ(RunShell("cd " + f + " && make SOUND=hat.wav", &output), 0) << output;
  EXPECT_NE(output.find("out.c --header"), std::string::npos) << "make believed the old outputs fresh: " << output;
  EXPECT_NE(ReadBytes(f + "/out.c"), unit);
  EXPECT_NE(ReadBytes(f + "/out.h"), header);
}
#endif

}  // namespace
