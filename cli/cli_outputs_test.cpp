// An output whose bytes would not change is left as it is, its time stamp
// too; one byte changed and it is saved again through the safe save. With
// SOURCE_DATE_EPOCH or --no-date the bytes are the same from run to run.
#include "cli_outputs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_commands.h"
#include "cli_test_files.h"
#include "file_names.h"

namespace {

namespace fs = std::filesystem;

// Sets the file's time an hour back, and returns it.
fs::file_time_type AgeFile(const std::string &path) {
  const fs::file_time_type old = fs::last_write_time(path) - std::chrono::hours(1);
  fs::last_write_time(path, old);
  return old;
}

// The file's identity: its inode, or on Windows its file index.
unsigned long long FileIdOf(const std::string &path) {
#ifdef _WIN32
  HANDLE file = CreateFileUtf8(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS);
  if (file == INVALID_HANDLE_VALUE) return 0;
  BY_HANDLE_FILE_INFORMATION info;
  const BOOL known = GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  return known ? (unsigned long long)info.nFileIndexHigh << 32 | info.nFileIndexLow : 0;
#else
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
#endif
}

TEST(CliOutputsTest, UnchangedOutputsKeepTheirTimeStampsAndChangedOnesAreSavedAgain) {
  const std::string folder = MakeScratchFolder();
  const std::string wav = folder + "/in.wav";
  WriteBytes(wav, PcmWave(1, 8000, 8, Samples8({1, 50, 100, 150, 200, 250})));
  WriteBytes(folder + "/bank.txt", "one in.wav\ntwo in.wav --codec ulaw\n");
  const std::string c = folder + "/x.c", h = folder + "/x.h", d = folder + "/x.d", dec = folder + "/dec.h";
  struct Case {
    const char *What;
    std::vector<std::string> Args;   // the run, made twice
    std::vector<std::string> Files;  // what it writes
    const char *Epoch;               // SOURCE_DATE_EPOCH, or null
    std::vector<std::string> Changed;  // a second run whose bytes differ
  } cases[] = {
      {"c, SOURCE_DATE_EPOCH", {"c", wav, "-o", c, "--header", h, "--depfile", d}, {c, h, d}, "1700000000",
       {"c", wav, "-o", c, "--header", h, "--depfile", d, "--signed"}},
      {"c --no-date", {"c", wav, "-o", c, "--no-date", "--target", "arm", "--decoder", dec}, {c, dec}, nullptr,
       {"c", wav, "-o", c, "--no-date", "--target", "arm", "--decoder", dec, "--rate", "4000"}},
      {"wav", {"wav", wav, "-o", folder + "/y.wav"}, {folder + "/y.wav"}, nullptr,
       {"wav", wav, "-o", folder + "/y.wav", "--bits", "8", "--normalize"}},
      {"bank --no-date", {"bank", folder + "/bank.txt", "-o", c, "--header", h, "--no-date"}, {c, h}, nullptr,
       {"bank", folder + "/bank.txt", "-o", c, "--header", h, "--no-date", "--prefix", "other"}},
  };
  for (const Case &k : cases) {
    CliRun first = RunQuendrelCli(k.Args, k.Epoch);
    ASSERT_EQ(first.Code, CLI_EXIT_OK) << k.What << ": " << first.Err;
    std::vector<std::string> bytes;
    std::vector<fs::file_time_type> times;
    for (const std::string &file : k.Files) {
      bytes.push_back(ReadBytes(file));
      times.push_back(AgeFile(file));
    }
    const unsigned long long id = FileIdOf(k.Files[0]);
    ASSERT_NE(0u, id) << k.What;
    CliRun again = RunQuendrelCli(k.Args, k.Epoch);
    ASSERT_EQ(again.Code, CLI_EXIT_OK) << k.What << ": " << again.Err;
    for (size_t i = 0; i < k.Files.size(); ++i) {
      EXPECT_EQ(ReadBytes(k.Files[i]), bytes[i]) << k.What << ": " << k.Files[i];
      EXPECT_TRUE(fs::last_write_time(k.Files[i]) == times[i]) << k.What << ": " << k.Files[i] << " was rewritten";
    }
    EXPECT_EQ(FileIdOf(k.Files[0]), id) << k.What;
    // A changed byte: the file is saved again, as a new file put in place.
    CliRun changed = RunQuendrelCli(k.Changed, k.Epoch);
    ASSERT_EQ(changed.Code, CLI_EXIT_OK) << k.What << ": " << changed.Err;
    EXPECT_NE(ReadBytes(k.Files[0]), bytes[0]) << k.What;
    EXPECT_TRUE(fs::last_write_time(k.Files[0]) != times[0]) << k.What;
    EXPECT_NE(FileIdOf(k.Files[0]), id) << k.What << ": not saved through a new file";
    for (const std::string &file : k.Files) fs::remove(file);
  }
  // --no-date leaves the date line out, and only it.
  CliRun dated = RunQuendrelCli({"c", wav, "-o", c}, "1700000000");
  const std::string withDate = ReadBytes(c);
  CliRun undated = RunQuendrelCli({"c", wav, "-o", c, "--no-date"});
  ASSERT_EQ(dated.Code, CLI_EXIT_OK);
  ASSERT_EQ(undated.Code, CLI_EXIT_OK);
  const size_t at = withDate.find("* Date:");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(ReadBytes(c), withDate.substr(0, at) + withDate.substr(withDate.find('\n', at) + 1));
  fs::remove_all(folder);
}

}  // namespace
