// The real main window in the locale it runs in (run_unicode_names.sh runs
// it in a Cyrillic, a Japanese and a Western UTF-8 locale): a table of names
// beyond the system's code page is opened by File > Open, by the command
// line and by a drop, and saved beside it as a mix and a C file through the
// save dialogs, each byte for byte what an ASCII name gives and in its own
// folder; the unaccented decoy beside an accented name is never opened.
#include <gtest/gtest.h>
#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

#include "c_source_writer.h"
#include "file_dialogs.h"
#include "file_names.h"
#include "gui_test_support.h"
#include "main_commands.h"
#include "program_state.h"
#include "resource.h"
#include "start_up.h"
#include "wav_reader.h"
#include "wav_test_files.h"

namespace {

// Wine's file dialogs, in these prefixes, at times take minutes to come up
// (seen at 240 s for a run that takes 2 s otherwise), which would hold CI:
// the names go through them only when asked (QUENDREL_TEST_FILE_DIALOGS=1),
// and otherwise through the choosers the save commands take.
bool ThroughFileDialogs() { return getenv("QUENDREL_TEST_FILE_DIALOGS") != nullptr; }

// The sound: stereo, 16 bits, 700 frames. The decoy: mono, 8 bits.
Bytes Sound(int channels, int bits, int frames) {
  Bytes samples;
  for (int i = 0; i < frames * channels * bits / 8; ++i) samples.push_back((BYTE)(i * 37 % 251));
  return RiffFile(Concat({Chunk("fmt ", FormatBody(1, channels, 11025, bits)), Chunk("data", samples)}));
}

struct Name {
  const char *What;
  std::string Folder;  // below the test's folder
  std::string Stem;    // of NAME.wav, NAME-mix.wav and NAME.c beside it
  std::string Decoy;   // the unaccented twin of Folder\Stem, or empty
  bool Long;           // past MAX_PATH: no file dialog takes it
};

std::vector<Name> Names() {
  std::string deep;
  for (int i = 0; i < 5; ++i) deep += "a-folder-of-sixty-characters-to-make-the-path-long-number-" + std::to_string(i) + "\\";
  return {
      {"Cyrillic", "\xD0\xB7\xD0\xB2\xD1\x83\xD0\xBA", "\xD0\xBC\xD0\xB8\xD0\xBA\xD1\x81", "", false},  // звук\микс
      {"Greek", "\xCE\xAE\xCF\x87\xCE\xBF\xCF\x82", "\xCE\xBC\xCE\xAF\xCE\xBE\xCE\xB7", "", false},      // ήχος\μίξη
      // 音声あ\効果音: the folder ends in a character whose last UTF-8 byte
      // is a lead byte of code page 932.
      {"Japanese", "\xE9\x9F\xB3\xE5\xA3\xB0\xE3\x81\x82", "\xE5\x8A\xB9\xE6\x9E\x9C\xE9\x9F\xB3", "", false},
      {"emoji", "\xF0\x9F\x8E\xB5", "\xF0\x9F\x94\x94", "", false},  // 🎵\🔔
      {"accented Latin", "Caf\xC3\xA9", "caf\xC3\xA9_na\xC3\xAFve", "Cafe\\cafe_naive", false},
      {"a path over 260 characters", deep + "Caf\xC3\xA9", "r\xC3\xA9sum\xC3\xA9", deep + "Cafe\\resume", true},
  };
}

std::string Base() {
  static std::string base;
  if (base.empty()) {
    base = TestPath("quendrel-names-") + std::to_string(GetCurrentProcessId());
    CreateDirectoryUtf8(base.c_str());
  }
  return base;
}

// Makes every folder of path's folder.
void MakeFolders(const std::string &path) {
  for (size_t at = Base().size() + 1; (at = path.find('\\', at)) != std::string::npos; ++at)
    CreateDirectoryUtf8(path.substr(0, at).c_str());
}

std::string PathOf(const Name &name, const std::string &suffix) {
  return Base() + "\\" + name.Folder + "\\" + name.Stem + suffix;
}

int FixedClock(struct tm *when) {
  memset(when, 0, sizeof *when);
  when->tm_year = 111;
  when->tm_mon = 2;
  when->tm_mday = 7;
  when->tm_hour = 14;
  return 1;
}

// The path the next file dialog is given, typed into its name box as a
// user's keys would put it there. The dialogs are found by class alone:
// their titles are the system's, in the locale's language.
std::wstring DialogAnswer;

void AnswerFileDialog(HWND dialog) {
  // edt1 in the older layout, cmb13 in the Explorer one.
  for (int id : {0x480, 0x47c}) SetDlgItemTextW(dialog, id, DialogAnswer.c_str());
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

std::wstring Title(HWND window) {
  wchar_t title[1024] = L"";
  GetWindowTextW(window, title, 1024);
  return title;
}

HDROP WideDrop(const std::string &path) {
  const std::wstring name = WideText(path.c_str());
  const size_t bytes = (name.size() + 2) * sizeof(wchar_t);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + bytes);
  DROPFILES *header = (DROPFILES *)GlobalLock(block);
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  memcpy((BYTE *)header + sizeof(DROPFILES), name.c_str(), name.size() * sizeof(wchar_t));
  GlobalUnlock(block);
  return (HDROP)block;
}

struct CommandLineContext {
  HWND Window;
  std::string Line;
};

void OpenByCommandLine(void *context) {
  const CommandLineContext *c = (const CommandLineContext *)context;
  OpenCommandLineFile(c->Window, c->Line.c_str());
}

// The sound on show is the file's, not the decoy's.
void ExpectTheSound(HWND window, const Name &name, const char *how) {
  ASSERT_TRUE(IsSoundValid(&OriginalSound)) << name.What << ", " << how;
  EXPECT_EQ(2, OriginalSound.nChannels) << name.What << ", " << how;
  EXPECT_EQ(700, OriginalSound.NumSamples) << name.What << ", " << how;
  EXPECT_EQ(L"Quendrel: " + WideText((name.Stem + ".wav").c_str()), Title(window)) << name.What << ", " << how;
  EXPECT_EQ(PathOf(name, ".wav"), OpenPath) << name.What << ", " << how;
}

void Forget(HWND window) {
  FreeSoundData(&OriginalSound);
  FreeSoundData(&MixSound);
  SetWindowTextW(window, L"Quendrel");
}

// Mixes to stereo and saves the mix and the C file at stem + "-mix.wav" and
// stem + ".c", through the save dialogs unless the path is too long for
// them (Wine's overruns its buffer on a typed name past MAX_PATH).
void SaveBeside(HWND window, const std::string &stem, bool throughDialogs) {
  SendMessageW(window, WM_COMMAND, IDM_MIX_STEREO, 0);
  SaveWavChooser = throughDialogs ? ChooseSaveWavFile : ChooseFixedChoice;
  SaveCChooser = throughDialogs ? ChooseSaveCFile : ChooseFixedChoice;
  const std::vector<DialogStep> dialog = throughDialogs ? std::vector<DialogStep>{{nullptr, AnswerFileDialog}}
                                                        : std::vector<DialogStep>{};
  DialogAnswer = WideText((stem + "-mix.wav").c_str());
  FixedChoice = stem + "-mix.wav";
  ScriptRun run = RunCommandWithDialogs(window, IDM_SAVE_WAV, dialog);
  EXPECT_EQ(dialog.size(), (size_t)run.StepsDone) << stem;
  DialogAnswer = WideText((stem + ".c").c_str());
  FixedChoice = stem + ".c";
  std::vector<DialogStep> export_steps = {{"Dialog", PressOk}};
  export_steps.insert(export_steps.end(), dialog.begin(), dialog.end());
  run = RunCommandWithDialogs(window, IDM_EXPORT_C, export_steps);
  EXPECT_EQ(export_steps.size(), (size_t)run.StepsDone) << stem;
}

TEST(UnicodeNames, OpenedEveryWayAndSavedBesideByteForByte) {
  HWND window = TestMainWindow();
  ASSERT_NE(nullptr, window);
  ExportClock = FixedClock;

  // What an ASCII name gives.
  const std::string plain = Base() + "\\plain";
  ASSERT_TRUE(WriteFileBytes(plain + ".wav", Sound(2, 16, 700)));
  ASSERT_EQ(WAVREAD_OK, OpenSoundFile(window, (plain + ".wav").c_str()));
  SaveBeside(window, plain, ThroughFileDialogs());
  const Bytes plainMix = ReadFileBytes(plain + "-mix.wav");
  const std::string plainC = FileText(plain + ".c");
  ASSERT_FALSE(plainMix.empty());
  ASSERT_NE(std::string::npos, plainC.find("* FileName:\t\t\tplain.c\r\n"));

  for (const Name &name : Names()) {
    const std::string sound = PathOf(name, ".wav");
    MakeFolders(sound);
    ASSERT_TRUE(WriteFileBytes(sound, Sound(2, 16, 700))) << name.What;
    if (!name.Decoy.empty()) {
      MakeFolders(Base() + "\\" + name.Decoy);
      ASSERT_TRUE(WriteFileBytes(Base() + "\\" + name.Decoy + ".wav", Sound(1, 8, 333))) << name.What;
    }
    if (name.Folder.size() > 260) {
      EXPECT_GT(WideText(sound.c_str()).size(), 260u);
    }

    ScriptRun run;
    if (!name.Long && ThroughFileDialogs()) {
      Forget(window);
      DialogAnswer = WideText(sound.c_str());
      run = RunCommandWithDialogs(window, IDM_OPEN, {{nullptr, AnswerFileDialog}});
      EXPECT_EQ(1, run.StepsDone) << name.What;
      ExpectTheSound(window, name, "File > Open");
    }

    Forget(window);
    CommandLineContext line = {window, "\"" + sound + "\""};
    run = RunWithDialogs(OpenByCommandLine, &line, {});
    EXPECT_EQ(0, run.StepsDone) << name.What;
    ExpectTheSound(window, name, "the command line");

    Forget(window);
    PostMessageW(window, WM_DROPFILES, (WPARAM)WideDrop(sound), 0);
    run = RunWithDialogs(PumpThroughProgramLoop, nullptr, {});
    EXPECT_EQ(0, run.StepsDone) << name.What;
    ExpectTheSound(window, name, "a drop");

    SaveBeside(window, PathOf(name, ""), !name.Long && ThroughFileDialogs());
    EXPECT_EQ(plainMix, ReadFileBytes(PathOf(name, "-mix.wav"))) << name.What;
    std::string expected = plainC;
    expected.replace(expected.find("plain.c"), 7, name.Stem + ".c");
    EXPECT_EQ(expected, FileText(PathOf(name, ".c"))) << name.What;
    // Nothing took the decoy's name or came beside it.
    std::vector<std::string> beside = ListFolder(Base() + "\\" + name.Folder);
    std::vector<std::string> made = {name.Stem + "-mix.wav", name.Stem + ".c", name.Stem + ".wav"};
    std::sort(beside.begin(), beside.end());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, beside) << name.What;
    if (!name.Decoy.empty()) {
      const size_t cut = name.Decoy.rfind('\\');
      EXPECT_EQ(std::vector<std::string>{name.Decoy.substr(cut + 1) + ".wav"},
                ListFolder(Base() + "\\" + name.Decoy.substr(0, cut)))
          << name.What;
    }
  }
  ExportClock = nullptr;
  SaveWavChooser = ChooseSaveWavFile;
  SaveCChooser = ChooseSaveCFile;
}

TEST(UnicodeNames, TheFileDialogsTakeThem) {
  if (!ThroughFileDialogs())
    GTEST_SKIP() << "Wine's file dialogs in the locale prefixes at times take minutes to come up; "
                    "QUENDREL_TEST_FILE_DIALOGS=1 takes the names through them";
}

}  // namespace
