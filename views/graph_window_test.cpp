// The graph window for real: its messages, its geometry, what it draws, and
// the markers moved by the mouse messages a user's clicks and drags produce.
#include "graph_window.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "graph_geometry.h"
#include "graph_painter.h"
#include "graph_polyline.h"
#include "graph_test_support.h"
#include "program_state.h"
#include "test_canvas.h"
#include "test_host.h"
#include "test_sound.h"

namespace {

// The background colour expected wherever no lane, waveform or marker is drawn. It is also the pen
// colour of channel index 7, so a check that tells that channel's waveform from the background
// proves nothing.
constexpr COLORREF kGrey = RGB(128, 128, 128);

GraphWindowData *DataOf(HWND graph) { return (GraphWindowData *)GetWindowLongPtrA(graph, 0); }

// The client is 108 pixels wide so that the four-pixel bevel on either side leaves exactly 100
// plot columns, x 4 to 103. A frame's x is then 4 + frame * 100 / frames, cut to a whole number:
// frame 505 of 1000 gives 4 + 50 = 54. The way back is (x - 4) * frames / 100, so x 103 gives
// frame 990, the first of its column, and not 999.
TEST(GraphGeometry, LanesPlotAreaAndTheMappingsInBothDirections) {
  SoundData sound = {};
  sound.nChannels = 3;
  sound.NumSamples = 1000;
  RECT client = {0, 0, 108, 100};
  GraphGeometry g = GetGraphGeometry(&client, &sound);
  // Three lanes of 33 rows; row 99 belongs to none.
  EXPECT_EQ(33, g.LaneHeight);
  RECT third = GraphLaneOuter(&g, 2);
  EXPECT_EQ(66, third.top);
  EXPECT_EQ(99, third.bottom);
  RECT inner = GraphLaneInner(&g, 2);
  EXPECT_EQ(4, inner.left);
  EXPECT_EQ(70, inner.top);
  EXPECT_EQ(104, inner.right);
  EXPECT_EQ(95, inner.bottom);
  EXPECT_EQ(4, g.Left);
  EXPECT_EQ(104, g.Right);

  // A window smaller than 50 pixels plots as if it were 50.
  RECT tiny = {0, 0, 30, 12};
  sound.nChannels = 1;
  GraphGeometry small = GetGraphGeometry(&tiny, &sound);
  EXPECT_EQ(50, small.Plot.right);
  EXPECT_EQ(50, small.Plot.bottom);
  EXPECT_EQ(46, small.Right);

  // Frames to x and back; products in 64 bits for long sounds.
  struct Mapping {
    LONG Frames;
    LONG Frame;
    int X;
    int MouseX;
    LONG FrameAtMouse;
  } mappings[] = {
      {1000, 0, 4, 4, 0},         {1000, 999, 103, 103, 990},   {1000, 505, 54, -20, -240},
      {1000, 10, 5, 150, 1460},   {10, 3, 34, 37, 3},           {10, 9, 94, 104, 10},
      {2000000000, 1999999999, 103, 54, 1000000000},
      // Far outside: the frame stays beyond the sound's end, not wrapped.
      {2000000000, 0, 4, 30000, LONG_MAX},     {2000000000, 0, 4, -30000, LONG_MIN},
  };
  for (const Mapping &m : mappings) {
    sound.NumSamples = m.Frames;
    GraphGeometry geometry = GetGraphGeometry(&client, &sound);
    EXPECT_EQ(m.X, GraphFrameX(&geometry, m.Frame)) << m.Frames << " frames, frame " << m.Frame;
    EXPECT_EQ(m.FrameAtMouse, GraphFrameAtX(&geometry, m.MouseX)) << m.Frames << " at " << m.MouseX;
    // The first frame from an x is the one whose x is the first at or past it.
    for (int x = geometry.Left - 2; x <= geometry.Right + 1 && m.Frames < 100000; x++) {
      LONG first = GraphFirstFrameFrom(&geometry, x);
      // Right of the last frame's x there is no frame to find, so the result may equal the frame
      // count and has no x to check. With 10 frames the last one lies at x 94, and columns 95 and
      // up take this way out.
      if (first < m.Frames) {
        EXPECT_GE(GraphFrameX(&geometry, first), x);
      }
      if (first > 0) {
        EXPECT_LT(GraphFrameX(&geometry, first - 1), x);
      }
    }
  }
}

// Zero level, 128 at 8 bits and 0 at 16, belongs on the middle row: (4 + 96) / 2 = 50. The largest
// value must stay inside the lane, on row 95, since the bottom 96 is already bevel. A 16-bit -1
// shares row 50 with 0, so rounding goes toward the middle. The last two cases have their bottom
// above their top, as a lane too low for its bevels would, and must still give a row between the
// two.
TEST(GraphGeometry, SampleValuesLieLowerAsTheyGrow) {
  struct Case {
    int Bits, Value, Top, Bottom, Y;
  } cases[] = {
      {8, 0, 4, 96, 4},          {8, 128, 4, 96, 50},       {8, 255, 4, 96, 95},
      {16, -32768, 4, 96, 4},    {16, 0, 4, 96, 50},        {16, 32767, 4, 96, 95},
      {16, -1, 4, 96, 50},       {24, -8388608, 4, 95, 4},  {24, 8388607, 4, 95, 93},
      {32, 12345, 4, 96, 50},    {16, 32767, 10, 6, 7},     {8, 255, 10, 6, 7},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.Y, GraphSampleY(c.Bits, c.Value, c.Top, c.Bottom))
        << c.Bits << " bits, value " << c.Value << " in " << c.Top << ".." << c.Bottom;
}

// Gives each test a host window, the graph resources and a plain static control standing in as
// InfoWindow, whose update region shows whether the graph invalidated it. InfoWindow and
// GraphDragState are globals, so TearDown resets both; a drag left running by one test would
// otherwise carry over into the next.
class GraphWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failure here returns from SetUp at once and the test body is skipped, but TearDown still
    // runs. That is why host_ starts out null: deleting a null pointer does nothing.
    ASSERT_TRUE(SetUpGraphResources());
    host_ = new TestHost(400, 200);
    InfoWindow = host_->AddChild("STATIC", 300, 150, 50, 20);
  }
  void TearDown() override {
    delete host_;
    InfoWindow = nullptr;
    GraphDragState = GRAPH_DRAG_NONE;
  }

  // A shown graph window at the host's top left showing sound.
  HWND MakeGraph(int width, int height, SoundData *sound, int markersOn) {
    // Created hidden, because neither message below repaints. The sound and the marker mode are in
    // place before the first paint, and UpdateWindow then does that paint at once, so an update
    // region found later comes from the test's own steps.
    HWND graph = host_->AddChild(GraphClassName, 0, 0, width, height, 0, WS_CHILD, "Quendrel");
    SendMessageA(graph, GWM_SETSOUND, 0, (LPARAM)sound);
    SendMessageA(graph, GWM_SETMARKERMODE, markersOn, 0);
    ShowWindow(graph, SW_SHOW);
    UpdateWindow(graph);
    return graph;
  }

  // What the window draws, through WM_PRINTCLIENT.
  void Print(HWND graph, TestCanvas *canvas) {
    // A colour used by neither the graph nor its background. A pixel the window fails to paint
    // keeps it and so cannot pass for background.
    canvas->Fill(RGB(1, 2, 3));
    SendMessageA(graph, WM_PRINTCLIENT, (WPARAM)canvas->Dc, PRF_CLIENT);
    // GDI may hold drawing calls back in a batch; they must be carried out before the canvas's
    // pixels are compared.
    GdiFlush();
  }

  TestHost *host_ = nullptr;
};

TEST_F(GraphWindowTest, StoresTheSoundAndTheMarkerModeWithoutRepainting) {
  HWND graph = host_->AddChild(GraphClassName, 0, 0, 200, 100, 0, WS_CHILD | WS_VISIBLE,
                               "Quendrel");
  ASSERT_NE(nullptr, graph);
  char text[32] = "";
  GetWindowTextA(graph, text, sizeof text);
  EXPECT_STREQ("Quendrel", text);
  GraphWindowData *data = DataOf(graph);
  ASSERT_NE(nullptr, data);
  EXPECT_EQ(nullptr, data->Sound);
  EXPECT_EQ(0, data->MarkersOn);
  EXPECT_EQ(RGB(255, 255, 255), data->HighlightColor);
  EXPECT_EQ(RGB(128, 128, 255), data->BandColor);
  EXPECT_EQ(RGB(0, 0, 255), data->ShadowColor);
  EXPECT_EQ(RGB(255, 0, 0), data->MarkerColor);
  EXPECT_EQ(RGB(0, 0, 0), data->MarkerEdgeColor);

  TestSound sound(1, 16, 10);
  // The 99 is a wParam that has to be ignored, and 5 is a nonzero mode other than 1. The check on
  // MarkersOn asks just for nonzero, so it holds whether the flag is kept as 5 or turned into 1.
  EXPECT_EQ(0, SendMessageA(graph, GWM_SETSOUND, 99, (LPARAM)&sound.Sound));
  EXPECT_EQ(0, SendMessageA(graph, GWM_SETMARKERMODE, 5, 0));
  EXPECT_EQ(&sound.Sound, data->Sound);
  EXPECT_NE(0, data->MarkersOn);
  RECT update;
  EXPECT_FALSE(GetUpdateRect(graph, &update, FALSE));
  SendMessageA(graph, GWM_SETMARKERMODE, 0, 0);
  EXPECT_EQ(0, data->MarkersOn);
}

// Both ways of having no sound are covered: a null record, and a record with samples whose
// DataFound is 0. The markers are on, so they must stay away as well. The count of 120 * 60 grey
// pixels also shows that the background is still filled in over the canvas's own colour.
TEST_F(GraphWindowTest, DrawsNothingWithoutAValidSound) {
  TestSound sound(1, 16, 100);
  sound.Sound.DataFound = 0;
  SoundData *sounds[] = {nullptr, &sound.Sound};
  for (SoundData *s : sounds) {
    HWND graph = MakeGraph(120, 60, s, 1);
    TestCanvas canvas(120, 60, kGrey);
    Print(graph, &canvas);
    EXPECT_EQ(120 * 60, canvas.Count(kGrey));
    DestroyWindow(graph);
  }
}

// With 8 channels in 200 rows each lane has 25 rows. Lane 0 has its inside from row 4 up to but
// not including row 21, so its line belongs on row (4 + 21) / 2 = 12. The 5000 frames put 25 in
// each of the 200 columns, so the columns sampled 25 apart must hold a line drawn from many
// frames. Markers are off because their lines would cross the middle row.
TEST_F(GraphWindowTest, SilenceLiesOnTheMiddleOfEachLaneInItsChannelsColour) {
  struct Case {
    int Bits, Channels, Silence;
  } cases[] = {{16, 1, 0}, {8, 1, 128}, {16, 2, 0}, {8, 8, 128}};
  for (const Case &c : cases) {
    TestSound sound(c.Channels, c.Bits, 5000);
    for (LONG f = 0; f < 5000; f++)
      for (int k = 0; k < c.Channels; k++) sound.Set(k, f, c.Silence);
    HWND graph = MakeGraph(208, 200, &sound.Sound, 0);
    TestCanvas canvas(208, 200, kGrey);
    Print(graph, &canvas);
    int laneHeight = 200 / c.Channels;
    for (int k = 0; k < c.Channels; k++) {
      int top = k * laneHeight + 4, bottom = (k + 1) * laneHeight - 4;
      int middle = (top + bottom) / 2;
      COLORREF pen = GraphTestChannelColors[k];
      for (int x = 4; x < 204; x += 25)
        EXPECT_EQ(pen, canvas.At(x, middle)) << c.Bits << " bits, lane " << k << ", x " << x;
      // One row, nothing above or below it; channel 7's grey is the background.
      if (pen != kGrey && middle > top) {
        EXPECT_NE(pen, canvas.At(100, middle - 1)) << k;
      }
    }
    DestroyWindow(graph);
  }
}

// A sound of no frames is still valid, so its lanes are drawn while the waveform and the markers
// are left out. The bevel's inner ring has the outer one's colours swapped, blue on top and white
// at the right. Column 116 is the first one right of the inside, being 120 - 4.
TEST_F(GraphWindowTest, LanesHaveTheirBevelsAndRowsLeftOverStayEmpty) {
  TestSound sound(3, 16, 0);
  HWND graph = MakeGraph(120, 100, &sound.Sound, 1);
  TestCanvas canvas(120, 100, kGrey);
  Print(graph, &canvas);
  for (int k = 0; k < 3; k++) {
    int top = 33 * k, bottom = top + 33;
    EXPECT_EQ(RGB(255, 255, 255), canvas.At(60, top)) << k;            // outer top
    EXPECT_EQ(RGB(0, 0, 255), canvas.At(60, bottom - 1)) << k;         // outer bottom
    EXPECT_EQ(RGB(128, 128, 255), canvas.At(60, top + 1)) << k;        // band
    EXPECT_EQ(RGB(0, 0, 255), canvas.At(60, top + 3)) << k;            // inner top
    EXPECT_EQ(RGB(255, 255, 255), canvas.At(116, top + 10)) << k;      // inner right
  }
  // No frames: no waveform and no marker inside the lanes, only background.
  for (int k = 0; k < 3; k++)
    for (int y = 33 * k + 4; y < 33 * k + 29; y++)
      for (int x = 4; x < 116; x++) ASSERT_EQ(kGrey, canvas.At(x, y)) << x << "," << y;
  for (int x = 0; x < 120; x++) EXPECT_EQ(kGrey, canvas.At(x, 99)) << x;
}

// The plot is laid out at 50 by 50 and clipped by the 30 by 20 window, not squeezed into it. The
// right side of the bevel, from x 46, and the bottom, from row 46, therefore fall outside, and at
// the window's last column the top bevel still runs straight on.
TEST_F(GraphWindowTest, ASmallWindowShowsTheTopLeftOfA50PixelPlot) {
  TestSound sound(1, 16, 100);
  HWND graph = MakeGraph(30, 20, &sound.Sound, 1);
  TestCanvas canvas(30, 20, kGrey);
  Print(graph, &canvas);
  EXPECT_EQ(RGB(255, 255, 255), canvas.At(29, 0));  // the outer top runs on past the edge
  EXPECT_EQ(RGB(128, 128, 255), canvas.At(29, 1));
  EXPECT_EQ(RGB(0, 0, 255), canvas.At(29, 3));      // no right side inside the window
  EXPECT_EQ(RGB(255, 255, 255), canvas.At(0, 19));  // the left side goes on down
  // Silence at the middle of the 50-pixel lane, row 25: below the window.
  EXPECT_EQ(kGrey, canvas.At(15, 19));
}

// Frame 100 of 1000 lies at x 4 + 10 = 14 and frame 999 at x 103, the last column inside the
// bevel. The end marker thus has room for a dark edge on its left, at 102, but none on its right,
// where 104 belongs to the bevel.
TEST_F(GraphWindowTest, MarkersAreRedLinesThroughTheLaneInsidesOnlyWhenOn) {
  TestSound sound(2, 16, 1000);
  sound.Sound.MarkerStart = 100;
  sound.Sound.MarkerEnd = 999;
  for (int markersOn = 0; markersOn < 2; markersOn++) {
    HWND graph = MakeGraph(108, 100, &sound.Sound, markersOn);
    TestCanvas canvas(108, 100, kGrey);
    Print(graph, &canvas);
    for (int k = 0; k < 2; k++) {
      int top = 50 * k + 4, bottom = 50 * k + 46;
      for (int y = top; y < bottom; y++) {
        if (y == (top + bottom) / 2) continue;  // silence in channel 1's red
        for (int x : {14, 103}) {
          if (markersOn) ASSERT_EQ(RGB(255, 0, 0), canvas.At(x, y)) << x << "," << y;
          else ASSERT_NE(RGB(255, 0, 0), canvas.At(x, y)) << x << "," << y;
        }
      }
      if (markersOn) {
        EXPECT_NE(RGB(255, 0, 0), canvas.At(14, bottom)) << "end point drawn";
        // A dark edge either side of each line inside the lane, none on the
        // bevel: over channel 1's red silence too.
        for (int y = top; y < bottom; y++) {
          for (int x : {13, 15, 102}) ASSERT_EQ(RGB(0, 0, 0), canvas.At(x, y)) << x << "," << y;
          ASSERT_NE(RGB(0, 0, 0), canvas.At(104, y)) << y;
        }
      }
    }
    DestroyWindow(graph);
  }
}

// Mouse messages as a user's buttons produce them.
struct MouseStep {
  UINT Message;
  int X;
};

// The cast through short keeps a negative x in the low word, so -20 comes out as -20 again when
// that word is read as signed. Moves and releases carry no key flags even in the middle of a drag,
// so a drag can only be followed through GraphDragState.
void Send(HWND graph, const MouseStep &step) {
  WPARAM keys = 0;
  if (step.Message == WM_LBUTTONDOWN) keys = MK_LBUTTON;
  if (step.Message == WM_RBUTTONDOWN) keys = MK_RBUTTON;
  SendMessageA(graph, step.Message, keys, MAKELPARAM((WORD)(short)step.X, 30));
}

// A marker takes the frame under the mouse only if it stays on its own side of the other one. From
// 200 and 800, a left press at x 94 means frame 900 and moves nothing, though the drag begins; x
// 84 means 800, equal to the end, and is refused too. A refused position leaves the marker where
// it was instead of pushing it up against the other. Positions outside the sound are first brought
// to frame 0 or 999.
TEST_F(GraphWindowTest, ClicksAndDragsOfBothButtonsMoveTheMarkers) {
  // 100 columns for 1000 frames: the frame under x is (x - 4) * 10.
  struct Case {
    // In the last case the release itself moves a marker: the right button comes up at x 64 during
    // a left drag, which sets the end marker to frame 600 and ends the drag. The move after it
    // then changes nothing, and the start stays at 300.
    const char *What;
    std::vector<MouseStep> Steps;
    LONG Start, End;
    int Drag;
    bool Captured;
  } cases[] = {
      {"left click left of the end marker", {{WM_LBUTTONDOWN, 34}, {WM_LBUTTONUP, 34}}, 300, 800,
       GRAPH_DRAG_NONE, false},
      {"left press right of the end marker only starts a drag",
       {{WM_LBUTTONDOWN, 94}}, 200, 800, GRAPH_DRAG_START, true},
      {"that drag moves once back left of the end marker",
       {{WM_LBUTTONDOWN, 94}, {WM_MOUSEMOVE, 84}, {WM_MOUSEMOVE, 54}}, 500, 800, GRAPH_DRAG_START,
       true},
      {"left press on the end marker leaves both",
       {{WM_LBUTTONDOWN, 84}, {WM_LBUTTONUP, 84}}, 200, 800, GRAPH_DRAG_NONE, false},
      {"right click right of the start marker", {{WM_RBUTTONDOWN, 74}, {WM_RBUTTONUP, 74}}, 200,
       700, GRAPH_DRAG_NONE, false},
      {"right press left of the start marker only starts a drag",
       {{WM_RBUTTONDOWN, 14}}, 200, 800, GRAPH_DRAG_END, true},
      {"start dragged past the left edge, the mouse captured",
       {{WM_LBUTTONDOWN, 34}, {WM_MOUSEMOVE, 10}, {WM_MOUSEMOVE, -20}, {WM_LBUTTONUP, -20}}, 0,
       800, GRAPH_DRAG_NONE, false},
      {"end dragged past the right edge",
       {{WM_RBUTTONDOWN, 74}, {WM_MOUSEMOVE, 100}, {WM_MOUSEMOVE, 150}, {WM_RBUTTONUP, 150}}, 200,
       999, GRAPH_DRAG_NONE, false},
      {"the start stops short of the end",
       {{WM_LBUTTONDOWN, 34}, {WM_MOUSEMOVE, 90}, {WM_MOUSEMOVE, 83}}, 790, 800, GRAPH_DRAG_START,
       true},
      {"the end stops short of the start",
       {{WM_RBUTTONDOWN, 74}, {WM_MOUSEMOVE, 10}, {WM_MOUSEMOVE, 25}, {WM_RBUTTONUP, 25}}, 200,
       210, GRAPH_DRAG_NONE, false},
      {"a move with no button held does nothing", {{WM_MOUSEMOVE, 40}}, 200, 800,
       GRAPH_DRAG_NONE, false},
      {"either button's release ends any drag",
       {{WM_LBUTTONDOWN, 34}, {WM_RBUTTONUP, 64}, {WM_MOUSEMOVE, 44}}, 300, 600, GRAPH_DRAG_NONE,
       false},
  };
  TestSound sound(1, 16, 1000);
  HWND graph = MakeGraph(108, 60, &sound.Sound, 1);
  for (const Case &c : cases) {
    // One window serves every case, so the markers and the shared drag state are put back before
    // each of them.
    sound.Sound.MarkerStart = 200;
    sound.Sound.MarkerEnd = 800;
    GraphDragState = GRAPH_DRAG_NONE;
    for (const MouseStep &step : c.Steps) Send(graph, step);
    EXPECT_EQ(c.Start, sound.Sound.MarkerStart) << c.What;
    EXPECT_EQ(c.End, sound.Sound.MarkerEnd) << c.What;
    EXPECT_EQ(c.Drag, GraphDragState) << c.What;
    EXPECT_EQ(c.Captured, GetCapture() == graph) << c.What;
    // Some cases stop in the middle of a drag and would leave the mouse captured for the next one.
    ReleaseCapture();
  }
}

// An hour at 44100 Hz in a graph 60 pixels wide: a captured drag far past
// either edge gives frames beyond a LONG, which must neither wrap round nor
// move the marker the wrong way. The window is never shown, so nothing reads
// the samples the sound claims.
TEST_F(GraphWindowTest, ADragFarPastTheEdgesOfALongSoundInANarrowGraphStopsAtItsEnds) {
  BYTE sample = 128;
  // One byte stands behind a claimed 158760000 frames, so showing this window would read far
  // beyond it.
  SoundData sound = TestSoundOver(8, 1, 158760000, &sample);
  HWND graph = host_->AddChild(GraphClassName, 0, 0, 60, 60, 0, WS_CHILD, "Quendrel");
  SendMessageA(graph, GWM_SETSOUND, 0, (LPARAM)&sound);
  SendMessageA(graph, GWM_SETMARKERMODE, 1, 0);
  sound.MarkerStart = 1000;
  sound.MarkerEnd = 2000;
  // The end marker has to go first. It starts at 2000, and the left presses at x 30 below mean
  // frame 79380000, which the start marker can take only once the end lies beyond it. Each right
  // press at 30 also pulls the end back there, so every move has to bring it to the last frame
  // anew.
  for (int x : {100, 710, 5000, 32767}) {
    Send(graph, {WM_RBUTTONDOWN, 30});
    Send(graph, {WM_MOUSEMOVE, x});
    EXPECT_EQ(158759999, sound.MarkerEnd) << "x " << x;
    Send(graph, {WM_RBUTTONUP, x});
    EXPECT_EQ(158759999, sound.MarkerEnd) << "x " << x;
  }
  for (int x : {-100, -710, -32768}) {
    Send(graph, {WM_LBUTTONDOWN, 30});
    Send(graph, {WM_MOUSEMOVE, x});
    Send(graph, {WM_LBUTTONUP, x});
    EXPECT_EQ(0, sound.MarkerStart) << "x " << x;
  }
  DestroyWindow(graph);
}

// The columns of the window's update region among those given.
std::vector<int> InvalidColumns(HWND graph, const std::vector<int> &columns) {
  std::vector<int> invalid;
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  GetUpdateRgn(graph, region, FALSE);
  for (int x : columns)
    if (PtInRegion(region, x, 0) && PtInRegion(region, x, 59)) invalid.push_back(x);
  DeleteObject(region);
  return invalid;
}

bool InfoInvalid() {
  RECT update;
  return GetUpdateRect(InfoWindow, &update, FALSE) != 0;
}

// Each strip is three pixels wide, the red line and its two dark edges. Moving the start from
// frame 200 to 300 moves its line from x 24 to 34, which leaves 23 to 25 and 33 to 35 to repaint
// and nothing in between.
TEST_F(GraphWindowTest, AMoveRepaintsTheOldAndNewMarkerStripsAndTheInformationWindow) {
  struct Case {
    const char *What;
    LONG Frames;
    MouseStep Step;
    std::vector<int> Invalid;  // among columns 0 to 107
  } cases[] = {
      {"start 200 to 300", 1000, {WM_LBUTTONDOWN, 34}, {23, 24, 25, 33, 34, 35}},
      {"end 800 to 700", 1000, {WM_RBUTTONDOWN, 74}, {73, 74, 75, 83, 84, 85}},
      // Frames 10 columns apart: the new line lies at its frame's x, 34, not
      // under the mouse at 37.
      {"sparse frames", 10, {WM_LBUTTONDOWN, 37}, {23, 24, 25, 33, 34, 35}},
      {"end past the right edge lies on the last frame", 10, {WM_RBUTTONDOWN, 150},
       {93, 94, 95}},
      {"nothing moves, the information window is still repainted", 1000, {WM_MOUSEMOVE, 50}, {}},
  };
  std::vector<int> columns;
  for (int x = 0; x < 108; x++) columns.push_back(x);
  for (const Case &c : cases) {
    TestSound sound(1, 16, c.Frames);
    sound.Sound.MarkerStart = c.Frames / 5;
    sound.Sound.MarkerEnd = c.Frames * 4 / 5;
    // The formula gives 8 here. Frame 9, the last, makes the press at x 150 come back to the
    // marker's own frame, so the old and the new strip are the same one around x 94 and are still
    // repainted.
    if (c.Frames == 10) sound.Sound.MarkerEnd = 9;
    HWND graph = MakeGraph(108, 60, &sound.Sound, 1);
    GraphDragState = GRAPH_DRAG_NONE;
    // Clears what creating and showing the graph may have left, so that an invalid information
    // window can only come from the step.
    ValidateRect(InfoWindow, nullptr);
    Send(graph, c.Step);
    EXPECT_EQ(c.Invalid, InvalidColumns(graph, columns)) << c.What;
    EXPECT_TRUE(InfoInvalid()) << c.What;
    ReleaseCapture();
    DestroyWindow(graph);
  }
}

TEST_F(GraphWindowTest, WithMarkersOffOrNoFramesTheMouseMovesNothing) {
  struct Case {
    const char *What;
    LONG Frames;
    int MarkersOn;
    bool InfoRepainted;
  } cases[] = {
      {"markers off: not even the information window", 1000, 0, false},
      {"no frames: the markers stay", 0, 1, true},
  };
  const MouseStep steps[] = {{WM_LBUTTONDOWN, 34}, {WM_MOUSEMOVE, 60}, {WM_LBUTTONUP, 60},
                             {WM_RBUTTONDOWN, 20}, {WM_MOUSEMOVE, 90}, {WM_RBUTTONUP, 90}};
  for (const Case &c : cases) {
    TestSound sound(1, 16, c.Frames);
    sound.Sound.MarkerStart = 0;
    sound.Sound.MarkerEnd = 0;
    HWND graph = MakeGraph(108, 60, &sound.Sound, c.MarkersOn);
    for (const MouseStep &step : steps) {
      // Validated before every step, not once, so each message has to invalidate the information
      // window by itself when markers are on.
      ValidateRect(InfoWindow, nullptr);
      Send(graph, step);
      EXPECT_EQ(c.InfoRepainted, InfoInvalid()) << c.What;
      EXPECT_EQ(0, sound.Sound.MarkerStart) << c.What;
      EXPECT_EQ(0, sound.Sound.MarkerEnd) << c.What;
      RECT update;
      EXPECT_FALSE(GetUpdateRect(graph, &update, FALSE)) << c.What;
    }
    if (!c.MarkersOn) {
      EXPECT_NE(graph, GetCapture()) << c.What;
    }
    ReleaseCapture();
    DestroyWindow(graph);
  }
}

// SetCapture on another window sends WM_CAPTURECHANGED to the graph before it returns, so the drag
// state can be checked straight away. The move to x 54 would have set the start to frame 500; it
// stays at 300.
TEST_F(GraphWindowTest, LosingTheCaptureEndsTheDrag) {
  TestSound sound(1, 16, 1000);
  sound.Sound.MarkerStart = 200;
  sound.Sound.MarkerEnd = 800;
  HWND graph = MakeGraph(108, 60, &sound.Sound, 1);
  Send(graph, {WM_LBUTTONDOWN, 34});
  ASSERT_EQ(GRAPH_DRAG_START, GraphDragState);
  SetCapture(host_->Parent());
  EXPECT_EQ(GRAPH_DRAG_NONE, GraphDragState);
  Send(graph, {WM_MOUSEMOVE, 54});
  EXPECT_EQ(300, sound.Sound.MarkerStart);
  ReleaseCapture();
}

// What the shown window holds on the screen after a drag, against the whole
// picture painted afresh: the repaints of the strips leave nothing behind.
TEST_F(GraphWindowTest, AfterADragTheWindowShowsTheWholePictureAnew) {
  TestSound sound(2, 16, 40000);
  // A fixed seed makes the noise the same on every run. Neighbouring columns get different
  // heights, so a strip repainted from the wrong frames would show. The values stay within 16
  // bits: channel 0 runs from -19999 to 6990, channel 1 from 0 to 26989.
  unsigned seed = 7;
  for (LONG f = 0; f < 40000; f++)
    for (int k = 0; k < 2; k++) {
      seed = seed * 1103515245u + 12345u;
      sound.Set(k, f, (int)(seed >> 8) % 20000 * (k ? 1 : -1) + (int)(f % 700) * 10);
    }
  HWND graph = MakeGraph(400, 200, &sound.Sound, 1);
  std::vector<MouseStep> steps = {{WM_LBUTTONDOWN, 100}};
  for (int x = 101; x < 160; x += 3) steps.push_back({WM_MOUSEMOVE, x});
  steps.push_back({WM_LBUTTONUP, 160});
  steps.push_back({WM_RBUTTONDOWN, 390});  // far from the old end marker
  steps.push_back({WM_MOUSEMOVE, 300});
  steps.push_back({WM_RBUTTONUP, 300});
  steps.push_back({WM_LBUTTONDOWN, 2});
  steps.push_back({WM_LBUTTONUP, 2});
  for (const MouseStep &step : steps) {
    Send(graph, step);
    // Painting after every step keeps the strips apart. Without it the update regions would pile
    // up and be painted in one go, hiding what a single strip leaves behind.
    UpdateWindow(graph);
  }
  TestCanvas shown(400, 200, RGB(1, 2, 3)), fresh(400, 200, kGrey);
  HDC dc = GetDC(graph);
  BitBlt(shown.Dc, 0, 0, 400, 200, dc, 0, 0, SRCCOPY);
  ReleaseDC(graph, dc);
  RECT client = {0, 0, 400, 200};
  PaintGraphPolyline(fresh.Dc, &client, DataOf(graph));
  GdiFlush();
  int differing = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 400; x++)
      if (shown.At(x, y) != fresh.At(x, y)) {
        // Only the first difference is kept for the message, so a failure prints one line and not
        // one per pixel.
        if (differing++ == 0) {
          firstX = x;
          firstY = y;
        }
      }
  EXPECT_EQ(0, differing) << "first at " << firstX << "," << firstY;
  EXPECT_EQ(0, sound.Sound.MarkerStart);
}

}  // namespace
