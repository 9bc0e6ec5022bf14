/*
 * Paints on small memory canvases and reads pixels back, singly or by counting a colour, so both
 * wrong colours and stray painting show. Shades are compared with fractions worked out again in
 * the test, while brushes and pens are checked through the colour GDI reports for their handles.
 * The background test also needs a real window, because the painter takes its size from the client
 * area. Most checks run over tables, and their messages name the case or pixel that failed.
 */
#include "shared_drawing.h"

#include <math.h>

#include <gtest/gtest.h>

#include "test_canvas.h"

namespace {

// Differs from the colours these tests pass to the drawing routines, so a pixel still showing it
// was left unpainted.
const COLORREF kPaper = RGB(1, 2, 3);

struct InterpolateCase {
  COLORREF From, To;
  double Fraction;
  COLORREF Expected;
};

TEST(InterpolateColor, TruncatesTowardZeroAndClampsTheFraction) {
  // The rows cover both directions, both clamps and a fraction that is not a number. 0.999 of 255
  // is 254.745, which is cut to 254, so rounding to nearest would fail here.
  const InterpolateCase cases[] = {
      {RGB(128, 128, 255), RGB(208, 208, 255), 0.5, RGB(168, 168, 255)},
      {RGB(200, 0, 0), RGB(101, 0, 0), 0.25, RGB(176, 0, 0)},  // 200 - 24.75 -> 176
      {RGB(10, 20, 30), RGB(250, 240, 230), -0.5, RGB(10, 20, 30)},
      {RGB(10, 20, 30), RGB(250, 240, 230), 2.0, RGB(250, 240, 230)},
      {RGB(10, 20, 30), RGB(250, 240, 230), NAN, RGB(10, 20, 30)},
      {RGB(0, 0, 0), RGB(255, 255, 255), 0.999, RGB(254, 254, 254)},
      {RGB(0, 0, 0), RGB(255, 255, 255), 1.0, RGB(255, 255, 255)},
  };
  for (const InterpolateCase &c : cases) {
    EXPECT_EQ(c.Expected, InterpolateColor(c.From, c.To, c.Fraction)) << "fraction " << c.Fraction;
  }
}

TEST(DrawBevel, FourRingsOnAHundredByTwenty) {
  TestCanvas canvas(100, 20, kPaper);
  const COLORREF first = RGB(255, 0, 0), band = RGB(0, 255, 0), third = RGB(0, 0, 255);
  HPEN firstPen = CreatePen(PS_SOLID, 1, first);
  HPEN bandPen = CreatePen(PS_SOLID, 1, band);
  HPEN thirdPen = CreatePen(PS_SOLID, 1, third);
  RECT rect = {0, 0, 100, 20};
  DrawBevel(canvas.Dc, &rect, 4, firstPen, bandPen, thirdPen);

  struct Probe {
    int X, Y;
    COLORREF Expected;
  };
  // Ring k runs along columns k and 99 - k and rows k and 19 - k. With four rings, k = 3 is the
  // inner one, at columns 3 and 96 and rows 3 and 16.
  const Probe probes[] = {
      {50, 0, first},  {0, 10, first},  {50, 19, third}, {99, 10, third},  // outer ring
      {0, 19, third},  {99, 0, third},                                       // outer corners
      {50, 1, band},   {1, 10, band},   {50, 18, band},  {98, 10, band},   // band ring k = 1
      {50, 2, band},   {2, 10, band},   {50, 17, band},  {97, 10, band},   // band ring k = 2
      {50, 3, third},  {3, 10, third},  {50, 16, first}, {96, 10, first},  // inner ring
      {3, 16, first},  {96, 3, first},  {50, 10, kPaper}, {4, 4, kPaper},  // inside is left alone
  };
  for (const Probe &p : probes) {
    EXPECT_EQ(p.Expected, canvas.At(p.X, p.Y)) << "at " << p.X << "," << p.Y;
  }
  // Asked before the pens are deleted, because a pen must not be deleted while a context still has
  // it selected.
  HGDIOBJ selected = GetCurrentObject(canvas.Dc, OBJ_PEN);
  EXPECT_TRUE(selected != firstPen && selected != bandPen && selected != thirdPen)
      << "a pen was left selected";
  DeleteObject(firstPen);
  DeleteObject(bandPen);
  DeleteObject(thirdPen);
}

// The common signature lets one table hold the four edge shades, ShadeCushion and the wrappers
// below.
typedef void (*EdgeShade)(HDC, const RECT *, COLORREF, COLORREF);

struct EdgeCase {
  const char *Name;
  EdgeShade Shade;
  int AlongRows;       // 1: the colour changes from row to row, 0: column to column
  double Start, End;   // the routine's angles
};

TEST(EdgeShades, FollowTheCosineOfThePixelPosition) {
  const double halfPi = 1.5707963267948966;
  const EdgeCase cases[] = {
      {"top", ShadeTopEdge, 1, -halfPi, 0.0},
      {"bottom", ShadeBottomEdge, 1, 0.0, halfPi},
      {"left", ShadeLeftEdge, 0, -halfPi, 0.0},
      {"right", ShadeRightEdge, 0, 0.0, halfPi},
  };
  const COLORREF edge = RGB(0, 0, 0), peak = RGB(200, 100, 250);
  const int span = 7;
  for (const EdgeCase &c : cases) {
    TestCanvas canvas(span, span, kPaper);
    RECT rect = {0, 0, span, span};
    c.Shade(canvas.Dc, &rect, edge, peak);
    for (int v = 0; v < span; v++) {
      // Divides by span, not span - 1, as SpanCosine does. For the top shade's last row the angle
      // is -halfPi / 7 and the fraction about 0.975, so red is 194 and not 200.
      double fraction = cos(c.Start + ((double)v / span) * (c.End - c.Start));
      COLORREF expected = InterpolateColor(edge, peak, fraction);
      // The colour is constant along the other axis, so one line through its middle pixel, 3, is
      // enough.
      int x = c.AlongRows ? 3 : v, y = c.AlongRows ? v : 3;
      EXPECT_EQ(expected, canvas.At(x, y)) << c.Name << " at " << v;
    }
  }
  // The last row of a top shade stops short of the peak; the bottom shade
  // starts on it.
  TestCanvas canvas(span, span, kPaper);
  RECT rect = {0, 0, span, span};
  ShadeTopEdge(canvas.Dc, &rect, edge, peak);
  // In floating point cos(-halfPi) is a tiny positive number, not 0; truncation still yields
  // exactly the edge colour.
  EXPECT_EQ(edge, canvas.At(0, 0));
  EXPECT_NE(peak, canvas.At(0, span - 1));
  // Repaints the same pixels, so the next check sees only the bottom shade.
  ShadeBottomEdge(canvas.Dc, &rect, edge, peak);
  EXPECT_EQ(peak, canvas.At(0, 0));
}

// Fixes the mode and angles so that CosineShade fits the EdgeShade signature.
void ShadeWithMode0(HDC dc, const RECT *rect, COLORREF edge, COLORREF peak) {
  CosineShade(dc, rect, edge, peak, 0, -1.0, 1.0);
}

// Mode 7 has no case of its own and takes the default fraction of 1, which makes the angles
// irrelevant.
void ShadeWithMode7(HDC dc, const RECT *rect, COLORREF edge, COLORREF peak) {
  CosineShade(dc, rect, edge, peak, 7, -1.0, 1.0);
}

TEST(Shades, EmptyRectanglesDrawNothing) {
  const EdgeShade shades[] = {ShadeTopEdge,   ShadeBottomEdge, ShadeLeftEdge, ShadeRightEdge,
                              ShadeCushion,   ShadeWithMode0,  ShadeWithMode7};
  // In order: no width, no height, left beyond right, top beyond bottom.
  const RECT empties[] = {{5, 5, 5, 10}, {5, 5, 10, 5}, {8, 5, 4, 10}, {5, 9, 10, 2}};
  TestCanvas canvas(16, 16, kPaper);
  for (EdgeShade shade : shades) {
    for (const RECT &rect : empties) {
      shade(canvas.Dc, &rect, RGB(0, 0, 0), RGB(255, 255, 255));
      FillSolid(canvas.Dc, &rect, RGB(9, 9, 9));
    }
  }
  // One count after all the calls: a failure tells that something was painted, not which routine
  // did it.
  EXPECT_EQ(16 * 16, canvas.Count(kPaper));
}

TEST(Shades, OtherModesFillWithThePeakColour) {
  TestCanvas canvas(6, 6, kPaper);
  RECT rect = {1, 1, 5, 5};
  ShadeWithMode7(canvas.Dc, &rect, RGB(0, 0, 0), RGB(40, 50, 60));
  // Right and bottom are excluded, so rect covers 4 x 4 = 16 of the 36 pixels and 20 stay paper.
  EXPECT_EQ(16, canvas.Count(RGB(40, 50, 60)));
  EXPECT_EQ(20, canvas.Count(kPaper));
}

TEST(ShadeCushion, CornersAreBumpsAndTheCentreIsSolid) {
  const COLORREF edge = RGB(0, 0, 0), peak = RGB(240, 160, 80);
  TestCanvas canvas(30, 30, kPaper);
  RECT rect = {0, 0, 30, 30};
  ShadeCushion(canvas.Dc, &rect, edge, peak);
  // No paper left means that the nine cells cover rect without a gap.
  EXPECT_EQ(0, canvas.Count(kPaper));
  // Cells are 10 wide; every corner cell starts at its own edge colour and
  // peaks at its middle, so the corners do not blend into the edge cells.
  const POINT cornerStarts[] = {{0, 0}, {20, 0}, {0, 20}, {20, 20}};
  for (const POINT &p : cornerStarts) {
    EXPECT_EQ(edge, canvas.At(p.x, p.y)) << p.x << "," << p.y;
    // Offset 5 in a cell of 10 gives p = 0.5 and an angle of exactly 0 both ways, so the product
    // is 1.
    EXPECT_EQ(peak, canvas.At(p.x + 5, p.y + 5)) << p.x << "," << p.y;
  }
  for (int y = 10; y < 20; y++)
    for (int x = 10; x < 20; x++) ASSERT_EQ(peak, canvas.At(x, y)) << x << "," << y;
  EXPECT_EQ(edge, canvas.At(15, 0));    // top edge cell: edge colour at its top row
  EXPECT_EQ(peak, canvas.At(15, 20));   // bottom edge cell: peak at its top row
}

// The structure starts zeroed, so a handle GDI rejects reads as black.
COLORREF BrushColor(HBRUSH brush) {
  LOGBRUSH logBrush = {};
  GetObjectA(brush, sizeof logBrush, &logBrush);
  return logBrush.lbColor;
}

COLORREF PenColor(HPEN pen) {
  LOGPEN logPen = {};
  GetObjectA(pen, sizeof logPen, &logPen);
  return logPen.lopnColor;
}

TEST(CustCtrlColors, BrushesAndPensMatchTheirStates) {
  CustCtrlColors colors;
  // Stops the test on an incomplete set, since the checks below would then read null handles.
  ASSERT_EQ(1, CreateCustCtrlColors(&colors));
  EXPECT_EQ(RGB(130, 130, 130), colors.TextColor[CUST_STATE_DISABLED]);
  EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), colors.TextColor[CUST_STATE_PRESSED]);
  // The hot and pressed background brushes are not the background colours.
  EXPECT_EQ(RGB(220, 220, 255), colors.BackColor[CUST_STATE_HOT]);
  EXPECT_EQ(RGB(230, 230, 255), BrushColor(colors.BackBrush[CUST_STATE_HOT]));
  EXPECT_EQ(RGB(200, 200, 225), colors.BackColor[CUST_STATE_PRESSED]);
  EXPECT_EQ(RGB(210, 210, 225), BrushColor(colors.BackBrush[CUST_STATE_PRESSED]));
  EXPECT_EQ(RGB(250, 250, 230), BrushColor(colors.FaceBrush[CUST_STATE_HOT]));
  for (int i = 0; i < CUST_STATE_COUNT; i++)
    EXPECT_EQ(colors.MarkColor[i], BrushColor(colors.MarkBrush[i])) << i;
  for (int i = 0; i < 2 * CUST_STATE_COUNT; i++)
    EXPECT_EQ(colors.EdgeColor[i], PenColor(colors.EdgePen[i])) << i;
  // Index 2 * 1 + 1 = 3 is the dark edge of the normal state.
  EXPECT_EQ(RGB(0, 0, 0), colors.EdgeColor[2 * CUST_STATE_NORMAL + 1]);

  // Copied first because destroying the set nulls the slot; the old value is needed to ask GDI
  // whether the pen is gone. GetObjectType returns 0 for a handle that is no longer valid.
  HPEN pen = colors.EdgePen[0];
  DestroyCustCtrlColors(&colors);
  EXPECT_EQ(nullptr, colors.EdgePen[0]);
  EXPECT_EQ(nullptr, colors.BackBrush[3]);
  EXPECT_EQ(0, GetObjectType(pen)) << "the pen was not deleted";
  DestroyCustCtrlColors(&colors);  // a second time touches nothing
}

LRESULT CALLBACK PlainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST(PaintCtrlBackground, ComposesTheWholeClientAreaByType) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = PlainWndProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "SharedDrawingTestWindow";
  // The result is not checked: if the class already exists from an earlier run in this process,
  // registering fails but the window can still be created.
  RegisterClassA(&wc);
  // A popup without border or caption has a client area as large as the window, 40 by 30, which
  // matches the canvas. It is never shown, and GetClientRect works all the same.
  HWND window = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 40, 30, nullptr, nullptr,
                                wc.hInstance, nullptr);
  ASSERT_NE(nullptr, window);
  const COLORREF windowColor = GetSysColor(COLOR_WINDOW);
  RECT rect = {5, 4, 35, 24};  // halves: rows 4..13 and 14..23

  struct Case {
    int Type;
    COLORREF Upper, Lower;
  };
  // The hot state is missing here because it has no flat halves; it is checked after the loop.
  // Type 9 is no control state, so rect keeps the window colour.
  const Case cases[] = {
      {CUST_STATE_DISABLED, RGB(200, 200, 200), RGB(200, 200, 200)},
      {CUST_STATE_NORMAL, RGB(200, 200, 255), RGB(200, 200, 200)},
      {CUST_STATE_PRESSED, RGB(210, 210, 225), RGB(210, 210, 225)},
      {9, windowColor, windowColor},
  };
  HFONT font = (HFONT)GetStockObject(ANSI_VAR_FONT);
  for (const Case &c : cases) {
    TestCanvas canvas(40, 30, kPaper);
    PaintCtrlBackground(window, canvas.Dc, &rect, font, c.Type);
    // The probes take the canvas corners, then opposite corners of each half. Column 35 is
    // rect.right, which lies just outside the painted area.
    EXPECT_EQ(windowColor, canvas.At(0, 0)) << c.Type;
    EXPECT_EQ(windowColor, canvas.At(39, 29)) << c.Type;
    EXPECT_EQ(c.Upper, canvas.At(5, 4)) << c.Type;
    EXPECT_EQ(c.Upper, canvas.At(34, 13)) << c.Type;
    EXPECT_EQ(c.Lower, canvas.At(5, 14)) << c.Type;
    EXPECT_EQ(c.Lower, canvas.At(34, 23)) << c.Type;
    EXPECT_EQ(windowColor, canvas.At(35, 23)) << c.Type;
  }
  // Hot: a cushion from RGB(128, 128, 255) at the cells' edges to
  // RGB(208, 208, 255) in the centre cell (columns 15..24, rows 10..16).
  TestCanvas canvas(40, 30, kPaper);
  // Passing no font also runs the path that selects none.
  PaintCtrlBackground(window, canvas.Dc, &rect, nullptr, CUST_STATE_HOT);
  // The 20 rows divide at 4 + 20 / 3 = 10 and 4 + 40 / 3 = 17, so row 14 is in the centre cell.
  EXPECT_EQ(RGB(208, 208, 255), canvas.At(20, 14));
  EXPECT_EQ(RGB(128, 128, 255), canvas.At(5, 4));
  EXPECT_EQ(windowColor, canvas.At(4, 4));
  DestroyWindow(window);
}

}  // namespace
