#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "cust_slider.h"
#include "failed_creation.h"
#include "real_mouse.h"
#include "test_canvas.h"
#include "test_host.h"

namespace {

constexpr COLORREF kBack = RGB(200, 200, 255);
constexpr COLORREF kDisabledBack = RGB(200, 200, 200);
constexpr COLORREF kFace = RGB(240, 240, 210);
constexpr COLORREF kDisabledFace = RGB(240, 240, 240);
constexpr COLORREF kOuterFrame = RGB(127, 127, 127);
constexpr COLORREF kDisabledOuterFrame = RGB(180, 180, 180);
constexpr COLORREF kDisabledText = RGB(130, 130, 130);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr int kWidth = 50;
// Every slider here has a track of this many pixels, whatever the height of
// the number's strip under this system's font.
constexpr int kTrackLength = 200;

LPARAM Point(int x, int y) { return MAKELPARAM((WORD)(short)x, (WORD)(short)y); }

class CustSliderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterCustSliderCtrl(GetModuleHandleA(nullptr)); }

  // A slider whose track runs kTrackLength pixels, or trackLength.
  HWND AddSlider(int trackLength = kTrackLength) {
    HWND probe = CreateCustSliderCtrl(GetModuleHandleA(nullptr), host_.Parent(), 1, 0, 0, 10, 10);
    int textHeight = Data(probe)->TextHeight;
    DestroyWindow(probe);
    return CreateCustSliderCtrl(GetModuleHandleA(nullptr), host_.Parent(), 45000, 10, 10, kWidth,
                                textHeight + 18 + trackLength);
  }
  static CustSliderData *Data(HWND slider) {
    return (CustSliderData *)GetWindowLongPtrA(slider, 0);
  }
  static RECT Client(HWND slider) {
    RECT client;
    GetClientRect(slider, &client);
    return client;
  }
  static RECT Track(HWND slider) {
    RECT client = Client(slider);
    return CustSliderTrackRect(Data(slider), &client);
  }
  static RECT Thumb(HWND slider) {
    RECT client = Client(slider);
    return CustSliderThumbRect(Data(slider), &client);
  }
  static int Pos(HWND slider) { return (int)SendMessageA(slider, CSLM_GETPOS, 0, 0); }
  // The number the slider shows on the screen, read by matching its top
  // strip against each number from 0 to 100 written centred in its font and
  // colours; "?" when none matches.
  static std::string ShownNumber(HWND slider) {
    const CustSliderData *data = Data(slider);
    RECT client = Client(slider);
    TestCanvas screen(client.right, data->TextHeight, 0);
    HDC dc = GetDC(slider);
    BitBlt(screen.Dc, 0, 0, client.right, data->TextHeight, dc, 0, 0, SRCCOPY);
    ReleaseDC(slider, dc);
    for (int n = 0; n <= 100; n++) {
      std::string text = std::to_string(n);
      TestCanvas expected(client.right, data->TextHeight, kBack);
      HGDIOBJ old = SelectObject(expected.Dc, data->Font);
      SetTextColor(expected.Dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(expected.Dc, kBack);
      SIZE size = {0, 0};
      GetTextExtentPoint32A(expected.Dc, text.c_str(), (int)text.size(), &size);
      TextOutA(expected.Dc, (client.right - size.cx) / 2, 0, text.c_str(), (int)text.size());
      SelectObject(expected.Dc, old);
      bool same = true;
      for (int y = 0; y < data->TextHeight && same; y++)
        for (int x = 0; x < client.right && same; x++) same = screen.At(x, y) == expected.At(x, y);
      if (same) return text;
    }
    return "?";
  }
  // Presses the middle of the thumb and moves the pointer, captured, to y.
  static void DragTo(HWND slider, int y) {
    RECT thumb = Thumb(slider);
    int cx = (thumb.left + thumb.right) / 2, cy = (thumb.top + thumb.bottom) / 2;
    SendMessageA(slider, WM_LBUTTONDOWN, MK_LBUTTON, Point(cx, cy));
    SendMessageA(slider, WM_MOUSEMOVE, MK_LBUTTON, Point(cx, y));
  }

  TestHost host_;
};

TEST_F(CustSliderTest, ANewSliderStandsAtTheTopOfItsRange) {
  HWND slider = AddSlider();
  ASSERT_NE(nullptr, slider);
  EXPECT_EQ(100, Pos(slider));
  char text[16] = "";
  GetWindowTextA(slider, text, sizeof text);
  EXPECT_STREQ("100", text);
  EXPECT_EQ(WS_CHILD | WS_VISIBLE,
            GetWindowLongA(slider, GWL_STYLE) & (WS_CHILD | WS_VISIBLE | WS_DISABLED));
  EXPECT_EQ(45000, GetDlgCtrlID(slider));

  const CustSliderData *data = Data(slider);
  ASSERT_NE(nullptr, data);
  EXPECT_EQ(slider, data->Window);
  EXPECT_EQ(0, data->Min);
  EXPECT_EQ(100, data->Max);
  EXPECT_EQ(0, data->Dragging);
  EXPECT_EQ(GetStockObject(DEFAULT_GUI_FONT), data->Font);
  EXPECT_GT(data->TextHeight, 0);

  RECT track = Track(slider);
  EXPECT_EQ(data->TextHeight + 9, track.top);
  EXPECT_EQ(data->TextHeight + 9 + kTrackLength, track.bottom);
  RECT thumb = Thumb(slider);
  EXPECT_EQ(kWidth / 2 - 12, thumb.left);
  EXPECT_EQ(kWidth / 2 + 12, thumb.right);
  EXPECT_EQ(track.top - 5, thumb.top);
  EXPECT_EQ(track.top + 5, thumb.bottom);
}

// The number on top, the track, ticks on both sides and the thumb's framed
// face, enabled and disabled, painted into memory and on the screen.
TEST_F(CustSliderTest, PaintsTrackTicksThumbAndNumberInBothLooks) {
  HWND slider = AddSlider();
  const CustSliderData *data = Data(slider);
  RECT client = Client(slider);
  RECT track = Track(slider);
  RECT thumb = Thumb(slider);
  int xm = kWidth / 2;
  int midTick = track.top + 5 * kTrackLength / 10;
  int faceY = (thumb.top + thumb.bottom) / 2;
  struct Case {
    int Disabled;
    COLORREF Back, Face, OuterFrame, Text;
  };
  const Case cases[] = {
      {0, kBack, kFace, kOuterFrame, GetSysColor(COLOR_WINDOWTEXT)},
      {1, kDisabledBack, kDisabledFace, kDisabledOuterFrame, kDisabledText},
  };
  for (const Case &c : cases) {
    TestCanvas canvas(client.right, client.bottom, RGB(1, 2, 3));
    PaintCustSlider(data, canvas.Dc, &client, c.Disabled);
    SCOPED_TRACE(c.Disabled ? "disabled" : "enabled");
    EXPECT_EQ(0, canvas.Count(RGB(1, 2, 3))) << "every pixel is painted";
    EXPECT_EQ(c.Back, canvas.At(0, 0));
    EXPECT_EQ(c.Back, canvas.At(kWidth - 1, client.bottom - 1));
    EXPECT_EQ(kBlack, canvas.At(xm, midTick));
    EXPECT_EQ(kBlack, canvas.At(4, midTick)) << "left tick";
    EXPECT_EQ(kBlack, canvas.At(kWidth - 5, midTick)) << "right tick";
    EXPECT_EQ(c.Back, canvas.At(4, midTick + 1));
    EXPECT_EQ(c.OuterFrame, canvas.At(thumb.left, faceY));
    EXPECT_EQ(c.OuterFrame, canvas.At(thumb.right - 1, faceY));
    EXPECT_EQ(c.Face, canvas.At(thumb.left + 4, faceY));
    // The number "100" stands in the top strip in the text colour.
    int textPixels = 0;
    for (int y = 0; y < data->TextHeight; y++)
      for (int x = 0; x < kWidth; x++) textPixels += canvas.At(x, y) == c.Text;
    EXPECT_GT(textPixels, 5);
  }
  EXPECT_EQ(kFace, ClientPixel(slider, thumb.left + 4, faceY));
  EnableWindow(slider, FALSE);
  InvalidateRect(slider, nullptr, FALSE);
  EXPECT_EQ(kDisabledFace, ClientPixel(slider, thumb.left + 4, faceY));
}

// Position = Min + (y - bottom) * (Max - Min) / (top - bottom), truncated
// toward zero, then held within 0 to 100.
TEST_F(CustSliderTest, DraggingFollowsThePointerWithTruncationAndClamping) {
  HWND slider = AddSlider();
  RECT track = Track(slider);
  struct Case {
    int Y;
    int Pos;
  };
  const Case cases[] = {
      {track.bottom, 0},
      {track.bottom - 1, 0},       // half a step: still 0
      {track.bottom - 3, 1},       // 1.5 steps: 1
      {track.bottom - 100, 50},
      {track.bottom - 199, 99},    // 99.5
      {track.top, 100},
      {track.top - 1, 100},        // 100.5, clamped
      {-200, 100},                 // above the window
      {track.bottom + 1, 0},       // -0.5 truncates to 0
      {track.bottom + 40, 0},      // -20, clamped
      {track.bottom + 2000, 0},    // far below the window
  };
  for (const Case &c : cases) {
    SendMessageA(slider, WM_LBUTTONUP, 0, Point(0, 0));
    DragTo(slider, c.Y);
    EXPECT_EQ(c.Pos, Pos(slider)) << "y " << c.Y;
    EXPECT_EQ(1, Data(slider)->Dragging);
    EXPECT_EQ(slider, GetCapture());
  }
  SendMessageA(slider, WM_LBUTTONUP, 0, Point(0, 0));
  EXPECT_EQ(0, Data(slider)->Dragging);
  EXPECT_EQ(nullptr, GetCapture());
}

// A press beside the thumb moves it a page toward the press, as a trackbar
// does, and starts no drag; one on the number does nothing.
TEST_F(CustSliderTest, OnlyAPressOnTheThumbStartsADragAndOneBesideItMovesAPage) {
  HWND slider = AddSlider();
  enum Where { kBelow, kAbove, kLeftLow, kRightHigh, kNumber, kBottomEdge, kTrackTop };
  struct Case {
    Where At;
    int From;
    int Pos;
  };
  const Case cases[] = {
      {kBelow, 50, 40},     {kAbove, 50, 60},  {kLeftLow, 50, 40},   {kRightHigh, 50, 60},
      {kNumber, 50, 50},    {kBelow, 5, 0},    {kAbove, 95, 100},    {kBottomEdge, 0, 0},
      {kTrackTop, 100, 100}, {kBottomEdge, 30, 20},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "where " << c.At << " from " << c.From);
    DragTo(slider, Track(slider).bottom - 2 * c.From);
    SendMessageA(slider, WM_LBUTTONUP, 0, Point(25, 0));
    ASSERT_EQ(c.From, Pos(slider));
    RECT thumb = Thumb(slider);
    int middle = (thumb.top + thumb.bottom) / 2;
    const POINT points[] = {
        {25, thumb.bottom},          {25, thumb.top - 1},
        {thumb.left - 1, middle + 1}, {thumb.right, middle - 2},
        {25, 0},                     {25, Client(slider).bottom - 1},
        {25, Data(slider)->TextHeight},
    };
    POINT p = points[c.At];
    SendMessageA(slider, WM_LBUTTONDOWN, MK_LBUTTON, Point(p.x, p.y));
    EXPECT_EQ(c.Pos, Pos(slider));
    EXPECT_EQ(0, Data(slider)->Dragging);
    EXPECT_EQ(std::to_string(c.Pos), ShownNumber(slider));
    SendMessageA(slider, WM_MOUSEMOVE, MK_LBUTTON, Point(p.x, Track(slider).top));
    EXPECT_EQ(c.Pos, Pos(slider)) << "no drag follows";
    SendMessageA(slider, WM_LBUTTONUP, 0, Point(p.x, p.y));
  }
  // A release ends the drag: later moves leave the thumb alone.
  DragTo(slider, Track(slider).top);
  SendMessageA(slider, WM_LBUTTONUP, 0, Point(25, Track(slider).top));
  SendMessageA(slider, WM_MOUSEMOVE, 0, Point(25, Track(slider).bottom));
  EXPECT_EQ(100, Pos(slider));
}

// With the focus the keys move the thumb as a trackbar's do, held within 0
// to 100, and the number follows on the screen.
TEST_F(CustSliderTest, KeysMoveTheThumbAsATrackbarsDo) {
  HWND slider = AddSlider();
  SetFocus(slider);
  struct Case {
    WPARAM Key;
    int Pos;
  };
  const Case cases[] = {
      {VK_DOWN, 99}, {VK_LEFT, 98}, {VK_UP, 99},    {VK_RIGHT, 100}, {VK_UP, 100},
      {VK_NEXT, 90}, {VK_NEXT, 80}, {VK_PRIOR, 90}, {VK_END, 0},     {VK_LEFT, 0},
      {VK_NEXT, 0},  {VK_PRIOR, 10}, {VK_UP, 11},   {VK_HOME, 100},  {VK_PRIOR, 100},
      {VK_END, 0},   {VK_PRIOR, 10}, {VK_PRIOR, 20}, {VK_NEXT, 10},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(0, SendMessageA(slider, WM_KEYDOWN, c.Key, 1)) << c.Key;
    EXPECT_EQ(c.Pos, Pos(slider)) << "after key " << c.Key;
  }
  EXPECT_EQ("10", ShownNumber(slider));
  EXPECT_EQ((LRESULT)DLGC_WANTARROWS, SendMessageA(slider, WM_GETDLGCODE, 0, 0));
  // Other keys are not the slider's.
  SendMessageA(slider, WM_KEYDOWN, VK_SPACE, 1);
  SendMessageA(slider, WM_KEYDOWN, 'A', 1);
  EXPECT_EQ(10, Pos(slider));
  // A disabled slider takes no key.
  EnableWindow(slider, FALSE);
  SendMessageA(slider, WM_KEYDOWN, VK_HOME, 1);
  EXPECT_EQ(10, Pos(slider));
}

// The focus shows as a dotted frame round the track, and goes with it.
TEST_F(CustSliderTest, TheFocusIsShownRoundTheTrack) {
  HWND slider = AddSlider();
  RECT client = Client(slider);
  RECT focus = CustSliderFocusRect(Data(slider), &client);
  int y = (focus.top + focus.bottom) / 2;
  auto dotted = [&]() {
    return ClientPixel(slider, focus.left, y) != kBack ||
           ClientPixel(slider, focus.left, y + 1) != kBack;
  };
  EXPECT_FALSE(dotted());
  SetFocus(slider);
  EXPECT_EQ(1, Data(slider)->FocusShown);
  EXPECT_TRUE(dotted());
  EXPECT_EQ(kBack, ClientPixel(slider, focus.left + 1, y)) << "one pixel wide";
  SetFocus(host_.Parent());
  EXPECT_EQ(0, Data(slider)->FocusShown);
  EXPECT_FALSE(dotted());
  // Painted into memory: the frame clears the number and the ticks.
  TestCanvas canvas(client.right, client.bottom, 0);
  Data(slider)->FocusShown = 1;
  PaintCustSlider(Data(slider), canvas.Dc, &client, 0);
  Data(slider)->FocusShown = 0;
  EXPECT_GT(focus.top, Data(slider)->TextHeight);
  int dots = 0;
  for (int x = focus.left; x < focus.right; x++) dots += canvas.At(x, focus.top) != kBack;
  EXPECT_GE(dots, (focus.right - focus.left) / 2 - 1);
  EXPECT_EQ(kBlack, canvas.At(4, Track(slider).top)) << "the top tick is whole";
}

// The window's keyboard cues hide the focus frame until the keyboard is
// used, as they hide every control's where the system is set so.
TEST_F(CustSliderTest, KeyboardCuesCanHideTheFocus) {
  HWND slider = AddSlider();
  SetFocus(slider);
  SendMessageA(slider, WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
  if ((SendMessageA(slider, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) == 0) {
    GTEST_SKIP() << "this system keeps no keyboard cues (WM_UPDATEUISTATE changes nothing)";
  }
  EXPECT_EQ(0, Data(slider)->FocusShown);
  SendMessageA(slider, WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
  EXPECT_EQ(1, Data(slider)->FocusShown);
}

// Alt+Tab or a message box mid-drag takes the mouse away: the drag ends
// there, and moves over the fader afterwards leave the level alone.
TEST_F(CustSliderTest, ALostCaptureEndsTheDrag) {
  HWND slider = AddSlider();
  DragTo(slider, Track(slider).bottom - 100);
  ASSERT_EQ(50, Pos(slider));
  SetCapture(host_.Parent());
  EXPECT_EQ(0, Data(slider)->Dragging);
  ReleaseCapture();
  SendMessageA(slider, WM_MOUSEMOVE, 0, Point(25, Track(slider).bottom));
  SendMessageA(slider, WM_MOUSEMOVE, MK_LBUTTON, Point(25, Track(slider).top));
  EXPECT_EQ(50, Pos(slider));
  // The slider's own capture, set again, is no loss.
  DragTo(slider, Track(slider).bottom - 100);
  SetCapture(slider);
  EXPECT_EQ(1, Data(slider)->Dragging);
  SendMessageA(slider, WM_LBUTTONUP, 0, 0);
}

TEST_F(CustSliderTest, TheThumbAndNumberFollowTheDragOnTheScreen) {
  HWND slider = AddSlider();
  RECT oldThumb = Thumb(slider);
  DragTo(slider, Track(slider).bottom - 50);
  ASSERT_EQ(25, Pos(slider));
  RECT thumb = Thumb(slider);
  // Painted at once, before any message is pumped.
  HDC dc = GetDC(slider);
  EXPECT_EQ(kFace, GetPixel(dc, thumb.left + 4, (thumb.top + thumb.bottom) / 2));
  EXPECT_EQ(kBack, GetPixel(dc, oldThumb.left + 4, (oldThumb.top + oldThumb.bottom) / 2 + 1));
  ReleaseDC(slider, dc);
  EXPECT_EQ("25", ShownNumber(slider));
  SendMessageA(slider, WM_LBUTTONUP, 0, 0);
  EXPECT_EQ("25", ShownNumber(slider)) << "the number stays after the release";
}

// The mouse itself, through the system: a drag past the top of the window
// ends at 100, and a disabled slider takes no press at all.
TEST_F(CustSliderTest, TheRealMouseDragsAnEnabledSliderOnly) {
  HWND slider = AddSlider();
  SetWindowPos(slider, nullptr, 10, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  UpdateWindow(slider);
  RECT thumb = Thumb(slider);
  int cx = (thumb.left + thumb.right) / 2, cy = (thumb.top + thumb.bottom) / 2;

  if (!RealMouseMove(slider, cx, cy)) {
    GTEST_SKIP() << "injected mouse input does not move the pointer on this display";
  }
  RealMouseDown();
  RealMouseMove(slider, cx, Track(slider).bottom - 100);
  EXPECT_EQ(50, Pos(slider));
  RealMouseMove(slider, cx, -60);
  EXPECT_EQ(100, Pos(slider));
  RealMouseMove(slider, cx, Track(slider).bottom);
  RealMouseUp();
  EXPECT_EQ(0, Pos(slider));
  EXPECT_EQ("0", ShownNumber(slider));
  EXPECT_EQ(0, Data(slider)->Dragging);

  EnableWindow(slider, FALSE);
  thumb = Thumb(slider);
  cy = (thumb.top + thumb.bottom) / 2;
  RealMouseMove(slider, cx, cy);
  RealMouseDown();
  RealMouseMove(slider, cx, Track(slider).top);
  RealMouseUp();
  EXPECT_EQ(0, Pos(slider));
  EXPECT_EQ(0, Data(slider)->Dragging);
}

TEST_F(CustSliderTest, ANewFontChangesTheNumberButNotTheLayout) {
  HWND slider = AddSlider();
  RECT track = Track(slider);
  int textHeight = Data(slider)->TextHeight;
  HFONT big = CreateFontA(-40, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  SendMessageA(slider, WM_SETFONT, (WPARAM)big, TRUE);
  EXPECT_EQ(big, Data(slider)->Font);
  EXPECT_EQ(textHeight, Data(slider)->TextHeight);
  EXPECT_EQ(track.top, Track(slider).top);

  RECT client = Client(slider);
  TestCanvas small(client.right, client.bottom, 0), large(client.right, client.bottom, 0);
  SendMessageA(slider, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), FALSE);
  PaintCustSlider(Data(slider), small.Dc, &client, 0);
  SendMessageA(slider, WM_SETFONT, (WPARAM)big, FALSE);
  PaintCustSlider(Data(slider), large.Dc, &client, 0);
  COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  EXPECT_GT(large.Count(text), small.Count(text));
  SendMessageA(slider, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), FALSE);
  DeleteObject(big);
}

TEST_F(CustSliderTest, ATrackOfNoLengthKeepsThePosition) {
  HWND slider = AddSlider(0);
  RECT track = Track(slider);
  ASSERT_EQ(track.top, track.bottom);
  DragTo(slider, track.top + 30);
  EXPECT_EQ(100, Pos(slider));
  SendMessageA(slider, WM_MOUSEMOVE, MK_LBUTTON, Point(25, -30));
  EXPECT_EQ(100, Pos(slider));
  SendMessageA(slider, WM_LBUTTONUP, 0, 0);
}

// A parent that is gone makes the creation fail; the user is told why.
TEST_F(CustSliderTest, AFailedCreationIsReportedWithTheErrorCode) {
  HWND created = nullptr;
  ScriptRun run = CreateUnderDestroyedParent(CreateCustSliderCtrl, &created);
  EXPECT_EQ(nullptr, created);
  ASSERT_EQ(1, run.StepsDone);
  EXPECT_EQ("Failed to create custom window, error " +
                std::to_string(ERROR_INVALID_WINDOW_HANDLE),
            run.Texts[0]);
}

}  // namespace
