// The view both graphs share: the ranges the wheel, the scroll bar and the
// commands make, and the two real graph windows zoomed, scrolled, drawn and
// marked in step.
#include "graph_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "graph_geometry.h"
#include "graph_window.h"
#include "graph_test_support.h"
#include "program_state.h"
#include "test_canvas.h"
#include "test_host.h"

namespace {

// A graph 208 pixels wide: its lanes' insides are 200 columns, from 4.
GraphGeometry Geometry(LONG frames, LONG first, LONG shown) {
  SoundData sound = {};
  sound.nChannels = 1;
  sound.NumSamples = frames;
  RECT client = {0, 0, 208, 100};
  GraphViewFirst = first;
  GraphViewFrames = shown;
  GraphGeometry geometry = GetGraphGeometry(&client, &sound);
  GraphViewFirst = 0;
  GraphViewFrames = 0;
  return geometry;
}

TEST(GraphView, TheViewMapsFramesAndColumnsBothWays) {
  // 100 frames from 1000 in 200 columns: two columns a frame.
  GraphGeometry g = Geometry(5000, 1000, 100);
  EXPECT_TRUE(GraphIsZoomed(&g));
  EXPECT_EQ(4, GraphFrameX(&g, 1000));
  EXPECT_EQ(6, GraphFrameX(&g, 1001));
  EXPECT_EQ(202, GraphFrameX(&g, 1099));
  EXPECT_EQ(204, GraphFrameX(&g, 1100));
  EXPECT_EQ(2, GraphFrameX(&g, 999));  // before the view, left of the lanes' insides
  EXPECT_EQ(1000, GraphFrameAtX(&g, 4));
  EXPECT_EQ(1000, GraphFrameAtX(&g, 5));
  EXPECT_EQ(1050, GraphFrameAtX(&g, 104));
  EXPECT_EQ(1000, GraphFirstFrameFrom(&g, -50));
  EXPECT_EQ(1001, GraphFirstFrameFrom(&g, 5));
  EXPECT_EQ(1100, GraphFirstFrameFrom(&g, 204));
  // Far outside the view the columns stay within what GDI takes.
  EXPECT_GT(GraphFrameX(&g, 0), -(1 << 27));
  EXPECT_LT(GraphFrameX(&g, 2000000000), 1 << 27);
  // A view cut to the sound: past the end it is moved back, and one of the
  // whole length (or none) is the whole sound.
  g = Geometry(5000, 4990, 100);
  EXPECT_EQ(4900, g.First);
  EXPECT_EQ(100, g.Shown);
  const LONG whole[][2] = {{0, 0}, {0, 5000}, {7, 6000}};
  for (const auto &w : whole) {
    g = Geometry(5000, w[0], w[1]);
    EXPECT_FALSE(GraphIsZoomed(&g)) << w[1];
    EXPECT_EQ(0, g.First);
    EXPECT_EQ(5000, g.Shown);
  }
}

TEST(GraphView, TheWheelZoomsAroundThePointerBetweenTheDeepestZoomAndTheWholeSound) {
  struct Case {
    const char *What;
    LONG Frames, First, Shown;
    int X, Delta;
    LONG NewFirst, NewFrames;  // frames 0: the whole sound
  } cases[] = {
      {"a notch in halves the view about the pointer", 10000, 0, 0, 54, 120, 1250, 5000},
      {"at the left edge the first frame stays", 10000, 0, 0, 4, 120, 0, 5000},
      {"at the right edge the last frame stays under it", 10000, 0, 0, 203, 120, 4975, 5000},
      {"two notches at once", 10000, 0, 0, 104, 240, 3750, 2500},
      {"a notch out doubles it", 10000, 3750, 2500, 104, -120, 2500, 5000},
      {"out to the whole sound, and no further", 10000, 2500, 5000, 104, -120, 0, 0},
      {"the whole sound stays whole", 10000, 0, 0, 104, -360, 0, 0},
      {"in no deeper than 16 pixels a frame", 10000, 100, 20, 104, 120, 104, 13},
      {"at the deepest zoom nothing changes", 10000, 100, 13, 104, 120, 100, 13},
      {"a fine wheel's small turn still zooms", 10000, 100, 40, 4, 10, 100, 38},
      {"past the end the view is moved back in", 10000, 9000, 1000, 203, -120, 8000, 2000},
      {"a short sound cannot be zoomed", 10, 0, 0, 104, 120, 0, 0},
  };
  for (const Case &c : cases) {
    GraphGeometry g = Geometry(c.Frames, c.First, c.Shown);
    LONG under = GraphFrameAtX(&g, c.X);
    GraphRange range = GraphZoomedRange(&g, c.X, c.Delta);
    EXPECT_EQ(c.NewFirst, range.First) << c.What;
    EXPECT_EQ(c.NewFrames, range.Frames) << c.What;
    // The frame under the pointer is the same, unless the view had to move
    // back inside the sound.
    GraphGeometry after = Geometry(c.Frames, range.First, range.Frames);
    if (c.Frames == 10000 && c.NewFirst + c.NewFrames < 10000 && c.NewFirst > 0) {
      EXPECT_EQ(under, GraphFrameAtX(&after, c.X)) << c.What;
    }
  }
}

TEST(GraphView, ScrollingAndSectionsStayWithinTheSound) {
  GraphGeometry g = Geometry(10000, 1000, 500);
  const long long moves[][3] = {{100, 1100, 500}, {-2000, 0, 500}, {20000, 9500, 500}};
  for (const auto &m : moves) {
    GraphRange range = GraphScrolledRange(&g, m[0]);
    EXPECT_EQ(m[1], range.First) << m[0];
    EXPECT_EQ(m[2], range.Frames) << m[0];
  }
  GraphGeometry whole = Geometry(10000, 0, 0);
  EXPECT_EQ(0, GraphScrolledRange(&whole, 100).Frames);

  struct Section {
    LONG Start, End, First, Frames;
  } sections[] = {
      {1000, 1999, 1000, 1000},  // exactly the section
      {5000, 5000, 4994, 13},    // one frame: widened about it to the deepest zoom
      {0, 3, 0, 13},             // widened, at the start
      {9998, 9999, 9987, 13},    // and at the end
      {0, 9999, 0, 0},           // all of it: the whole sound
  };
  for (const Section &s : sections) {
    GraphRange range = GraphSectionRange(&g, s.Start, s.End);
    EXPECT_EQ(s.First, range.First) << s.Start << " to " << s.End;
    EXPECT_EQ(s.Frames, range.Frames) << s.Start << " to " << s.End;
  }
}

constexpr COLORREF kGrey = RGB(128, 128, 128);

// Two graphs on a host as the main window has them: the original's above
// without markers, the mix's below with them, both showing one sound here.
class GraphViewWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SetUpGraphResources());
    host_ = new TestHost(208, 220);
    InfoWindow = host_->AddChild("STATIC", 0, 200, 50, 20);
    OriginalGraphWindow = MakeGraph(0, 0);
    MixGraphWindow = MakeGraph(100, 1);
  }
  void TearDown() override {
    delete host_;
    InfoWindow = OriginalGraphWindow = MixGraphWindow = nullptr;
    GraphViewFirst = 0;
    GraphViewFrames = 0;
    GraphDragState = GRAPH_DRAG_NONE;
  }
  HWND MakeGraph(int y, int markersOn) {
    HWND graph = host_->AddChild(GraphClassName, 0, y, 208, 100, 0, WS_CHILD, "Quendrel");
    SendMessageA(graph, GWM_SETSOUND, 0, (LPARAM)&sound_.Sound);
    SendMessageA(graph, GWM_SETMARKERMODE, markersOn, 0);
    ShowWindow(graph, SW_SHOW);
    UpdateWindow(graph);
    return graph;
  }
  // The wheel turned over column x of graph, with the keys held.
  void Wheel(HWND graph, int x, int delta, WORD keys = 0, UINT message = WM_MOUSEWHEEL) {
    POINT point = {x, 30};
    ClientToScreen(graph, &point);
    SendMessageA(graph, message, MAKEWPARAM(keys, (WORD)(short)delta),
                 MAKELPARAM((WORD)(short)point.x, (WORD)(short)point.y));
  }
  void Mouse(UINT message, int x) {
    WPARAM keys = message == WM_LBUTTONDOWN ? MK_LBUTTON : message == WM_RBUTTONDOWN ? MK_RBUTTON : 0;
    SendMessageA(MixGraphWindow, message, keys, MAKELPARAM((WORD)(short)x, 30));
  }
  static bool HasScrollBar(HWND graph) {
    return (GetWindowLongA(graph, GWL_STYLE) & WS_HSCROLL) != 0;
  }
  static SCROLLINFO ScrollBar(HWND graph) {
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(graph, SB_HORZ, &info);
    return info;
  }
  void ExpectView(LONG first, LONG frames, const char *what) {
    EXPECT_EQ(first, GraphViewFirst) << what;
    EXPECT_EQ(frames, GraphViewFrames) << what;
    for (HWND graph : {OriginalGraphWindow, MixGraphWindow}) {
      EXPECT_EQ(frames != 0, HasScrollBar(graph)) << what;
      if (frames == 0) continue;
      SCROLLINFO info = ScrollBar(graph);
      EXPECT_EQ(0, info.nMin) << what;
      EXPECT_EQ(sound_.Sound.NumSamples - 1, info.nMax) << what;
      EXPECT_EQ((UINT)frames, info.nPage) << what;
      EXPECT_EQ(first, info.nPos) << what;
    }
  }

  TestSound sound_{1, 16, 10000};
  TestHost *host_ = nullptr;
};

TEST_F(GraphViewWindowTest, TheWheelZoomsAndScrollsBothGraphsInStep) {
  // Either graph zooms both; the mix's inside columns run from 4 to 204.
  Wheel(MixGraphWindow, 54, 120);
  ExpectView(1250, 5000, "a notch in on the mix");
  Wheel(OriginalGraphWindow, 54, 120, MK_CONTROL);
  ExpectView(1875, 2500, "Ctrl and a notch in on the original");
  // The client area lost the scroll bar's height, not its width.
  RECT client;
  GetClientRect(MixGraphWindow, &client);
  EXPECT_EQ(208, client.right);
  EXPECT_EQ(100 - GetSystemMetrics(SM_CYHSCROLL), client.bottom);
  // Shift and the wheel toward the user scroll on by an eighth of the view;
  // the tilted wheel to the right likewise.
  Wheel(MixGraphWindow, 54, -120, MK_SHIFT);
  ExpectView(1875 + 312, 2500, "Shift, a notch toward the user");
  Wheel(OriginalGraphWindow, 54, 120, MK_SHIFT);
  ExpectView(1875, 2500, "Shift, a notch away");
  Wheel(MixGraphWindow, 54, 120, 0, 0x020E);
  ExpectView(1875 + 312, 2500, "tilted right");
  Wheel(MixGraphWindow, 54, -120 * 40, MK_SHIFT);
  ExpectView(7500, 2500, "scrolled to the end");
  // Out again to the whole sound: no scroll bars, the full height back.
  Wheel(MixGraphWindow, 54, -240);
  ExpectView(0, 0, "out to the whole sound");
  GetClientRect(MixGraphWindow, &client);
  EXPECT_EQ(100, client.bottom);
  // The whole sound does not scroll.
  Wheel(MixGraphWindow, 54, -120, MK_SHIFT);
  ExpectView(0, 0, "Shift at the whole sound");
}

TEST_F(GraphViewWindowTest, TheScrollBarMovesTheViewOfBoth) {
  GraphRange range = {1000, 1600};
  SetGraphView(nullptr, &range);
  ExpectView(1000, 1600, "set");
  struct Step {
    int Code;
    LONG First;
  } steps[] = {{SB_LINERIGHT, 1100}, {SB_LINELEFT, 1000}, {SB_PAGERIGHT, 2600},
               {SB_PAGELEFT, 1000},  {SB_RIGHT, 8400},    {SB_LEFT, 0}};
  for (const Step &s : steps) {
    SendMessageA(OriginalGraphWindow, WM_HSCROLL, MAKEWPARAM(s.Code, 0), 0);
    ExpectView(s.First, 1600, "scroll code");
  }
}

TEST_F(GraphViewWindowTest, TheWholeSoundAndTheMarkedSectionAsCommands) {
  // The commands work on the program's mix.
  SoundData saved = MixSound;
  MixSound = sound_.Sound;
  MixSound.MarkerStart = 3000;
  MixSound.MarkerEnd = 3999;
  ASSERT_EQ(1, ZoomToMarkedSection());
  ExpectView(3000, 1000, "zoomed to the section");
  ShowWholeSound();
  ExpectView(0, 0, "the whole sound");
  MixSound.DataFound = 0;
  EXPECT_EQ(0, ZoomToMarkedSection());
  ExpectView(0, 0, "no mix, no zoom");
  MixSound = saved;
}

TEST_F(GraphViewWindowTest, MarkersAreSetToTheFrameInAZoomedViewAndStopAtItsEdges) {
  // 20 frames from 4000 in 200 columns: ten columns a frame.
  GraphRange range = {4000, 20};
  SetGraphView(nullptr, &range);
  sound_.Sound.MarkerStart = 100;
  sound_.Sound.MarkerEnd = 9000;
  Mouse(WM_LBUTTONDOWN, 4 + 10 * 7 + 9);  // the last column of frame 4007
  Mouse(WM_LBUTTONUP, 4 + 10 * 7 + 9);
  EXPECT_EQ(4007, sound_.Sound.MarkerStart);
  EXPECT_EQ(9000, sound_.Sound.MarkerEnd) << "the end marker outside the view stays";
  Mouse(WM_RBUTTONDOWN, 4 + 10 * 12);
  Mouse(WM_RBUTTONUP, 4 + 10 * 12);
  EXPECT_EQ(4012, sound_.Sound.MarkerEnd);
  // Dragged past the edges, each stops at the view's first or last frame.
  Mouse(WM_LBUTTONDOWN, 50);
  Mouse(WM_MOUSEMOVE, -500);
  Mouse(WM_LBUTTONUP, -500);
  EXPECT_EQ(4000, sound_.Sound.MarkerStart);
  Mouse(WM_RBUTTONDOWN, 150);
  Mouse(WM_MOUSEMOVE, 30000);
  Mouse(WM_RBUTTONUP, 30000);
  EXPECT_EQ(4019, sound_.Sound.MarkerEnd);
  // Zooming moves no marker.
  Wheel(MixGraphWindow, 104, -120);
  EXPECT_EQ(4000, sound_.Sound.MarkerStart);
  EXPECT_EQ(4019, sound_.Sound.MarkerEnd);
}

TEST_F(GraphViewWindowTest, AZoomedGraphDrawsTheFramesInViewAcrossItsWidth) {
  // Silence but one full-scale frame, 1000: at the whole sound it lies at
  // column 4 + 200 * 1000 / 10000 = 24; in a view of 12 frames from 995 at
  // 4 + 200 * 5 / 12 = 87, where the line climbs to it from the middle.
  sound_.Set(0, 1000, 32767);
  sound_.Sound.MarkerStart = 990;
  sound_.Sound.MarkerEnd = 1001;
  GraphRange range = {995, 12};
  SetGraphView(nullptr, &range);
  TestCanvas canvas(208, 100, kGrey);
  SendMessageA(MixGraphWindow, WM_PRINTCLIENT, (WPARAM)canvas.Dc, PRF_CLIENT);
  GdiFlush();
  RECT client;
  GetClientRect(MixGraphWindow, &client);
  int top = 4, bottom = client.bottom - 4, middle = (top + bottom) / 2;
  int spike = GraphSampleY(16, 32767, top, bottom);
  const COLORREF white = RGB(255, 255, 255), red = RGB(255, 0, 0);
  EXPECT_EQ(white, canvas.At(87, spike));
  EXPECT_NE(white, canvas.At(24, spike));
  EXPECT_EQ(white, canvas.At(4, middle));     // frame 995, at the left edge
  EXPECT_EQ(white, canvas.At(203, middle));   // on into frame 1007, at the right edge
  // The start marker lies before the view: not drawn; the end marker is
  // frame 1001's red line at 4 + 200 * 6 / 12 = 104.
  EXPECT_EQ(red, canvas.At(104, top + 2));
  int reds = 0;
  for (int x = 4; x < 204; x++) reds += canvas.At(x, top + 2) == red;
  EXPECT_EQ(1, reds);
  // The lanes' bevels are whole: the segments in and out are cut at their edges.
  for (int y = 4; y < bottom; y++) {
    EXPECT_EQ(RGB(0, 0, 255), canvas.At(3, y)) << y;
    EXPECT_EQ(RGB(255, 255, 255), canvas.At(204, y)) << y;
  }
}

}  // namespace
