// The wait cursor of the commands that read, mix or write: shown while they
// work, and the cursor before them back afterwards, before any message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_dialogs.h"
#include "gui_test_support.h"
#include "main_commands.h"
#include "program_state.h"
#include "resource.h"

namespace {

HCURSOR WaitCursor() { return LoadCursorA(nullptr, (LPCSTR)IDC_WAIT); }
HCURSOR CrossCursor() { return LoadCursorA(nullptr, (LPCSTR)IDC_CROSS); }

// A spy in front of a window's procedure: the cursor at the first message of
// the kind it waits for.
struct CursorSpy {
  HWND Window = nullptr;
  UINT Message = 0;
  WNDPROC Previous = nullptr;
  int Seen = 0;
  HCURSOR Cursor = nullptr;
};
CursorSpy Spy;

LRESULT CALLBACK SpyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == Spy.Message && Spy.Seen++ == 0) Spy.Cursor = GetCursor();
  return CallWindowProcA(Spy.Previous, window, message, wParam, lParam);
}

void StartSpy(HWND window, UINT message) {
  Spy = CursorSpy();
  Spy.Window = window;
  Spy.Message = message;
  Spy.Previous = (WNDPROC)SetWindowLongPtrA(window, GWLP_WNDPROC, (LONG_PTR)SpyProc);
}

void StopSpy() { SetWindowLongPtrA(Spy.Window, GWLP_WNDPROC, (LONG_PTR)Spy.Previous); }

TEST(WaitCursor, OpenAndTheMixesShowItWhileTheyWorkAndPutTheCursorBack) {
  HWND window = TestMainWindow();
  ASSERT_NE(nullptr, window);
  ASSERT_NE(nullptr, InfoWindow);

  // The reader titles the window once it has read the file: mid-Open.
  SetCursor(CrossCursor());
  StartSpy(window, WM_SETTEXT);
  OpenFileWithDialogs(window, WriteTestWav("quendrel_wait_open.wav", 4, 16, 4000), {});
  StopSpy();
  ASSERT_TRUE(IsSoundValid(&OriginalSound));
  EXPECT_EQ(1, Spy.Seen);
  EXPECT_EQ(WaitCursor(), Spy.Cursor) << "during Open";
  EXPECT_EQ(CrossCursor(), GetCursor()) << "after Open";

  // A mix repaints the file information window before it ends.
  for (int id : {IDM_MIX_MONO, IDM_MIX_STEREO}) {
    SetCursor(CrossCursor());
    StartSpy(InfoWindow, WM_PAINT);
    SendMessageA(window, WM_COMMAND, id, 0);
    StopSpy();
    ASSERT_TRUE(IsSoundValid(&MixSound));
    EXPECT_LE(1, Spy.Seen) << id;
    EXPECT_EQ(WaitCursor(), Spy.Cursor) << "during the mix " << id;
    EXPECT_EQ(CrossCursor(), GetCursor()) << "after the mix " << id;
  }
}

// The cursor at the creation of every dialog and message box, before the
// box itself sets one.
std::vector<HCURSOR> CursorsAtDialogs;
LRESULT CALLBACK NoteDialogCreation(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    CBT_CREATEWNDA *create = (CBT_CREATEWNDA *)lParam;
    if (create->lpcs->lpszClass == MAKEINTATOM(32770) ||
        (HIWORD(create->lpcs->lpszClass) != 0 && lstrcmpA(create->lpcs->lpszClass, "#32770") == 0))
      CursorsAtDialogs.push_back(GetCursor());
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(WaitCursor, ACommandThatFailsTakesItDownBeforeItsMessage) {
  HWND window = TestMainWindow();
  ASSERT_NE(nullptr, window);
  OpenSoundFile(window, WriteTestWav("quendrel_wait_fail.wav", 2, 16, 100).c_str());
  SendMessageA(window, WM_COMMAND, IDM_MIX_STEREO, 0);
  ASSERT_TRUE(IsSoundValid(&MixSound));
  SaveWavChooser = ChooseFixedChoice;
  SaveCChooser = ChooseFixedChoice;
  FixedChoice = TestPath("quendrel_no_such_dir\\out.bin");
  struct Case {
    int Id;                          // 0: Open of a file that is not there
    std::vector<DialogStep> Steps;   // before the error box
    const char *Text;                // of the error box
  } cases[] = {
      {IDM_SAVE_WAV, {}, TEXT_CANNOT_WRITE},
      {IDM_EXPORT_C, {{"Dialog", PressOk}}, TEXT_CANNOT_WRITE},
      {0, {}, TEXT_CANNOT_OPEN},
  };
  HHOOK hook = SetWindowsHookExA(WH_CBT, NoteDialogCreation, nullptr, GetCurrentThreadId());
  ASSERT_NE(nullptr, hook);
  for (Case &c : cases) {
    std::vector<DialogStep> steps = c.Steps;
    steps.push_back({"Error", PressOk});
    CursorsAtDialogs.clear();
    SetCursor(CrossCursor());
    ScriptRun run;
    if (c.Id != 0) {
      run = RunCommandWithDialogs(window, c.Id, steps);
    } else {
      run = OpenFileWithDialogs(window, TestPath("quendrel_wait_missing.wav"), steps);
    }
    EXPECT_EQ(steps.size(), (size_t)run.StepsDone) << c.Id;
    if (!run.Texts.empty()) {
      // Its first line: a write's failure names the file and the reason beneath.
      EXPECT_EQ(c.Text, run.Texts.back().substr(0, run.Texts.back().find('\n'))) << c.Id;
    }
    EXPECT_EQ(steps.size(), CursorsAtDialogs.size()) << c.Id;
    // An earlier dialog may have set a cursor of its own; none is the wait.
    for (HCURSOR cursor : CursorsAtDialogs) EXPECT_NE(WaitCursor(), cursor) << c.Id;
  }
  UnhookWindowsHookEx(hook);
  SaveWavChooser = ChooseSaveWavFile;
  SaveCChooser = ChooseSaveCFile;
}

}  // namespace
