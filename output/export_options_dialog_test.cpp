/*
 * Runs the real dialog modally and drives it from callbacks that RunWithDialogs calls while it is
 * open. A test builds a SoundData and an ExportOptions on the stack and hands them through a run
 * record to DialogBoxParamA. The callback notes what it sees in file-level variables, works the
 * controls, and ends the dialog by a command or a key; only then does the test compare the notes
 * and the record. Those variables are shared by the cases, so the inputs among them must be set
 * before each run.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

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
// Overwritten by each run of LookAndAnswer, so it is read only after StepsDone shows that the
// callback ran; otherwise it would still hold the case before.
Seen Shown;
const int *Clicks;  // ids to click before ending, zero-terminated
int EndWith;

// Takes the snapshot before the clicks, so that Shown holds the opening state. The final command
// is posted, not sent: the dialog's own loop handles it after this function has returned. EndWith
// as the whole wParam puts the button's id in the low word, which is the part the dialog procedure
// reads.
void LookAndAnswer(HWND dialog) {
  Shown.Status = ControlText(dialog, IDC_EXPORT_STATUS);
  Shown.LayoutEnabled[0] = IsWindowEnabled(GetDlgItem(dialog, IDC_EXPORT_INTERLEAVED)) != 0;
  Shown.LayoutEnabled[1] = IsWindowEnabled(GetDlgItem(dialog, IDC_EXPORT_SEPARATE)) != 0;
  // Needs the four radio button ids to be consecutive; index 0 is Interleaved and index 3 is
  // Unsigned.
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

// The last two cases make the same clicks and differ only in how they end: Cancel must leave 1, 0
// in the record, while OK must turn it into 0, 1.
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
    // Ends the whole test, not just this case, since the checks below would read a stale Shown.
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

// A key where the focus is, taken as the dialog's own modal loop takes it.
void DialogKey(HWND dialog, UINT message, WPARAM key) {
  // The keyboard state read here is written back after the messages are handled, so Shift stays as
  // HoldShift last set it.
  BYTE keys[256];
  GetKeyboardState(keys);
  BYTE shift = keys[VK_SHIFT];
  PostMessageA(GetFocus(), message, key, 1);
  MSG queued;
  while (PeekMessageA(&queued, nullptr, 0, 0, PM_REMOVE)) {
    // IsDialogMessageA makes a focus move of Tab, a button press of Enter and an access key of a
    // letter. A message it has processed must not be dispatched again.
    if (!IsDialogMessageA(dialog, &queued)) {
      TranslateMessage(&queued);
      DispatchMessageA(&queued);
    }
  }
  keys[VK_SHIFT] = shift;
  SetKeyboardState(keys);
}

void HoldShift(bool held) {
  BYTE keys[256];
  GetKeyboardState(keys);
  // The high bit of a key's byte means that it is down. The dialog manager looks at Shift in this
  // state to tell a step back from a step forward.
  keys[VK_SHIFT] = held ? 0x80 : 0;
  SetKeyboardState(keys);
}

int FocusId() { return GetDlgCtrlID(GetFocus()); }

// What the keyboard found in the dialog.
std::vector<int> TabOrder, BackTabOrder;
int FirstFocus;
RECT DialogRect;

// Six steps go past the last control and wrap round to the first. The walk back starts where the
// forward one stopped, not on OK, and the expected lists depend on that.
void WalkWithTab(HWND dialog) {
  GetWindowRect(dialog, &DialogRect);
  FirstFocus = FocusId();
  TabOrder.clear();
  BackTabOrder.clear();
  for (int i = 0; i < 6; i++) {
    DialogKey(dialog, WM_KEYDOWN, VK_TAB);
    TabOrder.push_back(FocusId());
  }
  for (int i = 0; i < 6; i++) {
    HoldShift(true);
    DialogKey(dialog, WM_KEYDOWN, VK_TAB);
    HoldShift(false);
    BackTabOrder.push_back(FocusId());
  }
  PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

// The options' access keys, pressed in turn from OK, then OK by Enter.
void ChooseWithAccessKeys(HWND dialog) {
  SetFocus(GetDlgItem(dialog, IDOK));
  // Plain characters do as access keys, without Alt, because neither a push button nor a radio
  // button asks for character input.
  DialogKey(dialog, WM_CHAR, 'p');
  DialogKey(dialog, WM_CHAR, 's');
  // The access keys have moved the focus to the radio buttons, so it is put back on OK for Enter
  // to press.
  SetFocus(GetDlgItem(dialog, IDOK));
  DialogKey(dialog, WM_KEYDOWN, VK_RETURN);
}

struct OwnedRun {
  HWND Owner;
  ExportOptions *Options;
  INT_PTR Result;
};

void ShowOwnedDialog(void *context) {
  OwnedRun *run = (OwnedRun *)context;
  run->Result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_EXPORT_OPTIONS),
                                run->Owner, ExportOptionsDlgProc, (LPARAM)run->Options);
}

// A popup without a border takes screen coordinates and exactly the size given, so the expected
// centre follows from the case's numbers alone.
HWND MakeOwner(int x, int y, int width, int height) {
  HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_POPUP | WS_VISIBLE, x, y, width, height,
                               nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  return owner;
}

// Tab and Shift+Tab go through the controls in reading order, the focus
// starting on OK; a mono sound's greyed layout buttons are passed over.
TEST(ExportOptionsDialogTest, TabFollowsTheReadingOrder) {
  struct Case {
    int Channels;
    std::vector<int> Forward, Backward;
  };
  // A group of radio buttons is one tab stop, at its checked button, so Separate and Signed do not
  // appear. Stereo has five stops and the sixth step is Cancel again, from which the first step
  // back is OK. Mono has four, so the sixth step reaches the status line and the first step back
  // is Cancel.
  const Case cases[] = {
      {2,
       {IDCANCEL, IDC_EXPORT_STATUS, IDC_EXPORT_INTERLEAVED, IDC_EXPORT_UNSIGNED, IDOK, IDCANCEL},
       {IDOK, IDC_EXPORT_UNSIGNED, IDC_EXPORT_INTERLEAVED, IDC_EXPORT_STATUS, IDCANCEL, IDOK}},
      {1, {IDCANCEL, IDC_EXPORT_STATUS, IDC_EXPORT_UNSIGNED, IDOK, IDCANCEL, IDC_EXPORT_STATUS},
       {IDCANCEL, IDOK, IDC_EXPORT_UNSIGNED, IDC_EXPORT_STATUS, IDCANCEL, IDOK}},
  };
  HWND owner = MakeOwner(100, 100, 600, 400);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Channels);
    SoundData sound;
    memset(&sound, 0, sizeof sound);
    sound.nChannels = (WORD)c.Channels;
    sound.wBitsPerSample = 16;
    ExportOptions options = {&sound, 1, 0};
    OwnedRun run = {owner, &options, 0};
    ScriptRun script = RunWithDialogs(ShowOwnedDialog, &run, {{"Dialog", WalkWithTab}});
    ASSERT_EQ(1, script.StepsDone);
    EXPECT_EQ(IDOK, FirstFocus);
    EXPECT_EQ(c.Forward, TabOrder);
    EXPECT_EQ(c.Backward, BackTabOrder);
  }
  DestroyWindow(owner);
}

// The record starts as Interleaved and unsigned, so both fields must change for the test to pass.
TEST(ExportOptionsDialogTest, AccessKeysChooseTheOptions) {
  SoundData sound;
  memset(&sound, 0, sizeof sound);
  sound.nChannels = 2;
  sound.wBitsPerSample = 16;
  ExportOptions options = {&sound, 1, 0};
  DialogRun run = {&options, 0};
  ScriptRun script = RunWithDialogs(ShowDialog, &run, {{"Dialog", ChooseWithAccessKeys}});
  ASSERT_EQ(1, script.StepsDone);
  EXPECT_EQ(IDOK, run.Result);
  EXPECT_EQ(0, options.Interleaved) << "Se&parate arrays";
  EXPECT_EQ(1, options.Signed) << "&Signed";
}

// The dialog opens centred over the main window wherever it stands, and
// stays on the screen when the window reaches past its edge.
TEST(ExportOptionsDialogTest, OpensCentredOverItsOwner) {
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  struct Case {
    int X, Y, Width, Height;
    bool Inside;  // the owner lies wholly on the screen
  };
  const Case cases[] = {
      {0, 0, 700, 500, true},
      {300, 200, 500, 400, true},
      {work.right - 100, work.bottom - 80, 600, 400, false},
      {work.left - 500, work.top - 300, 600, 400, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
    HWND owner = MakeOwner(c.X, c.Y, c.Width, c.Height);
    SoundData sound;
    memset(&sound, 0, sizeof sound);
    sound.nChannels = 1;
    sound.wBitsPerSample = 8;
    ExportOptions options = {&sound, 1, 0};
    OwnedRun run = {owner, &options, 0};
    ScriptRun script = RunWithDialogs(ShowOwnedDialog, &run, {{"Dialog", WalkWithTab}});
    ASSERT_EQ(1, script.StepsDone);
    RECT box = DialogRect;
    if (c.Inside) {
      // The allowance of 1 is for halves cut off: an owner 700 wide at 0 has its centre at 350,
      // while a dialog 301 wide is placed at 199 and its edges, 199 and 500, average to 349.
      EXPECT_NEAR(c.X + c.Width / 2, (box.left + box.right) / 2, 1);
      EXPECT_NEAR(c.Y + c.Height / 2, (box.top + box.bottom) / 2, 1);
    } else {
      EXPECT_GE(box.left, work.left);
      EXPECT_GE(box.top, work.top);
      EXPECT_LE(box.right, work.right);
      EXPECT_LE(box.bottom, work.bottom);
    }
    DestroyWindow(owner);
  }
}

}  // namespace
