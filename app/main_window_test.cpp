#include <gtest/gtest.h>

#include <stdio.h>

#include "cust_spinner.h"
#include "file_dialogs.h"
#include "gui_test_support.h"
#include "main_commands.h"
#include "main_window.h"
#include "mixer_panel.h"
#include "program_state.h"
#include "resource.h"
#include "start_up.h"

namespace {

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = TestMainWindow();
    ASSERT_NE(nullptr, window_);
  }
  // Opens a file without the dialog, answering a "Status" box if one comes.
  ScriptRun Open(const std::string &path, const char *boxTitle = nullptr) {
    static std::string openPath;
    openPath = path;
    std::vector<DialogStep> steps;
    if (boxTitle) steps.push_back({boxTitle, PressOk});
    struct Context {
      HWND Window;
    } context = {window_};
    return RunWithDialogs(
        [](void *c) { OpenSoundFile(((Context *)c)->Window, openPath.c_str()); }, &context, steps);
  }
  void SetClientSize(int width, int height) {
    RECT outer, client;
    GetWindowRect(window_, &outer);
    GetClientRect(window_, &client);
    int extraW = (outer.right - outer.left) - client.right;
    int extraH = (outer.bottom - outer.top) - client.bottom;
    SetWindowPos(window_, NULL, 0, 0, width + extraW, height + extraH, SWP_NOZORDER | SWP_NOMOVE);
    GetClientRect(window_, &client);
    // The menu bar may wrap at a new width: correct once more.
    if (client.bottom != height)
      SetWindowPos(window_, NULL, 0, 0, width + extraW, height + extraH + (height - client.bottom),
                   SWP_NOZORDER | SWP_NOMOVE);
  }
  UINT ToolsItemState(int id) {
    return GetMenuState(GetSubMenu(GetMenu(window_), 1), id, MF_BYCOMMAND);
  }
  HWND window_ = nullptr;
};

TEST_F(MainWindowTest, PanesOfAClientAreaFollowItsHeight) {
  struct Case {
    int Height;
    int Y[4];
    int PaneHeight[4];
  } cases[] = {
      {400, {0, 110, 200, 290}, {110, 90, 90, 110}},
      {401, {0, 110, 200, 291}, {110, 90, 90, 110}},
      {220, {0, 110, 110, 110}, {110, 0, 0, 110}},
      {101, {0, 110, 51, -9}, {110, -59, -59, 110}},
      {0, {0, 110, 0, -110}, {110, -110, -110, 110}},
  };
  for (const Case &c : cases) {
    HWND probe = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 300, c.Height, window_, NULL,
                                 GetModuleHandleA(NULL), NULL);
    for (int pane = 0; pane < 4; pane++) {
      int x, y, w, h;
      GetPaneRect(probe, pane, &x, &y, &w, &h);
      EXPECT_EQ(0, x) << c.Height << " pane " << pane;
      EXPECT_EQ(300, w) << c.Height << " pane " << pane;
      EXPECT_EQ(c.Y[pane], y) << c.Height << " pane " << pane;
      EXPECT_EQ(c.PaneHeight[pane], h) << c.Height << " pane " << pane;
    }
    int x, y, w, h;
    GetPaneRect(probe, PANE_FRAME_INSET, &x, &y, &w, &h);
    EXPECT_EQ(4, x);
    EXPECT_EQ(4, y);
    EXPECT_EQ(292, w);
    EXPECT_EQ(c.Height - 8, h);
    DestroyWindow(probe);
  }
}

TEST_F(MainWindowTest, ResizingMovesTheFramesOntoThePanesAndTheViewsIntoTheirFrames) {
  SetClientSize(640, 400);
  RECT client;
  GetClientRect(window_, &client);
  ASSERT_EQ(400, client.bottom);
  HWND views[4] = {InfoWindow, OriginalGraphWindow, MixGraphWindow, MixerPanelWindow};
  const int expectedY[4] = {0, 110, 200, 290};
  const int expectedH[4] = {110, 90, 90, 110};
  for (int pane = 0; pane < 4; pane++) {
    ASSERT_NE(nullptr, FrameWindows[pane]);
    RECT frame;
    GetWindowRect(FrameWindows[pane], &frame);
    MapWindowPoints(NULL, window_, (POINT *)&frame, 2);
    EXPECT_EQ(0, frame.left) << pane;
    EXPECT_EQ(expectedY[pane], frame.top) << pane;
    EXPECT_EQ(640, frame.right) << pane;
    EXPECT_EQ(expectedY[pane] + expectedH[pane], frame.bottom) << pane;
    ASSERT_NE(nullptr, views[pane]);
    EXPECT_EQ(FrameWindows[pane], GetParent(views[pane]));
    RECT view;
    GetWindowRect(views[pane], &view);
    MapWindowPoints(NULL, FrameWindows[pane], (POINT *)&view, 2);
    EXPECT_EQ(4, view.left) << pane;
    EXPECT_EQ(4, view.top) << pane;
    EXPECT_EQ(636, view.right) << pane;
    EXPECT_EQ(expectedH[pane] - 4, view.bottom) << pane;
  }
}

TEST_F(MainWindowTest, TheGraphOfTheOriginalShowsTheViewsGreyInsideItsFrame) {
  SetClientSize(640, 400);
  UpdateWindow(window_);
  HDC dc = GetDC(window_);
  // Inside the view of pane 1, clear of the frame's bevel.
  COLORREF inside = GetPixel(dc, 320, 110 + 4 + 20);
  ReleaseDC(window_, dc);
  EXPECT_EQ(RGB(128, 128, 128), inside);
}

TEST_F(MainWindowTest, CommandsWithoutTheirSoundSayWhatIsMissing) {
  FreeSoundData(&OriginalSound);
  FreeSoundData(&MixSound);
  struct Case {
    int Id;
    const char *Text;
  } cases[] = {
      {IDM_MIX_MONO, TEXT_NOT_READ},      {IDM_MIX_STEREO, TEXT_NOT_READ},
      {IDM_PLAY_ORIGINAL, TEXT_NOT_READ}, {IDM_PLAY_MIX, TEXT_NOT_MIXED},
      {IDM_SAVE_WAV, TEXT_NOT_MIXED},     {IDM_EXPORT_C, TEXT_NOT_MIXED},
  };
  for (const Case &c : cases) {
    ScriptRun run = RunCommandWithDialogs(window_, c.Id, {{"Error", PressOk}});
    ASSERT_EQ(1, run.StepsDone) << c.Id;
    EXPECT_EQ(c.Text, run.Texts[0]) << c.Id;
    EXPECT_FALSE(IsSoundValid(&OriginalSound));
    EXPECT_FALSE(IsSoundValid(&MixSound));
  }
}

TEST_F(MainWindowTest, OpeningSetsTheStereoMixByTheFile) {
  struct Case {
    int Channels;
    int Bits;
    bool StereoGreyed;
  } cases[] = {{1, 16, true}, {2, 16, false}, {1, 8, true}, {3, 16, false}, {2, 8, false}};
  for (const Case &c : cases) {
    char name[64];
    snprintf(name, sizeof(name), "quendrel_open_%d_%d.wav", c.Channels, c.Bits);
    ScriptRun run = Open(WriteTestWav(name, c.Channels, c.Bits, 50));
    EXPECT_EQ(0, run.StepsDone) << name;
    ASSERT_TRUE(IsSoundValid(&OriginalSound)) << name;
    EXPECT_EQ(c.Channels, OriginalSound.nChannels);
    EXPECT_FALSE(IsSoundValid(&MixSound));
    EXPECT_EQ(c.StereoGreyed, (ToolsItemState(IDM_MIX_STEREO) & MF_GRAYED) != 0) << name;
    EXPECT_EQ(0u, ToolsItemState(IDM_MIX_MONO) & MF_GRAYED) << name;
    char title[128] = "";
    GetWindowTextA(window_, title, sizeof(title));
    EXPECT_EQ(std::string("Quendrel: ") + name, title);
  }
}

TEST_F(MainWindowTest, OpeningSetsThePanelsControlsByTheFile) {
  GTEST_SKIP() << "waits for the mixer panel's controls (bit buttons, faders, spinners)";
  struct Case {
    int Channels;
    int Bits;
  } cases[] = {{1, 16}, {2, 16}, {1, 8}, {3, 16}, {2, 8}};
  int previousBits = 0;
  for (const Case &c : cases) {
    char name[64];
    snprintf(name, sizeof(name), "quendrel_open_%d_%d.wav", c.Channels, c.Bits);
    Open(WriteTestWav(name, c.Channels, c.Bits, 50));
    ASSERT_TRUE(IsSoundValid(&OriginalSound)) << name;
    ASSERT_NE(nullptr, Mixer8BitButton);
    ASSERT_NE(nullptr, Mixer16BitButton);
    if (c.Bits == 8) {
      EXPECT_EQ(BST_CHECKED, SendMessageA(Mixer8BitButton, BM_GETCHECK, 0, 0)) << name;
      EXPECT_TRUE(IsWindowEnabled(Mixer8BitButton)) << name;
      EXPECT_FALSE(IsWindowEnabled(Mixer16BitButton)) << name;
    }
    if (c.Bits == 16) {
      EXPECT_TRUE(IsWindowEnabled(Mixer8BitButton)) << name;
      EXPECT_TRUE(IsWindowEnabled(Mixer16BitButton)) << name;
      // A 16-bit file after an 8-bit one leaves "8 bit" checked.
      if (previousBits == 8) {
        EXPECT_EQ(BST_CHECKED, SendMessageA(Mixer8BitButton, BM_GETCHECK, 0, 0)) << name;
      }
    }
    previousBits = c.Bits;
    for (int i = 0; i < 8; i++) {
      ASSERT_NE(nullptr, MixerFaders[i]) << i;
      EXPECT_EQ(i < c.Channels, IsWindowEnabled(MixerFaders[i]) != 0) << name << " fader " << i;
    }
    // Strip j reads input channel j of the file; unused strips are off at 0.
    for (int j = 0; j < 8; j++) {
      ASSERT_NE(nullptr, MixerInSpinners[j]) << j;
      ASSERT_NE(nullptr, MixerOutSpinners[j]) << j;
      bool used = j < c.Channels;
      EXPECT_EQ(used ? j : 0, (int)SendMessageA(MixerInSpinners[j], CSPM_GETVALUE, 0, 0)) << j;
      EXPECT_EQ(0, (int)SendMessageA(MixerInSpinners[j], CSPM_GETMIN, 0, 0)) << j;
      EXPECT_EQ(c.Channels - 1, (int)SendMessageA(MixerInSpinners[j], CSPM_GETMAX, 0, 0)) << j;
      EXPECT_EQ(0, (int)SendMessageA(MixerOutSpinners[j], CSPM_GETVALUE, 0, 0)) << j;
      EXPECT_EQ(used, IsWindowEnabled(MixerInSpinners[j]) != 0) << j;
      EXPECT_EQ(used, IsWindowEnabled(MixerOutSpinners[j]) != 0) << j;
    }
    ASSERT_NE(nullptr, MixerChannelSpinner);
    EXPECT_EQ(1, (int)SendMessageA(MixerChannelSpinner, CSPM_GETVALUE, 0, 0));
    EXPECT_EQ(c.Channels > 1 ? 2 : 1, (int)SendMessageA(MixerChannelSpinner, CSPM_GETMAX, 0, 0));
  }
}

TEST_F(MainWindowTest, AFileThatIsNotReadEmptiesBothSounds) {
  Open(WriteTestWav("quendrel_good.wav", 2, 16, 50));
  SendMessageA(window_, WM_COMMAND, IDM_MIX_MONO, 0);
  ASSERT_TRUE(IsSoundValid(&MixSound));
  struct Case {
    std::string Path;
    const char *Title;
    const char *Text;  // null: any text
  } cases[] = {
      {TestPath("quendrel_no_such_file.wav"), "Error", TEXT_CANNOT_OPEN},
      {WriteTestFile("quendrel_not_wave.wav", std::string("RIFF\x04\0\0\0MP3 ", 12)), "Status",
       nullptr},
      // Read without complaint by the reader, but with nothing to mix.
      {WriteTestWav("quendrel_no_channels.wav", 0, 16, 10), "Status",
       "Error: File format not supported: WAVE_FORMAT_PCM"},
  };
  for (const Case &c : cases) {
    ScriptRun run = Open(c.Path, c.Title);
    ASSERT_EQ(1, run.StepsDone) << c.Path;
    if (c.Text) {
      EXPECT_EQ(c.Text, run.Texts[0]);
    }
    EXPECT_FALSE(run.Texts[0].empty());
    EXPECT_FALSE(IsSoundValid(&OriginalSound)) << c.Path;
    EXPECT_FALSE(IsSoundValid(&MixSound)) << c.Path;
  }
}

TEST_F(MainWindowTest, CancellingTheOpenDialogLeavesBothSounds) {
  Open(WriteTestWav("quendrel_kept.wav", 2, 16, 50));
  SendMessageA(window_, WM_COMMAND, IDM_MIX_STEREO, 0);
  ASSERT_TRUE(IsSoundValid(&MixSound));
  BYTE *original = OriginalSound.SampleData;
  BYTE *mix = MixSound.SampleData;
  ScriptRun run = RunCommandWithDialogs(window_, IDM_OPEN, {{"Open", PressCancel}});
  EXPECT_EQ(1, run.StepsDone);
  EXPECT_EQ(original, OriginalSound.SampleData);
  EXPECT_EQ(mix, MixSound.SampleData);
  EXPECT_TRUE(IsSoundValid(&MixSound));
}

// Choosers that stand for the save dialogs.
static std::string ChosenPath;
static int ChooseFixedPath(HWND, char *destination, int capacity) {
  lstrcpynA(destination, ChosenPath.c_str(), capacity);
  return 1;
}

TEST_F(MainWindowTest, ASaveOrExportThatCannotWriteIsReported) {
  Open(WriteTestWav("quendrel_save.wav", 2, 16, 50));
  SendMessageA(window_, WM_COMMAND, IDM_MIX_STEREO, 0);
  ASSERT_TRUE(IsSoundValid(&MixSound));
  SaveWavChooser = ChooseFixedPath;
  SaveCChooser = ChooseFixedPath;
  std::string unwritable = TestPath("quendrel_no_such_dir\\out.bin");
  struct Case {
    int Id;
    std::vector<DialogStep> Steps;  // the export options dialog comes first
  } cases[] = {
      {IDM_SAVE_WAV, {}},
      {IDM_EXPORT_C, {{"Dialog", PressOk}}},
  };
  for (Case &c : cases) {
    std::string good = TestPath(c.Id == IDM_SAVE_WAV ? "quendrel_saved.wav" : "quendrel_saved.c");
    DeleteFileA(good.c_str());
    ChosenPath = good;
    ScriptRun run = RunCommandWithDialogs(window_, c.Id, c.Steps);
    EXPECT_EQ(c.Steps.size(), (size_t)run.StepsDone) << c.Id;
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(good.c_str())) << c.Id;

    ChosenPath = unwritable;
    std::vector<DialogStep> failing = c.Steps;
    failing.push_back({"Error", PressOk});
    run = RunCommandWithDialogs(window_, c.Id, failing);
    ASSERT_EQ(failing.size(), (size_t)run.StepsDone) << c.Id;
    EXPECT_EQ(TEXT_CANNOT_WRITE, run.Texts.back()) << c.Id;
  }
  SaveWavChooser = ChooseSaveWavFile;
  SaveCChooser = ChooseSaveCFile;
}

// Pumps the queue through the program's own loop step until it is empty.
static void PumpThroughAccelerators(void *) {
  HACCEL accelerators = LoadAcceleratorsA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDC_QUENDREL));
  MSG message;
  while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) TranslateAndDispatch(&message, accelerators);
}

TEST_F(MainWindowTest, AltSlashAndAltQuestionMarkOpenTheAboutBox) {
  const LPARAM altDown = 1 << 29;
  struct Case {
    UINT Message;
    WPARAM Char;
    LPARAM Flags;
    int Opens;
  } cases[] = {
      {WM_SYSCHAR, '/', altDown, 1},
      {WM_SYSCHAR, '?', altDown, 1},
      {WM_CHAR, '/', 0, 0},
  };
  MSG stale;
  while (PeekMessageA(&stale, NULL, 0, 0, PM_REMOVE)) DispatchMessageA(&stale);
  for (const Case &c : cases) {
    // What holding Alt gives: the key down in the thread's key state and
    // the context bit in the character message.
    BYTE keys[256];
    GetKeyboardState(keys);
    BYTE menuKey = keys[VK_MENU];
    if (c.Flags & altDown) keys[VK_MENU] |= 0x80;
    SetKeyboardState(keys);
    PostMessageA(window_, c.Message, c.Char, c.Flags | 1);
    std::vector<DialogStep> steps = {{"About", PressOk}};
    ScriptRun run = RunWithDialogs(PumpThroughAccelerators, nullptr, steps);
    keys[VK_MENU] = menuKey;
    SetKeyboardState(keys);
    EXPECT_EQ(c.Opens, run.StepsDone) << (char)c.Char;
  }
}

}  // namespace
