#include <gtest/gtest.h>

#include <string.h>

#include "export_options_dialog.h"
#include "dialog_script.h"
#include "resource.h"

namespace {

// What the dialog showed when it opened.
struct Seen {
  std::string Status;
  bool LayoutEnabled[2];
  bool Checked[4];  // 1004 to 1007
};
Seen Shown;
const int *Clicks;  // ids to click before ending, zero-terminated
int EndWith;

void LookAndAnswer(HWND dialog) {
  Shown.Status = ControlText(dialog, IDC_EXPORT_STATUS);
  Shown.LayoutEnabled[0] = IsWindowEnabled(GetDlgItem(dialog, IDC_EXPORT_INTERLEAVED)) != 0;
  Shown.LayoutEnabled[1] = IsWindowEnabled(GetDlgItem(dialog, IDC_EXPORT_SEPARATE)) != 0;
  for (int i = 0; i < 4; i++)
    Shown.Checked[i] = IsDlgButtonChecked(dialog, IDC_EXPORT_INTERLEAVED + i) == BST_CHECKED;
  for (const int *id = Clicks; *id != 0; id++) ClickControl(dialog, *id);
  PostMessageA(dialog, WM_COMMAND, EndWith, 0);
}

struct DialogRun {
  ExportOptions *Options;
  INT_PTR Result;
};

void ShowDialog(void *context) {
  DialogRun *run = (DialogRun *)context;
  run->Result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_EXPORT_OPTIONS),
                                nullptr, ExportOptionsDlgProc, (LPARAM)run->Options);
}

TEST(ExportOptionsDialogTest, ShowsTheSoundAndWritesTheChoiceOnlyOnOk) {
  static const int none[] = {0};
  static const int separateSigned[] = {IDC_EXPORT_SEPARATE, IDC_EXPORT_SIGNED, 0};
  struct Case {
    int Channels, Bits;
    const int *Clicks;
    int EndWith;
    const char *Status;
    bool LayoutEnabled;
    int Interleaved, Signed;  // the record afterwards
  } cases[] = {
      {1, 8, none, IDOK, "Mono, 8 bits/Sample", false, 1, 0},
      {2, 16, none, IDOK, "2 channels, 16 bits/Sample", true, 1, 0},
      {2, 16, separateSigned, IDCANCEL, "2 channels, 16 bits/Sample", true, 1, 0},
      {2, 16, separateSigned, IDOK, "2 channels, 16 bits/Sample", true, 0, 1},
  };
  for (const Case &c : cases) {
    SoundData sound;
    memset(&sound, 0, sizeof(sound));
    sound.nChannels = (WORD)c.Channels;
    sound.wBitsPerSample = (WORD)c.Bits;
    ExportOptions options = {&sound, 1, 0};
    Clicks = c.Clicks;
    EndWith = c.EndWith;
    DialogRun run = {&options, 0};
    ScriptRun script = RunWithDialogs(ShowDialog, &run, {{"Dialog", LookAndAnswer}});
    ASSERT_EQ(1, script.StepsDone) << c.Status;
    EXPECT_EQ(c.EndWith, run.Result);
    EXPECT_EQ(c.Status, Shown.Status);
    EXPECT_EQ(c.LayoutEnabled, Shown.LayoutEnabled[0]);
    EXPECT_EQ(c.LayoutEnabled, Shown.LayoutEnabled[1]);
    // It always opens on Interleaved and Unsigned.
    EXPECT_TRUE(Shown.Checked[0]);
    EXPECT_FALSE(Shown.Checked[1]);
    EXPECT_FALSE(Shown.Checked[2]);
    EXPECT_TRUE(Shown.Checked[3]);
    EXPECT_EQ(c.Interleaved, options.Interleaved) << c.Status;
    EXPECT_EQ(c.Signed, options.Signed) << c.Status;
    EXPECT_EQ(&sound, options.Sound);
  }
}

}  // namespace
