// The zoom of the real main window: the View menu and its keys, the wheel
// that reaches the main window with the focus anywhere, and a new file
// that shows its whole sound.
#include <gtest/gtest.h>

#include <windows.h>

#include <string.h>

#include <string>
#include <vector>

#include "gui_test_support.h"
#include "main_commands.h"
#include "mixer_panel.h"
#include "program_state.h"
#include "resource.h"

namespace {

class ZoomCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = TestMainWindow();
    ASSERT_NE(nullptr, window_);
    // A window tall enough for graphs with lanes.
    SetWindowPos(window_, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_NOMOVE);
    OpenNamedFile(window_, WriteTestWav("quendrel_zoom.wav", 1, 16, 20000).c_str());
    SendMessageA(window_, WM_COMMAND, IDM_MIX_MONO, 0);
    ASSERT_TRUE(IsSoundValid(&MixSound));
    SetFocus(window_);
  }
  void TearDown() override {
    SendMessageA(window_, WM_COMMAND, IDM_WHOLE_SOUND, 0);
    SetFocus(window_);
  }
  // Ctrl and a key, through the program's own loop and accelerators.
  void CtrlKey(WPARAM key, bool shift = false) {
    BYTE keys[256];
    GetKeyboardState(keys);
    BYTE saved[256];
    memcpy(saved, keys, sizeof keys);
    keys[VK_CONTROL] |= 0x80;
    if (shift) keys[VK_SHIFT] |= 0x80;
    SetKeyboardState(keys);
    PostMessageA(GetFocus(), WM_KEYDOWN, key, 1);
    PumpThroughProgramLoop(nullptr);
    SetKeyboardState(saved);
  }
  static bool HasScrollBar(HWND graph) {
    return (GetWindowLongA(graph, GWL_STYLE) & WS_HSCROLL) != 0;
  }
  HWND window_ = nullptr;
};

TEST_F(ZoomCommandsTest, TheViewMenuComesAfterToolsWithItsTwoCommandsAndTheirKeys) {
  HMENU menu = GetMenu(window_);
  ASSERT_EQ(4, GetMenuItemCount(menu));
  const char *const popups[4] = {"&File", "&Tools", "&View", "&Help"};
  for (int i = 0; i < 4; i++) {
    char text[64] = "";
    GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(popups[i], text);
  }
  HMENU view = GetSubMenu(menu, 2);
  char text[64] = "";
  GetMenuStringA(view, IDM_ZOOM_MARKED, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ("&Zoom to Marked Section\tCtrl+Plus", text);
  GetMenuStringA(view, IDM_WHOLE_SOUND, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ("Show &Whole Sound\tCtrl+0", text);
}

TEST_F(ZoomCommandsTest, CtrlPlusZoomsToTheMarkedSectionAndCtrl0ShowsTheWholeSound) {
  // Each key, with the focus on the main window or on a control of the panel.
  struct Case {
    WPARAM Key;
    bool Shift;
  } zoomKeys[] = {{VK_OEM_PLUS, false}, {VK_OEM_PLUS, true}, {VK_ADD, false}};
  for (HWND focus : {window_, MixerChannelSpinner}) {
    for (const Case &c : zoomKeys) {
      MixSound.MarkerStart = 5000;
      MixSound.MarkerEnd = 5999;
      SetFocus(focus);
      CtrlKey(c.Key, c.Shift);
      EXPECT_EQ(5000, GraphViewFirst) << c.Key;
      EXPECT_EQ(1000, GraphViewFrames) << c.Key;
      EXPECT_TRUE(HasScrollBar(OriginalGraphWindow));
      EXPECT_TRUE(HasScrollBar(MixGraphWindow));
      CtrlKey('0');
      EXPECT_EQ(0, GraphViewFrames) << c.Key;
      EXPECT_FALSE(HasScrollBar(OriginalGraphWindow));
      EXPECT_FALSE(HasScrollBar(MixGraphWindow));
    }
  }
}

TEST_F(ZoomCommandsTest, TheWheelReachesTheGraphUnderThePointerWhereverTheFocusIs) {
  RECT graph;
  GetWindowRect(MixGraphWindow, &graph);
  LPARAM over = MAKELPARAM((graph.left + graph.right) / 2, (graph.top + graph.bottom) / 2);
  // Sent to the window with the focus, as the system sends it: a control of
  // the panel passes it up to the main window.
  SetFocus(MixerChannelSpinner);
  SendMessageA(MixerChannelSpinner, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), over);
  EXPECT_EQ(10000, GraphViewFrames);
  SendMessageA(window_, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WHEEL_DELTA), over);
  EXPECT_EQ(5000, GraphViewFrames);
  // Away from the graphs the wheel does nothing.
  RECT panel;
  GetWindowRect(MixerPanelWindow, &panel);
  SendMessageA(window_, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA),
               MAKELPARAM(panel.left + 5, panel.top + 5));
  EXPECT_EQ(5000, GraphViewFrames);
}

TEST_F(ZoomCommandsTest, ANewFileShowsItsWholeSoundAndANewMixKeepsTheZoom) {
  SendMessageA(window_, WM_COMMAND, IDM_ZOOM_MARKED, 0);
  MixSound.MarkerStart = 100;
  MixSound.MarkerEnd = 1099;
  SendMessageA(window_, WM_COMMAND, IDM_ZOOM_MARKED, 0);
  ASSERT_EQ(1000, GraphViewFrames);
  SendMessageA(window_, WM_COMMAND, IDM_MIX_MONO, 0);
  EXPECT_EQ(1000, GraphViewFrames);
  EXPECT_TRUE(HasScrollBar(MixGraphWindow));
  OpenNamedFile(window_, WriteTestWav("quendrel_zoom_next.wav", 2, 16, 3000).c_str());
  EXPECT_EQ(0, GraphViewFrames);
  EXPECT_FALSE(HasScrollBar(OriginalGraphWindow));
  EXPECT_FALSE(HasScrollBar(MixGraphWindow));
}

TEST_F(ZoomCommandsTest, ZoomingToTheMarkedSectionWithoutAMixSaysSo) {
  OpenNamedFile(window_, WriteTestWav("quendrel_zoom_unmixed.wav", 1, 16, 3000).c_str());
  std::vector<DialogStep> steps = {{"Error", PressOk}};
  ScriptRun run = RunCommandWithDialogs(window_, IDM_ZOOM_MARKED, steps);
  ASSERT_EQ(1, run.StepsDone);
  EXPECT_EQ(TEXT_NOT_MIXED, run.Texts.back());
  EXPECT_EQ(0, GraphViewFrames);
}

}  // namespace
