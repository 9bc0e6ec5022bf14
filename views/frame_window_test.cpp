/*
 * Checks a real frame window inside a host: its title, the life of its record and pens, and the
 * pixels of its bevel. SetUp registers the classes before it creates the 100 x 20 child that each
 * test uses. The print and resize tests share ExpectBevel, which compares a few probe pixels with
 * the current system colours.
 */
#include "frame_window.h"

#include <gtest/gtest.h>

#include "program_state.h"
#include "test_canvas.h"
#include "test_host.h"
#include "view_classes.h"

namespace {

class FrameWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterViewClassesForTest());
    frame_ = host_.AddChild(FrameClassName, 10, 10, 100, 20, 0, WS_CHILD | WS_VISIBLE, "Quendrel");
    ASSERT_NE(nullptr, frame_);
  }
  TestHost host_{300, 200};
  HWND frame_ = nullptr;
};

struct Probe {
  int X, Y;
  int Color;  // COLOR_BTNHIGHLIGHT, COLOR_BTNFACE, COLOR_BTNSHADOW, or -1 for the background
};

// The bevel of a frame w x h, probed in the middle of each side.
void ExpectBevel(HDC dc, int originX, int originY, int w, int h) {
  // From the top edge inwards the rows are highlight, face, face, shadow; at the bottom the order
  // ends in shadow on the outermost row. For 100 x 20, row 16 is highlight and row 19 shadow at x
  // = 50, while (4, 4) is the first pixel inside the bevel.
  const Probe probes[] = {
      {w / 2, 0, COLOR_BTNHIGHLIGHT},     {0, h / 2, COLOR_BTNHIGHLIGHT},
      {w / 2, h - 1, COLOR_BTNSHADOW},    {w - 1, h / 2, COLOR_BTNSHADOW},
      {w / 2, 1, COLOR_BTNFACE},          {w / 2, 2, COLOR_BTNFACE},
      {w - 3, h / 2, COLOR_BTNFACE},      {w / 2, 3, COLOR_BTNSHADOW},
      {3, h / 2, COLOR_BTNSHADOW},        {w / 2, h - 4, COLOR_BTNHIGHLIGHT},
      {w - 4, h / 2, COLOR_BTNHIGHLIGHT}, {w / 2, h / 2, -1},
      {4, 4, -1},
  };
  for (const Probe &p : probes) {
    COLORREF expected = p.Color < 0 ? RGB(128, 128, 128) : GetSysColor(p.Color);
    EXPECT_EQ(expected, GetPixel(dc, originX + p.X, originY + p.Y))
        << "at " << p.X << "," << p.Y << " of " << w << "x" << h;
  }
}

TEST_F(FrameWindowTest, KeepsItsTextAndARecordThatGoesWithIt) {
  char text[32] = "";
  GetWindowTextA(frame_, text, sizeof text);
  EXPECT_STREQ("Quendrel", text);
  FrameWindowData *data = (FrameWindowData *)GetWindowLongPtrA(frame_, 0);
  ASSERT_NE(nullptr, data);
  EXPECT_EQ(frame_, data->Window);
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), data->ShadowColor);

  // The handles are copied out first, because destroying the window frees the record.
  // GetObjectType gives 0 for a handle that is no longer a GDI object.
  HPEN pens[] = {data->HighlightPen, data->FacePen, data->ShadowPen};
  DestroyWindow(frame_);
  for (HPEN pen : pens) EXPECT_EQ(0, (int)GetObjectType(pen)) << "a pen outlived its frame";
}

TEST_F(FrameWindowTest, PrintsItsBevelIntoAnyDeviceContext) {
  // The canvas starts black, so the grey probes pass only if the handler fills the background
  // itself.
  TestCanvas canvas(100, 20, RGB(0, 0, 0));
  SendMessageA(frame_, WM_PRINTCLIENT, (WPARAM)canvas.Dc, PRF_CLIENT);
  ExpectBevel(canvas.Dc, 0, 0, 100, 20);
}

TEST_F(FrameWindowTest, RepaintsItsBevelOnScreenAfterAResize) {
  const SIZE sizes[] = {{100, 20}, {180, 60}};
  for (const SIZE &size : sizes) {
    MoveWindow(frame_, 10, 10, size.cx, size.cy, TRUE);
    // UpdateWindow delivers a pending WM_PAINT at once, so the pixels are drawn before they are
    // read without a message loop.
    UpdateWindow(host_.Parent());
    UpdateWindow(frame_);
    HDC dc = GetDC(frame_);
    ExpectBevel(dc, 0, 0, size.cx, size.cy);
    ReleaseDC(frame_, dc);
  }
}

}  // namespace
