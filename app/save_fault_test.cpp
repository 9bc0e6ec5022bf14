// The window's two save commands where a save can fail: each time the old
// file keeps its bytes, no file is left behind, and the "Error" box says
// "Could not write the file" with the file and the system's reason.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "c_source_writer.h"
#include "file_dialogs.h"
#include "gui_test_support.h"
#include "main_commands.h"
#include "program_state.h"
#include "resource.h"
#include "safe_save.h"
#include "wav_test_files.h"

namespace {

// 14:05:02 on Monday 7 March: the C files of one test are alike to the byte.
int FixedClock(struct tm *when) {
  when->tm_wday = 1;
  when->tm_mon = 2;
  when->tm_mday = 7;
  when->tm_hour = 14;
  when->tm_min = 5;
  when->tm_sec = 2;
  return 1;
}

// The two commands, each with the dialogs it opens before it saves.
struct SaveCommand {
  int Id;
  std::vector<DialogStep> Steps;  // the export options dialog comes first
};
const SaveCommand kSaveCommands[] = {
    {IDM_SAVE_WAV, {}},
    {IDM_EXPORT_C, {{"Dialog", PressOk}}},
};

class WindowSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = TestMainWindow();
    ASSERT_NE(nullptr, window_);
    OpenSoundFile(window_, WriteTestWav("quendrel_fault_source.wav", 2, 16, 300).c_str());
    SendMessageA(window_, WM_COMMAND, IDM_MIX_STEREO, 0);
    ASSERT_TRUE(IsSoundValid(&MixSound));
    SaveWavChooser = ChooseFixedChoice;
    SaveCChooser = ChooseFixedChoice;
    ExportClock = FixedClock;
  }
  void TearDown() override {
    SaveWavChooser = ChooseSaveWavFile;
    SaveCChooser = ChooseSaveCFile;
    ExportClock = nullptr;
  }
  // Both commands save to target and fail: the "Error" box comes with the
  // window's text, the old bytes and the folder stay as they were.
  void ExpectBothCommandsFail(const std::string &target, const char *what) {
    const std::string old = FileText(target);
    const std::vector<std::string> names = ListFolder(FolderOf(target));
    for (const SaveCommand &command : kSaveCommands) {
      FixedChoice = target;
      std::vector<DialogStep> steps = command.Steps;
      steps.push_back({"Error", PressOk});
      ScriptRun run = RunCommandWithDialogs(window_, command.Id, steps);
      ASSERT_EQ(steps.size(), (size_t)run.StepsDone) << what << ", command " << command.Id;
      // The window's text, then the file and the system's reason beneath it.
      const std::string &text = run.Texts.back();
      const std::string head = std::string(TEXT_CANNOT_WRITE) + "\n" + target + "\n";
      EXPECT_EQ(head, text.substr(0, head.size())) << what;
      EXPECT_GT(text.size(), head.size()) << what << ": no reason given";
      EXPECT_EQ(std::string::npos, text.find('\n', head.size())) << what << ": " << text;
      EXPECT_EQ(old, FileText(target)) << what << ", command " << command.Id;
      EXPECT_EQ(names, ListFolder(FolderOf(target))) << what << ", command " << command.Id;
    }
  }
  // What a command writes into a file of its own.
  std::string Saved(const SaveCommand &command, const std::string &path) {
    FixedChoice = path;
    ScriptRun run = RunCommandWithDialogs(window_, command.Id, command.Steps);
    EXPECT_EQ(command.Steps.size(), (size_t)run.StepsDone) << "an unexpected box, command " << command.Id;
    return FileText(path);
  }
  HWND window_ = nullptr;
};

TEST_F(WindowSaveTest, AFileHeldOpenOrReadOnlyKeepsItsBytes) {
  // In a folder of its own: other tests write into the temp folder meanwhile,
  // and the folder's listing must show only what the saves leave.
  const std::string heldFolder = TestPath("quendrel_held");
  CreateDirectoryA(heldFolder.c_str(), nullptr);
  const std::string target = heldFolder + "\\quendrel_held.wav";
  {
    FILE *file = fopen(target.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    fputs("the user's old file", file);
    fclose(file);
  }
  HANDLE held = CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  ExpectBothCommandsFail(target, "held open without sharing");
  CloseHandle(held);

  ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY));
  ExpectBothCommandsFail(target, "read-only");
  SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);

  // Free again, it is replaced whole by what a new file of its name gets.
  const std::string freshFolder = TestPath("quendrel_fresh");
  CreateDirectoryA(freshFolder.c_str(), nullptr);
  const std::string fresh = freshFolder + "\\quendrel_held.wav";
  for (const SaveCommand &command : kSaveCommands) {
    DeleteFileA(fresh.c_str());
    const std::string expected = Saved(command, fresh);
    ASSERT_NE("<missing>", expected);
    const std::string replaced = Saved(command, target);
    EXPECT_TRUE(expected == replaced) << command.Id << ": " << replaced.size() << " bytes, not " << expected.size();
  }
  DeleteFileA(fresh.c_str());
  RemoveDirectoryA(freshFolder.c_str());
  DeleteFileA(target.c_str());
  RemoveDirectoryA(heldFolder.c_str());
}

// The faults only the shell can make (run by main_window_save_faults).
TEST_F(WindowSaveTest, SaveFaultsKeepTheOldFileAndSaySo) {
  int ran = 0;
  for (const char *variable : {"QUENDREL_FULL_TARGET", "QUENDREL_IMMUTABLE_TARGET"}) {
    const char *path = getenv(variable);
    if (!path || !*path) continue;
    ++ran;
    ExpectBothCommandsFail(HostPath(path), variable);
  }
  // A symbolic link: the file it points to gets the bytes, the link stays.
  const char *link = getenv("QUENDREL_LINK");
  const char *linked = getenv("QUENDREL_LINKED_FILE");
  if (link && linked) {
    ++ran;
    for (const SaveCommand &command : kSaveCommands) {
      const std::string plain = FolderOf(HostPath(linked)) + "\\plain.out";
      const std::string expected = Saved(command, plain);
      DeleteFileA(plain.c_str());
      std::string written = Saved(command, HostPath(link));
      // The C file's FileName line names the file as the user chose it.
      if (command.Id == IDM_EXPORT_C) {
        size_t at = written.find("link.bin");
        ASSERT_NE(std::string::npos, at);
        written.replace(at, 8, "plain.out");
      }
      EXPECT_TRUE(expected == written) << command.Id << ": " << written.size() << " bytes, not " << expected.size();
      EXPECT_EQ(1, IsSameFile(HostPath(link).c_str(), HostPath(linked).c_str())) << "the link was replaced";
    }
  }
  if (ran == 0) GTEST_SKIP() << "none of the files of with_save_faults.sh (main_window_save_faults) is here";
}

}  // namespace
