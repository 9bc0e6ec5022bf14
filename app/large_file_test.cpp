// A file of a gigabyte through the window in a 32-bit process: an eight-
// channel 24-bit file of 1 GiB (sparse: the samples of a short stretch near
// its end are written, the rest is a hole that reads as zeros) opens, mixes
// to mono 16 bits, saves as WAV and exports its marked section as C, each
// output checked byte for byte against the same stretch opened on its own.
#include <gtest/gtest.h>

#include <string.h>
#include <time.h>

#include <string>
#include <vector>

#include "c_source_writer.h"
#include "file_dialogs.h"
#include "gui_test_support.h"
#include "main_commands.h"
#include "mixer_panel.h"
#include "program_state.h"
#include "resource.h"
#include "wav_test_files.h"

namespace {

constexpr int kChannels = 8;
constexpr int kFrameBytes = kChannels * 3;
// As many frames as a file of 1 GiB holds after its 44-byte header.
constexpr LONG kFrames = (LONG)((0x40000000LL - 44) / kFrameBytes);
// The stretch with samples in it: kStretch frames from kStretchStart.
constexpr LONG kStretch = 3000;
constexpr LONG kStretchStart = kFrames - 5000;

int FixedClock(struct tm *when) {
  memset(when, 0, sizeof *when);
  when->tm_wday = 2;
  when->tm_mon = 11;
  when->tm_mday = 1;
  when->tm_hour = 9;
  return 1;
}

Bytes Header(LONG frames) {
  Bytes header = RiffFile(Concat({Chunk("fmt ", FormatBody(1, kChannels, 44100, 24)),
                                  ChunkWithSize("data", (DWORD)frames * kFrameBytes, {}, false)}));
  // The RIFF size counts the samples too.
  const DWORD riff = (DWORD)(header.size() - 8) + (DWORD)frames * kFrameBytes;
  for (int i = 0; i < 4; i++) header[4 + i] = (BYTE)(riff >> (8 * i));
  return header;
}

Bytes Stretch() {
  Bytes samples;
  for (LONG f = 0; f < kStretch; f++)
    for (int c = 0; c < kChannels; c++) {
      const int value = ((f * 7919 + c * 104729) % 4000000) - 2000000;
      samples.push_back((BYTE)value);
      samples.push_back((BYTE)(value >> 8));
      samples.push_back((BYTE)(value >> 16));
    }
  return samples;
}

bool WriteAt(HANDLE file, long long offset, const Bytes &bytes) {
  LONG high = (LONG)(offset >> 32);
  if (SetFilePointer(file, (LONG)(DWORD)offset, &high, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
      GetLastError() != NO_ERROR)
    return false;
  DWORD written = 0;
  return WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, nullptr) && written == bytes.size();
}

// The big file: the header, the stretch at its place, a hole elsewhere.
bool WriteLargeFile(const std::string &path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const Bytes header = Header(kFrames);
  const long long end = (long long)header.size() + (long long)kFrames * kFrameBytes;
  bool done = WriteAt(file, 0, header) &&
              WriteAt(file, (long long)header.size() + (long long)kStretchStart * kFrameBytes, Stretch());
  LONG high = (LONG)(end >> 32);
  done = done && !(SetFilePointer(file, (LONG)(DWORD)end, &high, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
                   GetLastError() != NO_ERROR) &&
         SetEndOfFile(file);
  CloseHandle(file);
  return done;
}

void ClickButton(HWND button) {
  RECT client;
  GetClientRect(button, &client);
  const LPARAM at = MAKELPARAM(client.right / 2, client.bottom / 2);
  SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(button, WM_LBUTTONUP, 0, at);
}

// Opens path, mixes it to mono 16 bits and saves the mix as wav; then marks
// frames first to last of the mix and exports them as c.
void OpenMixSaveExport(HWND window, const std::string &path, LONG first, LONG last, const std::string &wav,
                       const std::string &c) {
  ScriptRun open = OpenFileWithDialogs(window, path, {});
  ASSERT_EQ(0, open.StepsDone) << path << ": " << (open.Texts.empty() ? "" : open.Texts[0]);
  ASSERT_TRUE(IsSoundValid(&OriginalSound)) << path;
  if (SendMessageA(Mixer16BitButton, BM_GETCHECK, 0, 0) != BST_CHECKED) ClickButton(Mixer16BitButton);
  ASSERT_EQ(16, GetMixBits());
  ScriptRun mix = RunCommandWithDialogs(window, IDM_MIX_MONO, {});
  ASSERT_EQ(0, mix.StepsDone) << path << ": " << (mix.Texts.empty() ? "" : mix.Texts[0]);
  ASSERT_TRUE(IsSoundValid(&MixSound)) << path;
  FixedChoice = wav;
  ScriptRun save = RunCommandWithDialogs(window, IDM_SAVE_WAV, {});
  ASSERT_EQ(0, save.StepsDone) << wav << ": " << (save.Texts.empty() ? "" : save.Texts[0]);
  MixSound.MarkerStart = first;
  MixSound.MarkerEnd = last;
  FixedChoice = c;
  ScriptRun exported = RunCommandWithDialogs(window, IDM_EXPORT_C, {{"Dialog", PressOk}});
  ASSERT_EQ(1, exported.StepsDone) << c;
}

TEST(LargeFile, AGigabyteOfEightChannelsOpensMixesSavesAndExports) {
  HWND window = TestMainWindow();
  ASSERT_NE(nullptr, window);
  SaveWavChooser = ChooseFixedChoice;
  SaveCChooser = ChooseFixedChoice;
  ExportClock = FixedClock;
  const std::string big = TestPath("quendrel_large_1gib.wav");
  const std::string small = TestPath("quendrel_large_stretch.wav");
  const std::string bigFolder = TestPath("quendrel_large_big"), smallFolder = TestPath("quendrel_large_small");
  CreateDirectoryA(bigFolder.c_str(), nullptr);
  CreateDirectoryA(smallFolder.c_str(), nullptr);
  const std::string bigWav = bigFolder + "\\mix.wav", bigC = bigFolder + "\\section.c";
  const std::string smallWav = smallFolder + "\\mix.wav", smallC = smallFolder + "\\section.c";
  if (!WriteLargeFile(big)) {
    DeleteFileA(big.c_str());
    GTEST_SKIP() << "no room here for a sparse file of 1 GiB";
  }
  Bytes smallFile = Header(kStretch);
  const Bytes stretch = Stretch();
  smallFile.insert(smallFile.end(), stretch.begin(), stretch.end());
  ASSERT_TRUE(WriteFileBytes(small, smallFile));

  OpenMixSaveExport(window, big, kStretchStart, kStretchStart + kStretch - 1, bigWav, bigC);
  EXPECT_EQ(kFrames, OriginalSound.NumSamples);
  EXPECT_EQ(kFrames, MixSound.NumSamples);
  OpenMixSaveExport(window, small, 0, kStretch - 1, smallWav, smallC);

  // The big mix: silence but for the stretch, which is the small file's mix.
  const Bytes bigMix = ReadFileBytes(bigWav), smallMix = ReadFileBytes(smallWav);
  ASSERT_EQ(44u + 2u * kFrames, bigMix.size());
  ASSERT_EQ(44u + 2u * kStretch, smallMix.size());
  const size_t at = 44 + 2 * (size_t)kStretchStart;
  EXPECT_EQ(0, memcmp(smallMix.data() + 44, bigMix.data() + at, 2 * (size_t)kStretch)) << "the stretch";
  size_t nonZero = 0;
  for (size_t i = 44; i < bigMix.size(); i++)
    if (bigMix[i] != 0 && (i < at || i >= at + 2 * (size_t)kStretch)) nonZero++;
  EXPECT_EQ(0u, nonZero) << "bytes outside the stretch";
  // The export of the marked stretch is the small file's whole export.
  const std::string bigText = FileText(bigC), smallText = FileText(smallC);
  EXPECT_GT(smallText.size(), 10000u);
  EXPECT_TRUE(bigText == smallText) << bigText.size() << " bytes, not " << smallText.size();

  FreeSoundData(&OriginalSound);
  FreeSoundData(&MixSound);
  for (const std::string &file : {big, small, bigWav, bigC, smallWav, smallC}) DeleteFileA(file.c_str());
  RemoveDirectoryA(bigFolder.c_str());
  RemoveDirectoryA(smallFolder.c_str());
  SaveWavChooser = ChooseSaveWavFile;
  SaveCChooser = ChooseSaveCFile;
  ExportClock = nullptr;
}

}  // namespace
