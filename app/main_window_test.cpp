#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include "cust_slider.h"
#include "cust_spinner.h"
#include "file_dialogs.h"
#include "gui_test_support.h"
#include "info_window.h"
#include "main_commands.h"
#include "main_window.h"
#include "mixer_panel.h"
#include "program_state.h"
#include "resource.h"
#include "sample_loop.h"
#include "start_up.h"
#include "wav_reader.h"
#include "wav_test_files.h"

namespace {

class MainWindowTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests may use window_ without
  // checking it.
  void SetUp() override {
    window_ = TestMainWindow();
    ASSERT_NE(nullptr, window_);
  }
  // Opens a file without the dialog, answering a "Status" box if one comes.
  ScriptRun Open(const std::string &path, const char *boxTitle = nullptr) {
    // Without a title the script is empty and the caller expects StepsDone to be 0; with one, it
    // holds a single step that presses OK.
    std::vector<DialogStep> steps;
    if (boxTitle) steps.push_back({boxTitle, PressOk});
    return OpenFileWithDialogs(window_, path, steps);
  }
  // SetWindowPos takes outer sizes, so the borders, caption and menu bar are added to the client
  // size asked for. They are measured on the window as it stands: an outer width of 656 around a
  // client width of 640 gives 16 extra.
  void SetClientSize(int width, int height) {
    RECT outer, client;
    GetWindowRect(window_, &outer);
    GetClientRect(window_, &client);
    int extraW = (outer.right - outer.left) - client.right;
    int extraH = (outer.bottom - outer.top) - client.bottom;
    SetWindowPos(window_, nullptr, 0, 0, width + extraW, height + extraH,
                 SWP_NOZORDER | SWP_NOMOVE);
    GetClientRect(window_, &client);
    // The menu bar may wrap at a new width: correct once more.
    if (client.bottom != height)
      SetWindowPos(window_, nullptr, 0, 0, width + extraW,
                   height + extraH + (height - client.bottom), SWP_NOZORDER | SWP_NOMOVE);
  }
  // Position 1 is the Tools menu, as in SetUpMixerPanel. GetMenuState answers an unknown item with
  // all bits set, which would read as greyed.
  UINT ToolsItemState(int id) {
    return GetMenuState(GetSubMenu(GetMenu(window_), 1), id, MF_BYCOMMAND);
  }
  HWND window_ = nullptr;
};

// Covers an even split, an odd pixel, graphs of no height and negative heights. At height 101 the
// graphs get (101 - 220) / 2 = -59, not -60, because the division truncates toward zero; the mix's
// graph then starts at 110 - 59 = 51 and the mixer at 101 - 110 = -9.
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
    // A plain static control has no border, so its client area is exactly the size asked for, even
    // at heights the main window could not be given.
    HWND probe = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 300, c.Height, window_, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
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
    // The margin of 4 is taken from both sides: 300 - 8 = 292.
    EXPECT_EQ(292, w);
    EXPECT_EQ(c.Height - 8, h);
    DestroyWindow(probe);
  }
}

// Leaves a pattern in the stack that the next call's locals will find.
__attribute__((noinline)) void FillStack() {
  volatile BYTE bytes[4096];
  for (BYTE &b : (BYTE(&)[4096])bytes) b = 0x5A;
}

TEST_F(MainWindowTest, PanesOfAWindowWithoutAClientRectangleStartFromZero) {
  HWND gone = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 300, 400, window_, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
  // The handle no longer names a window, so GetClientRect fails and GetPaneRect has to fall back
  // on its empty rectangle.
  DestroyWindow(gone);
  const int y[4] = {0, 110, 0, -110}, h[4] = {110, -110, -110, 110};
  for (int pane = 0; pane < 4; pane++) {
    // None of the expected results is -1, so an output that GetPaneRect left unwritten would show.
    int px = -1, py = -1, pw = -1, ph = -1;
    // Without the pattern, a rectangle left unset by the failed call might happen to hold zeros
    // and pass by chance.
    FillStack();
    GetPaneRect(gone, pane, &px, &py, &pw, &ph);
    EXPECT_EQ(0, px) << pane;
    EXPECT_EQ(y[pane], py) << pane;
    EXPECT_EQ(0, pw) << pane;
    EXPECT_EQ(h[pane], ph) << pane;
  }
}

TEST_F(MainWindowTest, ResizingMovesTheFramesOntoThePanesAndTheViewsIntoTheirFrames) {
  SetClientSize(640, 400);
  RECT client;
  GetClientRect(window_, &client);
  // The positions below hold for a client height of exactly 400, where each graph gets (400 - 220)
  // / 2 = 90.
  ASSERT_EQ(400, client.bottom);
  HWND views[4] = {InfoWindow, OriginalGraphWindow, MixGraphWindow, MixerPanelWindow};
  const int expectedY[4] = {0, 110, 200, 290};
  const int expectedH[4] = {110, 90, 90, 110};
  for (int pane = 0; pane < 4; pane++) {
    ASSERT_NE(nullptr, FrameWindows[pane]);
    RECT frame;
    GetWindowRect(FrameWindows[pane], &frame);
    // Turns screen coordinates into the main window's client coordinates; the count of 2 treats
    // the rectangle as its two corner points.
    MapWindowPoints(nullptr, window_, (POINT *)&frame, 2);
    EXPECT_EQ(0, frame.left) << pane;
    EXPECT_EQ(expectedY[pane], frame.top) << pane;
    EXPECT_EQ(640, frame.right) << pane;
    EXPECT_EQ(expectedY[pane] + expectedH[pane], frame.bottom) << pane;
    ASSERT_NE(nullptr, views[pane]);
    EXPECT_EQ(FrameWindows[pane], GetParent(views[pane]));
    RECT view;
    GetWindowRect(views[pane], &view);
    MapWindowPoints(nullptr, FrameWindows[pane], (POINT *)&view, 2);
    EXPECT_EQ(4, view.left) << pane;
    EXPECT_EQ(4, view.top) << pane;
    EXPECT_EQ(636, view.right) << pane;
    // In the frame's coordinates the view ends 4 above the frame's bottom: 86 for a graph, 106 for
    // a fixed pane.
    EXPECT_EQ(expectedH[pane] - 4, view.bottom) << pane;
  }
}

TEST_F(MainWindowTest, TheGraphOfTheOriginalShowsTheViewsGreyInsideItsFrame) {
  SetClientSize(640, 400);
  // Paints what is pending at once, so that the pixel is read after the drawing and not before it.
  UpdateWindow(window_);
  // The main window is created without WS_CLIPCHILDREN, so its device context also covers what its
  // children have painted. The point read is the middle of the width and 20 pixels into the view:
  // 110 for the pane, 4 for the margin, then 20.
  HDC dc = GetDC(window_);
  // Inside the view of pane 1, clear of the frame's bevel.
  COLORREF inside = GetPixel(dc, 320, 110 + 4 + 20);
  ReleaseDC(window_, dc);
  EXPECT_EQ(RGB(128, 128, 128), inside);
}

TEST_F(MainWindowTest, CommandsWithoutTheirSoundSayWhatIsMissing) {
  // An earlier test may have left sounds behind, and with them these commands would run instead of
  // refusing.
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
    // The script answers nothing but an error box, so the C export must refuse before it shows its
    // options dialog.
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
    EXPECT_EQ(std::string("Quendrel: ") + name, WindowText(window_));
  }
}

// What a user's press, drag and release on a fader's thumb send it: the
// thumb grasped at its middle and pulled down by the given pixels. The
// position it then holds.
int DragFaderDown(HWND fader, int pixels) {
  RECT client;
  GetClientRect(fader, &client);
  // The thumb's place is worked out from the slider's own data, so the press lands on it wherever
  // the fader stands. A negative distance drags upwards; callers use -200 to bring a fader back to
  // 100.
  RECT thumb = CustSliderThumbRect((const CustSliderData *)GetWindowLongPtrA(fader, 0), &client);
  const int x = (thumb.left + thumb.right) / 2, y = (thumb.top + thumb.bottom) / 2;
  SendMessageA(fader, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageA(fader, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y + pixels));
  SendMessageA(fader, WM_LBUTTONUP, 0, MAKELPARAM(x, y + pixels));
  // The position is asked of the fader because it depends on the thumb's travel, not on the pixels
  // alone.
  return (int)SendMessageA(fader, CSLM_GETPOS, 0, 0);
}

// A click on the spinner's up arrow, as the mouse sends it.
void ClickSpinnerUp(HWND spinner) {
  RECT client;
  GetClientRect(spinner, &client);
  // The arrow's rectangle comes from the spinner's own geometry function, so the click follows the
  // control if its layout changes.
  RECT up = SpinUpRect(&client);
  const LPARAM at = MAKELPARAM((up.left + up.right) / 2, (up.top + up.bottom) / 2);
  SendMessageA(spinner, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(spinner, WM_LBUTTONUP, 0, at);
}

// A press and release make the button act and notify its parent as a user's click does, whereas
// BM_SETCHECK would only change the mark.
void ClickButton(HWND button) {
  RECT client;
  GetClientRect(button, &client);
  const LPARAM at = MAKELPARAM(client.right / 2, client.bottom / 2);
  SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(button, WM_LBUTTONUP, 0, at);
}

// The cases run in order and build on each other: the checked width and the faders carry over from
// one file to the next. After the 8-bit mono file \"16 bit\" is disabled and cannot be clicked, so
// the following 16-bit file opens with \"8 bit\" still checked; the file after that finds \"16
// bit\" enabled, clicked and kept.
TEST_F(MainWindowTest, OpeningSetsThePanelsControlsByTheFile) {
  struct Case {
    int Channels;
    int Bits;
    int DragFader;  // a fader the user pulls down after this file is open, or -1
  } cases[] = {
      {1, 8, 0},   // "16 bit" greyed, "8 bit" forced
      {2, 16, 1},  // "16 bit" enabled again, "8 bit" still checked
      {8, 16, 7},  // every strip in use
      {3, 16, -1},
      {2, 8, -1},
      {1, 16, -1},
  };
  int faderPos[MIX_STRIP_COUNT];
  // The test takes every fader to stand at 100 when it starts; from then on the array follows each
  // drag.
  for (int i = 0; i < MIX_STRIP_COUNT; i++) faderPos[i] = 100;
  for (const Case &c : cases) {
    char name[64];
    snprintf(name, sizeof(name), "quendrel_open_%d_%d.wav", c.Channels, c.Bits);
    // The user leaves "16 bit" checked where it can be, to see what Open keeps.
    if (IsWindowEnabled(Mixer16BitButton)) ClickButton(Mixer16BitButton);
    const bool sixteenChecked = SendMessageA(Mixer16BitButton, BM_GETCHECK, 0, 0) == BST_CHECKED;
    ScriptRun run = Open(WriteTestWav(name, c.Channels, c.Bits, 50));
    EXPECT_EQ(0, run.StepsDone) << name;
    ASSERT_TRUE(IsSoundValid(&OriginalSound)) << name;

    EXPECT_TRUE(IsWindowEnabled(Mixer8BitButton)) << name;
    EXPECT_EQ(c.Bits != 8, IsWindowEnabled(Mixer16BitButton) != 0) << name;
    // An 8-bit file forces \"8 bit\"; any other file keeps whichever button was checked before it
    // was opened.
    EXPECT_EQ(c.Bits == 8 || !sixteenChecked,
              SendMessageA(Mixer8BitButton, BM_GETCHECK, 0, 0) == BST_CHECKED) << name;
    EXPECT_EQ(c.Bits != 8 && sixteenChecked,
              SendMessageA(Mixer16BitButton, BM_GETCHECK, 0, 0) == BST_CHECKED) << name;

    // Strip j reads input channel j of the file into the mix's first
    // channel; unused strips are off at 0. The faders keep their positions.
    for (int j = 0; j < MIX_STRIP_COUNT; j++) {
      const bool used = j < c.Channels;
      const std::string strip = std::string(name) + " strip " + std::to_string(j);
      EXPECT_EQ(used, IsWindowEnabled(MixerFaders[j]) != 0) << strip;
      EXPECT_EQ(faderPos[j], SendMessageA(MixerFaders[j], CSLM_GETPOS, 0, 0)) << strip;
      EXPECT_EQ(used ? j : 0, SendMessageA(MixerInSpinners[j], CSPM_GETVALUE, 0, 0)) << strip;
      EXPECT_EQ(0, SendMessageA(MixerInSpinners[j], CSPM_GETMIN, 0, 0)) << strip;
      // Spinner values count from 0, so a mono file leaves 0 as the one choice and eight channels
      // allow 0 to 7. Unused strips get the same range.
      EXPECT_EQ(c.Channels - 1, SendMessageA(MixerInSpinners[j], CSPM_GETMAX, 0, 0)) << strip;
      EXPECT_EQ(0, SendMessageA(MixerOutSpinners[j], CSPM_GETVALUE, 0, 0)) << strip;
      EXPECT_EQ(0, SendMessageA(MixerOutSpinners[j], CSPM_GETMIN, 0, 0)) << strip;
      // Opening resets the output value but does not set its range: 0 and 1 are the two channels a
      // mix can have.
      EXPECT_EQ(1, SendMessageA(MixerOutSpinners[j], CSPM_GETMAX, 0, 0)) << strip;
      EXPECT_EQ(used, IsWindowEnabled(MixerInSpinners[j]) != 0) << strip;
      EXPECT_EQ(used, IsWindowEnabled(MixerOutSpinners[j]) != 0) << strip;
    }
    EXPECT_EQ(1, SendMessageA(MixerChannelSpinner, CSPM_GETVALUE, 0, 0)) << name;
    EXPECT_EQ(1, SendMessageA(MixerChannelSpinner, CSPM_GETMIN, 0, 0)) << name;
    // The limit is the two channels of a stereo mix, even for a file of eight.
    EXPECT_EQ(c.Channels > 1 ? 2 : 1, SendMessageA(MixerChannelSpinner, CSPM_GETMAX, 0, 0)) << name;
    EXPECT_TRUE(IsWindowEnabled(MixerChannelSpinner)) << name;

    // Dragged only after the checks, so the new position is what the later files must leave alone.
    // The distances differ, 10, 13 and 31 pixels for faders 0, 1 and 7, so the three should not
    // end up at one position.
    if (c.DragFader >= 0) {
      faderPos[c.DragFader] = DragFaderDown(MixerFaders[c.DragFader], 10 + 3 * c.DragFader);
      EXPECT_LT(faderPos[c.DragFader], 100) << name;
    }
  }
  // A mono file allows only a mono mix, so the Mix button makes one.
  ClickSpinnerUp(MixerChannelSpinner);
  // The last file was mono, so the spinner's maximum is 1 and the click changes nothing.
  EXPECT_EQ(1, SendMessageA(MixerChannelSpinner, CSPM_GETVALUE, 0, 0));
  ClickButton(MixerMixButton);
  EXPECT_EQ(1, MixSound.nChannels);
}

TEST_F(MainWindowTest, TheMixButtonMixesExactlyWhatThePanelShows) {
  // 50 frames of a ramp: channel c of frame f holds ((37 f + 11 c) % 200 - 100) * 100.
  Open(WriteTestWav("quendrel_panel_mix.wav", 2, 16, 50));
  ASSERT_TRUE(IsSoundValid(&OriginalSound));
  // Other tests may leave faders lowered, and the right channel is expected to pass at full level.
  for (HWND fader : MixerFaders) DragFaderDown(fader, -200);  // back to 100
  ClickSpinnerUp(MixerChannelSpinner);
  // Sends input channel 1 to the mix's second channel; after an open, every strip feeds the first.
  ClickSpinnerUp(MixerOutSpinners[1]);
  const int fader = DragFaderDown(MixerFaders[0], 17);
  // Strictly between 0 and 100, so that the left channel is neither passed unchanged nor silenced
  // and the scaling can be seen.
  ASSERT_LT(fader, 100);
  ASSERT_GT(fader, 0);
  ClickButton(Mixer16BitButton);
  ASSERT_EQ(2, SendMessageA(MixerChannelSpinner, CSPM_GETVALUE, 0, 0));
  ASSERT_EQ(1, SendMessageA(MixerOutSpinners[1], CSPM_GETVALUE, 0, 0));
  ClickButton(MixerMixButton);

  ASSERT_TRUE(IsSoundValid(&MixSound));
  EXPECT_EQ(2, MixSound.nChannels);
  EXPECT_EQ(16, MixSound.wBitsPerSample);
  ASSERT_EQ(50, MixSound.NumSamples);
  for (int f = 0; f < 50; f++) {
    // Rebuilds the file's ramp. Frame 3 gives (111 - 100) * 100 = 1100 on the left and (122 - 100)
    // * 100 = 2200 on the right. With a fader at 80 the left would become 880, while the right
    // stays 2200.
    const int left = ((f * 37) % 200 - 100) * 100, right = ((f * 37 + 11) % 200 - 100) * 100;
    // The cast drops the fraction toward zero, and the product is formed in this order because
    // another grouping could round to a different whole number.
    EXPECT_EQ((int)(left * (fader * 0.01)), GetSample(&MixSound, 0, f)) << "frame " << f;
    EXPECT_EQ(right, GetSample(&MixSound, 1, f)) << "frame " << f;
  }
  // Puts back the full level and the 8-bit width; a later test asserts that mixes are made at 8
  // bits.
  DragFaderDown(MixerFaders[0], -200);
  ClickButton(Mixer8BitButton);
}

TEST_F(MainWindowTest, AFileThatOpensButCannotBeReadIsNotCalledEmpty) {
  // A file of 4096 bytes whose every read fails (the kernel's speed of the
  // loopback network device, which has none), as a file locked by another
  // program is on Windows.
  const std::string path = HostPath("/sys/class/net/lo/speed");
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) GTEST_SKIP() << "no file here whose reads fail";
  char byte;
  DWORD read = 0;
  // Tries the file before using it: the test needs one that opens, states a size above 0 and yet
  // fails to read. Where a read succeeds or the size is 0, it is skipped, since IsEmptyFile would
  // take a size of 0 for an empty file.
  BOOL readable = ReadFile(file, &byte, 1, &read, nullptr);
  DWORD size = GetFileSize(file, nullptr);
  CloseHandle(file);
  if (readable || size == 0) GTEST_SKIP() << "no file here whose reads fail";
  Open(WriteTestWav("quendrel_before_unreadable.wav", 1, 16, 30));
  // Comparing the address shows that the very same block is kept, not an equal sound read again.
  const BYTE *before = OriginalSound.SampleData;
  ScriptRun run = Open(path, "Status");
  ASSERT_EQ(1, run.StepsDone);
  // The image has length 0 but the file's size is not 0, so OpenSoundFile takes its text from
  // ReadStatusText and does not call the file empty.
  EXPECT_EQ("Unspecified error reading the file header", run.Texts[0]);
  EXPECT_EQ(before, OriginalSound.SampleData) << "the open sound was not kept";
}

// What a refused Open must leave as it was: the sounds and their memory,
// the title, the panel's settings and the Tools menu.
struct WindowSnapshot {
  // Plain copies that share the sample blocks with the globals. They must not be freed, and they
  // show a replaced block but not changed bytes within one.
  SoundData Original, Mix;
  std::string Title;
  std::vector<LRESULT> Panel;
  UINT Stereo;
};

WindowSnapshot Snapshot(HWND window) {
  WindowSnapshot shot;
  shot.Original = OriginalSound;
  shot.Mix = MixSound;
  shot.Title = WindowText(window);
  for (int j = 0; j < MIX_STRIP_COUNT; j++) {
    shot.Panel.push_back(SendMessageA(MixerFaders[j], CSLM_GETPOS, 0, 0));
    shot.Panel.push_back(IsWindowEnabled(MixerFaders[j]));
    shot.Panel.push_back(SendMessageA(MixerInSpinners[j], CSPM_GETVALUE, 0, 0));
    shot.Panel.push_back(SendMessageA(MixerInSpinners[j], CSPM_GETMAX, 0, 0));
    shot.Panel.push_back(SendMessageA(MixerOutSpinners[j], CSPM_GETVALUE, 0, 0));
    shot.Panel.push_back(IsWindowEnabled(MixerOutSpinners[j]));
  }
  shot.Panel.push_back(SendMessageA(MixerChannelSpinner, CSPM_GETVALUE, 0, 0));
  shot.Panel.push_back(SendMessageA(MixerChannelSpinner, CSPM_GETMAX, 0, 0));
  shot.Panel.push_back(SendMessageA(Mixer8BitButton, BM_GETCHECK, 0, 0));
  shot.Panel.push_back(SendMessageA(Mixer16BitButton, BM_GETCHECK, 0, 0));
  shot.Panel.push_back(IsWindowEnabled(Mixer16BitButton));
  shot.Stereo = GetMenuState(GetSubMenu(GetMenu(window), 1), IDM_MIX_STEREO, MF_BYCOMMAND);
  return shot;
}

TEST_F(MainWindowTest, AFileThatIsNotReadLeavesTheWorkAsItWas) {
  Open(WriteTestWav("quendrel_good.wav", 2, 16, 50));
  // The user's work: a panel set up by hand, and a stereo 16-bit mix of it.
  ClickSpinnerUp(MixerChannelSpinner);
  ClickSpinnerUp(MixerOutSpinners[1]);
  ClickButton(Mixer16BitButton);
  DragFaderDown(MixerFaders[0], 12);
  SendMessageA(window_, WM_COMMAND, IDM_MIX_STEREO, 0);
  ASSERT_TRUE(IsSoundValid(&MixSound));
  ASSERT_EQ(16, MixSound.wBitsPerSample);
  const std::vector<BYTE> mixed(MixSound.SampleData, MixSound.SampleData + MixSound.DataSize);
  const WindowSnapshot before = Snapshot(window_);
  const Bytes ulaw = RiffFile(Concat({Chunk("fmt ", FormatBody(7, 1, 8000, 8)), Chunk("data", Bytes{0xFF, 0x7F})}));
  struct Case {
    std::string Path;
    const char *Title;
    std::string Text;  // empty: any text
  } cases[] = {
      // The file and the system's reason under the headline.
      {TestPath("quendrel_no_such_file.wav"), "Error",
       std::string(TEXT_CANNOT_OPEN) + "\n" + TestPath("quendrel_no_such_file.wav") + "\nFile not found"},
      {WriteTestFile("quendrel_not_wave.wav", std::string("RIFF\x04\0\0\0MP3 ", 12)), "Status",
       ""},
      {WriteTestFile("quendrel_cut_header.wav", std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0", 22)),
       "Status", ""},
      // Read without complaint by the reader, but with nothing to mix.
      {WriteTestWav("quendrel_no_channels.wav", 0, 16, 10), "Status",
       "Error: The file has no channels"},
      {WriteTestWav("quendrel_four_bits.wav", 1, 4, 10), "Status",
       "Error: Samples of 4 bits are not supported"},
      {WriteTestFile("quendrel_empty.wav", ""), "Status", "Error: The file is empty"},
      {WriteTestFile("quendrel_text.wav", "Not a sound at all.\r\n"), "Status", "Error: Not a RIFF file"},
      {WriteTestFile("quendrel_rf64.wav", std::string("RF64\xFF\xFF\xFF\xFFWAVEds64\x1C\0\0\0", 20)), "Status",
       "Error: RF64 files are not supported"},
      {WriteTestFile("quendrel_rifx.wav", std::string("RIFX\0\0\0\x24WAVEfmt \0\0\0\x10\0\x01", 22)), "Status",
       "Error: Big-endian RIFX files are not supported"},
      // quendrel-cli reads its own mu-law files; the window does not.
      {WriteTestFile("quendrel_ulaw.wav", std::string(ulaw.begin(), ulaw.end())), "Status",
       "Error: File format not supported: WAVE_FORMAT_MULAW"},
  };
  for (const Case &c : cases) {
    ScriptRun run = Open(c.Path, c.Title);
    ASSERT_EQ(1, run.StepsDone) << c.Path;
    if (!c.Text.empty()) {
      EXPECT_EQ(c.Text, run.Texts[0]);
    }
    EXPECT_FALSE(run.Texts[0].empty());
    const WindowSnapshot after = Snapshot(window_);
    EXPECT_EQ(0, memcmp(&before.Original, &after.Original, sizeof(SoundData))) << c.Path;
    EXPECT_EQ(0, memcmp(&before.Mix, &after.Mix, sizeof(SoundData))) << c.Path;
    EXPECT_EQ(before.Title, after.Title) << c.Path;
    EXPECT_EQ(before.Panel, after.Panel) << c.Path;
    EXPECT_EQ(before.Stereo, after.Stereo) << c.Path;
    ASSERT_TRUE(IsSoundValid(&MixSound)) << c.Path;
    EXPECT_EQ(0, memcmp(mixed.data(), MixSound.SampleData, mixed.size())) << c.Path;
  }
  // The work goes on: the kept mix saves, and a good file replaces both.
  SaveWavChooser = ChooseFixedChoice;
  FixedChoice = TestPath("quendrel_kept_mix.wav");
  ScriptRun save = RunCommandWithDialogs(window_, IDM_SAVE_WAV, {});
  SaveWavChooser = ChooseSaveWavFile;
  EXPECT_EQ(0, save.StepsDone);
  SoundData back;
  ASSERT_EQ(WAVREAD_OK, ParseBytes(ReadFileBytes(FixedChoice), &back));
  ASSERT_EQ(mixed.size(), back.DataSize);
  EXPECT_EQ(0, memcmp(mixed.data(), back.SampleData, mixed.size()));
  FreeSoundData(&back);
  Open(WriteTestWav("quendrel_good_next.wav", 1, 8, 20));
  EXPECT_EQ(1, OriginalSound.nChannels);
  EXPECT_FALSE(IsSoundValid(&MixSound));
  EXPECT_EQ("Quendrel: quendrel_good_next.wav", WindowText(window_));
  DragFaderDown(MixerFaders[0], -200);
}

// What the window shows while the box is up.
std::string TitleUnderTheBox;
int FramesUnderTheBox = -1;
void NoteWindowAndPressOk(HWND dialog) {
  TitleUnderTheBox = WindowText(MainWindow);
  FramesUnderTheBox = IsSoundValid(&OriginalSound) ? OriginalSound.NumSamples : -1;
  PressOk(dialog);
}

TEST_F(MainWindowTest, AFileCutShortOpensWithWhatIsThereAndSaysSo) {
  // The head of a stereo 16-bit file whose data chunk states 262144 frames.
  Bytes samples;
  // A stereo 16-bit frame is 4 bytes, so these 56 bytes are 14 frames, while the stated 1048576
  // bytes would be 262144.
  for (int i = 0; i < 56; i++) samples.push_back((BYTE)(i * 5));
  const std::string path = TestPath("quendrel_cut_short.wav");
  ASSERT_TRUE(WriteFileBytes(path, RiffFile(Concat({Chunk("fmt ", FormatBody(1, 2, 8000, 16)),
                                                    ChunkWithSize("data", 1048576, samples, false)}))));
  ScriptRun run = OpenFileWithDialogs(window_, path, {{"Status", NoteWindowAndPressOk}});
  ASSERT_EQ(1, run.StepsDone);
  EXPECT_EQ("Warning: The file is cut short: 14 of the 262144 frames its header states are there", run.Texts[0]);
  // The box comes once the file is on show.
  EXPECT_EQ("Quendrel: quendrel_cut_short.wav", TitleUnderTheBox);
  EXPECT_EQ(14, FramesUnderTheBox);
  ASSERT_TRUE(IsSoundValid(&OriginalSound));
  EXPECT_EQ(0, memcmp(samples.data(), OriginalSound.SampleData, samples.size()));
  SendMessageA(window_, WM_COMMAND, IDM_MIX_MONO, 0);
  // The mix has the 14 frames that were read, not the number the header states.
  EXPECT_EQ(14, MixSound.NumSamples);
}

TEST_F(MainWindowTest, WidthsTheMixerCannotConvertOpenButAreNotMixed) {
  for (int bits : {12, 20, 32, 64}) {
    char name[64];
    snprintf(name, sizeof name, "quendrel_width_%d.wav", bits);
    ScriptRun open = Open(WriteTestWav(name, 1, bits, 40));
    EXPECT_EQ(0, open.StepsDone) << bits;
    ASSERT_TRUE(IsSoundValid(&OriginalSound)) << bits;
    EXPECT_EQ(bits, OriginalSound.wBitsPerSample);
    // The stereo item is greyed for a mono file, but the handler checks the sample width before
    // the channel count matters, so both commands give the same text.
    for (int id : {IDM_MIX_MONO, IDM_MIX_STEREO}) {
      ScriptRun run = RunCommandWithDialogs(window_, id, {{"Error", PressOk}});
      ASSERT_EQ(1, run.StepsDone) << bits;
      EXPECT_EQ(std::to_string(bits) + "-bit samples cannot be converted (8-, 16- and 24-bit PCM can)", run.Texts[0]);
      EXPECT_FALSE(IsSoundValid(&MixSound)) << bits;
    }
  }
}

// Widths of no whole bytes open with their frames counted by the block
// alignment: the information window says 9 for each file of 9 frames.
TEST_F(MainWindowTest, TheInformationWindowCountsOddWidthsByTheBlockAlignment) {
  const struct {
    unsigned Channels, Bits, BlockAlign;
  } cases[] = {{1, 12, 2}, {2, 20, 6}, {1, 36, 5}, {1, 45, 6}};
  for (const auto &c : cases) {
    const Bytes file = RiffFile(Concat({Chunk("fmt ", FormatBody(1, c.Channels, 8000, c.Bits, c.BlockAlign)),
                                        Chunk("data", Bytes(9 * c.BlockAlign, 0x11))}));
    ScriptRun open = Open(WriteTestFile("quendrel_odd_width.wav", std::string(file.begin(), file.end())));
    EXPECT_EQ(0, open.StepsDone) << c.Bits;
    ASSERT_EQ(c.Bits, OriginalSound.wBitsPerSample);
    InfoLines lines;
    FormatInfoLines(&OriginalSound, &MixSound, &lines);
    ASSERT_EQ(5, lines.Count[1]);
    EXPECT_STREQ("No. Samples 9", lines.Text[1][4]) << c.Bits;
  }
}

// A file with a loop in a smpl chunk after its data: the information
// window ends its second column with the loop, for the original and the mix.
TEST_F(MainWindowTest, TheInformationWindowShowsTheFilesLoop) {
  BYTE smpl[SAMPLE_LOOP_CHUNK_BODY];
  MakeSampleLoopBody(smpl, 8000, 2, 7);
  const Bytes file = RiffFile(Concat({Chunk("fmt ", FormatBody(1, 1, 8000, 16)), Chunk("data", Bytes(20, 0x11)),
                                      Chunk("smpl", Bytes(smpl, smpl + sizeof smpl))}));
  ScriptRun open = Open(WriteTestFile("quendrel_loop.wav", std::string(file.begin(), file.end())));
  EXPECT_EQ(0, open.StepsDone);
  SendMessageA(window_, WM_COMMAND, IDM_MIX_MONO, 0);
  ASSERT_TRUE(IsSoundValid(&MixSound));
  for (const SoundData *shown : {&OriginalSound, &MixSound}) {
    InfoLines lines;
    FormatInfoLines(shown, &MixSound, &lines);
    ASSERT_EQ(6, lines.Count[1]);
    EXPECT_STREQ("Loop: 2 to 7", lines.Text[1][5]);
  }
}

// An original far beyond what a 32-bit process can give its mix a block for:
// the Mix says it failed and how much it asked for, and leaves no mix.
TEST_F(MainWindowTest, AMixThatCannotHaveItsBlockSaysSo) {
  Open(WriteTestWav("quendrel_before_huge.wav", 2, 16, 50));
  // A valid mix has to exist first, so that the last checks show the failed one leaving nothing
  // behind.
  SendMessageA(window_, WM_COMMAND, IDM_MIX_MONO, 0);
  ASSERT_TRUE(IsSoundValid(&MixSound));
  // At 8 bits and one channel a frame takes one byte, which is what makes the frame count below
  // stand for about 2 GiB.
  ASSERT_EQ(8, GetMixBits());
  // Kept so the true length can be put back: only the numbers are changed, and the sample block
  // still holds just 50 frames.
  const SoundData opened = OriginalSound;
  OriginalSound.NumSamples = 0x7FFFFFFF;  // the frames of the mono 8-bit mix: 2 GiB
  // The marker's end is the index of the last frame, so it moves along with the count.
  OriginalSound.MarkerEnd = OriginalSound.NumSamples - 1;
  ScriptRun run = RunCommandWithDialogs(window_, IDM_MIX_MONO, {{"Error", PressOk}});
  // Restored before the first assertion, so that a failure cannot leave a record claiming frames
  // its block does not hold.
  OriginalSound = opened;
  ASSERT_EQ(1, run.StepsDone);
  EXPECT_EQ(std::string(TEXT_CANNOT_MIX) + "\nNot enough memory: 2147483648 bytes were asked for", run.Texts[0]);
  EXPECT_FALSE(IsSoundValid(&MixSound));
  ScriptRun save = RunCommandWithDialogs(window_, IDM_SAVE_WAV, {{"Error", PressOk}});
  ASSERT_EQ(1, save.StepsDone);
  EXPECT_EQ(TEXT_NOT_MIXED, save.Texts[0]);
}

TEST_F(MainWindowTest, CancellingTheOpenDialogLeavesBothSounds) {
  Open(WriteTestWav("quendrel_kept.wav", 2, 16, 50));
  SendMessageA(window_, WM_COMMAND, IDM_MIX_STEREO, 0);
  ASSERT_TRUE(IsSoundValid(&MixSound));
  // Cancelling returns before anything is loaded, so both sounds must keep the very same blocks.
  BYTE *original = OriginalSound.SampleData;
  BYTE *mix = MixSound.SampleData;
  ScriptRun run = RunCommandWithDialogs(window_, IDM_OPEN, {{"Open", PressCancel}});
  EXPECT_EQ(1, run.StepsDone);
  EXPECT_EQ(original, OriginalSound.SampleData);
  EXPECT_EQ(mix, MixSound.SampleData);
  EXPECT_TRUE(IsSoundValid(&MixSound));
}

TEST_F(MainWindowTest, ASaveOrExportThatCannotWriteIsReported) {
  Open(WriteTestWav("quendrel_save.wav", 2, 16, 50));
  SendMessageA(window_, WM_COMMAND, IDM_MIX_STEREO, 0);
  ASSERT_TRUE(IsSoundValid(&MixSound));
  SaveWavChooser = ChooseFixedChoice;
  SaveCChooser = ChooseFixedChoice;
  // The folder does not exist, so the write fails with \"path not found\", the reason looked up
  // below.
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
    // Removes what an earlier run may have left, so that finding the file afterwards proves this
    // run wrote it.
    DeleteFileA(good.c_str());
    FixedChoice = good;
    ScriptRun run = RunCommandWithDialogs(window_, c.Id, c.Steps);
    EXPECT_EQ(c.Steps.size(), (size_t)run.StepsDone) << c.Id;
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(good.c_str())) << c.Id;

    FixedChoice = unwritable;
    // The export still shows its options dialog before the write fails, so the error box is added
    // after the usual steps.
    std::vector<DialogStep> failing = c.Steps;
    failing.push_back({"Error", PressOk});
    run = RunCommandWithDialogs(window_, c.Id, failing);
    ASSERT_EQ(failing.size(), (size_t)run.StepsDone) << c.Id;
    // The first line, then the file and why it could not be written.
    char reason[256] = "";
    // The reason is asked of the system, so the expected text follows the language of the machine
    // that runs the test.
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_PATH_NOT_FOUND, 0,
                   reason, sizeof reason, nullptr);
    // System messages end in a full stop and a line break, which the program's text does not
    // carry; the loop below removes them from the end.
    std::string because = reason;
    while (!because.empty() && strchr("\r\n. ", because.back())) because.pop_back();
    EXPECT_EQ(std::string(TEXT_CANNOT_WRITE) + "\n" + unwritable + "\n" + because, run.Texts.back()) << c.Id;
  }
  SaveWavChooser = ChooseSaveWavFile;
  SaveCChooser = ChooseSaveCFile;
}

TEST_F(MainWindowTest, AltSlashAndAltQuestionMarkOpenTheAboutBox) {
  // Bit 29 of a character message's lParam says that Alt was down when the key was pressed.
  const LPARAM altDown = 1 << 29;
  // The characters go to the window with the focus: the main window, or a
  // control of the panel, which knows nothing of the About command.
  HWND spinner = MixerChannelSpinner;
  ASSERT_NE(nullptr, spinner);
  struct Case {
    HWND Focus;
    UINT Message;
    WPARAM Char;
    LPARAM Flags;
    int Opens;
  } cases[] = {
      {window_, WM_SYSCHAR, '/', altDown, 1},
      {window_, WM_SYSCHAR, '?', altDown, 1},
      {window_, WM_CHAR, '/', 0, 0},
      {spinner, WM_SYSCHAR, '/', altDown, 1},
      {spinner, WM_SYSCHAR, '?', altDown, 1},
  };
  // Messages left in the queue are handled first, so that the loop in each case deals with the
  // character posted for it.
  MSG stale;
  while (PeekMessageA(&stale, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&stale);
  for (const Case &c : cases) {
    SetFocus(c.Focus);
    ASSERT_EQ(c.Focus, GetFocus());
    // What holding Alt gives: the key down in the thread's key state and
    // the context bit in the character message.
    BYTE keys[256];
    GetKeyboardState(keys);
    BYTE menuKey = keys[VK_MENU];
    // The high bit of a key's state byte means the key is down; the other bits are left as they
    // were.
    if (c.Flags & altDown) keys[VK_MENU] |= 0x80;
    SetKeyboardState(keys);
    // The low bits of lParam are the repeat count, here one key press.
    PostMessageA(c.Focus, c.Message, c.Char, c.Flags | 1);
    std::vector<DialogStep> steps = {{"About", PressOk}};
    // The character is posted and then pumped through the program's own loop, since sending it
    // straight to the spinner would bypass whatever the loop does with Alt. The same step is
    // offered in every case, and StepsDone tells whether the About box came: 0 for a plain slash.
    ScriptRun run = RunWithDialogs(PumpThroughProgramLoop, nullptr, steps);
    // Puts Alt back as it was, or the cases that follow would run with the key held down.
    keys[VK_MENU] = menuKey;
    SetKeyboardState(keys);
    EXPECT_EQ(c.Opens, run.StepsDone) << (char)c.Char << (c.Focus == spinner ? " on the spinner" : "");
  }
  SetFocus(window_);
}

// Message sources for the loop: a quit message, or a failure of GetMessage,
// which fills in nothing.
BOOL WINAPI QuitWithSeven(LPMSG message, HWND, UINT, UINT) {
  // Behaves as GetMessage does on a quit: it returns 0 and leaves the exit code in wParam.
  memset(message, 0, sizeof *message);
  message->message = WM_QUIT;
  message->wParam = 7;
  return FALSE;
}

BOOL WINAPI FailingGetMessage(LPMSG message, HWND, UINT, UINT) {
  // The pattern would show up as the exit code if the loop read wParam after a failure. The result
  // -1 is not 0, so a loop that tested only for 0 would never end.
  memset(message, 0x5A, sizeof *message);
  return -1;
}

TEST(MessageLoopTest, EndsWithTheQuitMessagesCodeOrTheFailureCode) {
  struct Case {
    GetMessageProc Source;
    int ExitCode;
  } cases[] = {{QuitWithSeven, 7}, {FailingGetMessage, MESSAGE_LOOP_FAILED}};
  for (const Case &c : cases) {
    // The loop fetches its messages through this pointer, so each case can replace the source
    // without touching the thread's queue.
    GetNextMessage = c.Source;
    EXPECT_EQ(c.ExitCode, RunMessageLoop(nullptr));
  }
  // The real function has to be back before the last check, and for whatever runs the loop
  // afterwards.
  GetNextMessage = GetMessageA;
  // And the real one: the code posted with the quit message.
  PostQuitMessage(3);
  EXPECT_EQ(3, RunMessageLoop(nullptr));
}

}  // namespace
