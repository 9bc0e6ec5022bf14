// The section marked by the keyboard on the real main window's mix graph:
// Tab reaches the graph, its keys mark what the mouse marks under the same
// order rules, and the information window's line follows.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "cust_spinner.h"
#include "graph_geometry.h"
#include "graph_view.h"
#include "graph_window.h"
#include "gui_test_support.h"
#include "main_commands.h"
#include "mixer_panel.h"
#include "program_state.h"
#include "resource.h"
#include "test_canvas.h"

namespace {

constexpr LONG kFrames = 20000;

void Click(UINT down, UINT up, int x) {
  RECT client;
  GetClientRect(MixGraphWindow, &client);
  LPARAM at = MAKELPARAM(x, client.bottom / 2);
  SendMessageA(MixGraphWindow, down, down == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON, at);
  SendMessageA(MixGraphWindow, up, 0, at);
  PumpThroughProgramLoop(nullptr);
}

GraphGeometry MixGeometry() {
  RECT client;
  GetClientRect(MixGraphWindow, &client);
  return GetGraphGeometry(&client, &MixSound);
}

// The information window's paints, counted by a procedure put in front of
// its own while a test runs.
int InfoPaints = 0;
WNDPROC InfoProcedure = nullptr;

LRESULT CALLBACK CountInfoPaints(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) InfoPaints++;
  return CallWindowProcA(InfoProcedure, window, message, wParam, lParam);
}

// Whether the information window repainted since the last call: its
// marker line follows the markers.
bool InfoWindowRepainted() {
  bool repainted = InfoPaints > 0;
  InfoPaints = 0;
  return repainted;
}

class KeyboardMarkingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = TestMainWindow();
    ASSERT_NE(nullptr, window_);
    SetWindowPos(window_, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_NOMOVE);
    OpenNamedFile(window_, WriteTestWav("quendrel_marking.wav", 1, 16, kFrames).c_str());
    SendMessageA(window_, WM_COMMAND, IDM_MIX_MONO, 0);
    ASSERT_TRUE(IsSoundValid(&MixSound));
    GraphRange view = {5000, 1000};
    SetGraphView(nullptr, &view);
    PumpThroughProgramLoop(nullptr);
    SetFocus(MixGraphWindow);
    InfoProcedure = (WNDPROC)SetWindowLongPtrA(InfoWindow, GWLP_WNDPROC, (LONG_PTR)CountInfoPaints);
    PumpThroughProgramLoop(nullptr);
    InfoPaints = 0;
  }
  void TearDown() override {
    SetWindowLongPtrA(InfoWindow, GWLP_WNDPROC, (LONG_PTR)InfoProcedure);
    ShowWholeSound();
    SetFocus(window_);
    PumpThroughProgramLoop(nullptr);
  }
  void Mark(LONG start, LONG end) {
    MixSound.MarkerStart = start;
    MixSound.MarkerEnd = end;
  }
  HWND window_ = nullptr;
};

TEST_F(KeyboardMarkingTest, TheKeysMarkWhatTheMouseMarks) {
  GraphGeometry geometry = MixGeometry();
  ASSERT_EQ(5000, geometry.First);
  ASSERT_EQ(1000, geometry.Shown);
  Click(WM_LBUTTONDOWN, WM_LBUTTONUP, GraphFrameX(&geometry, 5013));
  Click(WM_RBUTTONDOWN, WM_RBUTTONUP, GraphFrameX(&geometry, 5980));
  const LONG start = MixSound.MarkerStart, end = MixSound.MarkerEnd;
  ASSERT_GT(start, 5000);
  ASSERT_LT(end, 5999);
  SetFocus(MixGraphWindow);

  // The same frames by the keys: Home and Right to the start, End and
  // Shift+Left to the end; the information window follows each key.
  Mark(0, kFrames - 1);
  InfoWindowRepainted();
  PressKey(VK_HOME);
  EXPECT_EQ(5000, MixSound.MarkerStart);
  EXPECT_TRUE(InfoWindowRepainted());
  for (LONG f = 5000; f < start; f++) PressKey(VK_RIGHT);
  EXPECT_TRUE(InfoWindowRepainted());
  PressKey(VK_END);
  EXPECT_EQ(5999, MixSound.MarkerEnd);
  EXPECT_TRUE(InfoWindowRepainted());
  for (LONG f = 5999; f > end; f--) PressKey(VK_LEFT, kShift);
  EXPECT_EQ(start, MixSound.MarkerStart);
  EXPECT_EQ(end, MixSound.MarkerEnd);
  EXPECT_TRUE(InfoWindowRepainted());
  // A key that marks nothing leaves it.
  PressKey(VK_UP);
  EXPECT_FALSE(InfoWindowRepainted());
  EXPECT_EQ(5000, GraphViewFirst) << "the view stays";
}

TEST_F(KeyboardMarkingTest, TheKeysKeepTheMarkersInOrderAndInTheSound) {
  // The markers put at Start and End, the key pressed: where they stand.
  struct Case {
    LONG Start, End;
    WPARAM Key;
    int Modifiers;
    LONG NewStart, NewEnd;
  };
  const auto expectMarkers = [this](const Case &c) {
    Mark(c.Start, c.End);
    PressKey(c.Key, c.Modifiers);
    EXPECT_EQ(c.NewStart, MixSound.MarkerStart) << c.Start << " " << c.Key << " " << c.Modifiers;
    EXPECT_EQ(c.NewEnd, MixSound.MarkerEnd) << c.Start << " " << c.Key << " " << c.Modifiers;
  };
  const Case cases[] = {
      {5100, 5500, VK_RIGHT, 0, 5101, 5500},
      {5100, 5500, VK_LEFT, 0, 5099, 5500},
      {5100, 5500, VK_RIGHT, kShift, 5100, 5501},
      {5100, 5500, VK_LEFT, kShift, 5100, 5499},
      // Ctrl: a tenth of the view.
      {5100, 5500, VK_RIGHT, kCtrl, 5200, 5500},
      {5100, 5500, VK_LEFT, kCtrl | kShift, 5100, 5400},
      // As with the mouse, a marker does not reach the other one.
      {5100, 5101, VK_RIGHT, 0, 5100, 5101},
      {5100, 5101, VK_LEFT, kShift, 5100, 5101},
      {5100, 5150, VK_RIGHT, kCtrl, 5100, 5150},
      {5500, 5600, VK_HOME, 0, 5000, 5600},
      {5100, 5200, VK_END, 0, 5100, 5999},
      // Home with the end marker before the view moves nothing.
      {4000, 4500, VK_HOME, 0, 4000, 4500},
  };
  for (const Case &c : cases) expectMarkers(c);
  // At the ends of the sound, shown whole: a tenth of it with Ctrl.
  ShowWholeSound();
  const Case edges[] = {
      {0, 100, VK_LEFT, 0, 0, 100},
      {0, 100, VK_LEFT, kCtrl, 0, 100},
      {100, kFrames - 1, VK_RIGHT, kShift, 100, kFrames - 1},
      {100, kFrames - 1, VK_RIGHT, kShift | kCtrl, 100, kFrames - 1},
      {100, 10000, VK_RIGHT, kCtrl, 2100, 10000},
  };
  for (const Case &c : edges) expectMarkers(c);
}

TEST_F(KeyboardMarkingTest, AMarkerMovedOutOfTheViewScrollsTheViewToIt) {
  Mark(5000, 5500);
  PressKey(VK_LEFT);
  EXPECT_EQ(4999, MixSound.MarkerStart);
  EXPECT_EQ(4999, GraphViewFirst);
  Mark(5100, 5999 - 1);
  PressKey(VK_RIGHT, kShift | kCtrl);
  EXPECT_EQ(6098, MixSound.MarkerEnd);
  EXPECT_EQ(6098 - 999, GraphViewFirst);
}

// With the focus on the mix's graph the wheel comes to it wherever the
// pointer is: it zooms the graph under the pointer, and nothing elsewhere.
TEST_F(KeyboardMarkingTest, WithTheGraphsFocusTheWheelStillGoesByThePointer) {
  ShowWholeSound();
  RECT panel, original;
  GetWindowRect(MixerPanelWindow, &panel);
  GetWindowRect(OriginalGraphWindow, &original);
  SendMessageA(MixGraphWindow, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(panel.left + 5, panel.top + 5));
  EXPECT_EQ(0, GraphViewFrames);
  SendMessageA(MixGraphWindow, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA),
               MAKELPARAM(original.left + 20, (original.top + original.bottom) / 2));
  EXPECT_EQ(kFrames / 2, GraphViewFrames);
}

// The graph's client area painted with and without the focus frame: they
// differ on its edges only.
TEST_F(KeyboardMarkingTest, TabReachesTheMixGraphAfterMixAndShowsItsFocus) {
  SetFocus(MixerMixButton);
  PressKey(VK_TAB);
  ASSERT_EQ(MixGraphWindow, GetFocus());
  char className[64] = "";
  GetClassNameA(GetFocus(), className, sizeof className);
  EXPECT_STREQ(GraphClassName, className);
  const GraphWindowData *data = (const GraphWindowData *)GetWindowLongPtrA(MixGraphWindow, 0);
  EXPECT_EQ(1, data->FocusShown);
  RECT client;
  GetClientRect(MixGraphWindow, &client);
  TestCanvas focused(client.right, client.bottom, RGB(0, 0, 0));
  SendMessageA(MixGraphWindow, WM_PRINTCLIENT, (WPARAM)focused.Dc, PRF_CLIENT);

  PressKey(VK_TAB);
  EXPECT_EQ(MixerInSpinners[0], GetFocus());
  EXPECT_EQ(0, data->FocusShown);
  TestCanvas plain(client.right, client.bottom, RGB(0, 0, 0));
  SendMessageA(MixGraphWindow, WM_PRINTCLIENT, (WPARAM)plain.Dc, PRF_CLIENT);
  int edges = 0, inside = 0;
  for (int y = 0; y < client.bottom; y++)
    for (int x = 0; x < client.right; x++) {
      if (focused.At(x, y) == plain.At(x, y)) continue;
      bool edge = x == 0 || y == 0 || x == client.right - 1 || y == client.bottom - 1;
      (edge ? edges : inside)++;
    }
  EXPECT_GT(edges, client.right);
  EXPECT_EQ(0, inside);

  PressKey(VK_TAB, kShift);
  EXPECT_EQ(MixGraphWindow, GetFocus());
  PressKey(VK_TAB, kShift);
  EXPECT_EQ(MixerMixButton, GetFocus());

  // Without a mix there is nothing to mark: Tab goes round past the graph.
  OpenNamedFile(window_, WriteTestWav("quendrel_marking_unmixed.wav", 1, 16, 100).c_str());
  ASSERT_FALSE(IsSoundValid(&MixSound));
  SetFocus(MixerMixButton);
  PressKey(VK_TAB);
  EXPECT_EQ(MixerInSpinners[0], GetFocus());
}

}  // namespace
