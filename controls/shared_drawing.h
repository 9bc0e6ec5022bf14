// Drawing that the self-drawn controls and the views share: the controls'
// colour set, colour interpolation, cosine-shaded fills drawn pixel by pixel,
// the controls' background painter and the four-pixel bevel. None of it keeps
// state; every object a routine creates or selects is gone again when it
// returns.
#ifndef QUENDREL_CONTROLS_SHARED_DRAWING_H
#define QUENDREL_CONTROLS_SHARED_DRAWING_H

#include <windows.h>

// Control states, the index of every group of four in CustCtrlColors.
constexpr int CUST_STATE_DISABLED = 0;
constexpr int CUST_STATE_NORMAL = 1;
constexpr int CUST_STATE_HOT = 2;
constexpr int CUST_STATE_PRESSED = 3;
constexpr int CUST_STATE_COUNT = 4;

// The colour set of the custom button, edit and spinner. Edge colours and
// pens come in (light, dark) pairs, one pair per state. In high contrast
// (system_contrast.h) every colour is one of the system's.
struct CustCtrlColors {
  COLORREF TextColor[CUST_STATE_COUNT];      // text; normal, hot, pressed: COLOR_WINDOWTEXT
  COLORREF BackColor[CUST_STATE_COUNT];      // background
  COLORREF MarkColor[CUST_STATE_COUNT];      // marks (arrows, caret, selection)
  HBRUSH BackBrush[CUST_STATE_COUNT];        // background brushes (hot, pressed differ from BackColor)
  HBRUSH FaceBrush[CUST_STATE_COUNT];        // face brushes
  HBRUSH MarkBrush[CUST_STATE_COUNT];        // one brush of each MarkColor
  HPEN OutlinePen[CUST_STATE_COUNT];         // outline of the marks: black; the mark's in high contrast
  COLORREF EdgeColor[2 * CUST_STATE_COUNT];  // light, dark per state
  HPEN EdgePen[2 * CUST_STATE_COUNT];        // one pen of each EdgeColor
};

// Fills the set and creates its brushes and pens. 1 when every object was
// made; 0 otherwise (what was made is kept, so DestroyCustCtrlColors still
// applies).
int CreateCustCtrlColors(CustCtrlColors *colors);
// Deletes every brush and pen of the set that is not null and nulls it.
void DestroyCustCtrlColors(CustCtrlColors *colors);

// from + trunc(f * (to - from)) per component; f is clamped to [0, 1] and a
// fraction that is not a number counts as 0.
COLORREF InterpolateColor(COLORREF from, COLORREF to, double fraction);

// Cosine-shaded fill of rect, pixel by pixel. Mode 0: cos(columns) x
// cos(rows); 1: rows only; 2: columns only; other: the peak colour. The
// cosine runs from start to end (radians) across the span of pixels.
void CosineShade(HDC dc, const RECT *rect, COLORREF edge, COLORREF peak, int mode, double start,
                 double end);
// Shades from the edge colour at the named side towards the peak colour.
void ShadeTopEdge(HDC dc, const RECT *rect, COLORREF edge, COLORREF peak);
void ShadeBottomEdge(HDC dc, const RECT *rect, COLORREF edge, COLORREF peak);
void ShadeLeftEdge(HDC dc, const RECT *rect, COLORREF edge, COLORREF peak);
void ShadeRightEdge(HDC dc, const RECT *rect, COLORREF edge, COLORREF peak);
// FillRect with a temporary solid brush.
void FillSolid(HDC dc, const RECT *rect, COLORREF color);
// Nine cells: four corner bumps, four edge fades and a solid centre.
void ShadeCushion(HDC dc, const RECT *rect, COLORREF edge, COLORREF peak);

// Composes the window's background off screen (system window colour, then
// rect painted by type; in high contrast the window colour throughout) and
// copies the whole client area to dc in one BitBlt.
// The font, if any, is selected into the off-screen context meanwhile. The
// type is a control state (CUST_STATE_...); other values add nothing to rect.
void PaintCtrlBackground(HWND window, HDC dc, const RECT *rect, HFONT font, int type);

// A bevel of n rings inside rect: the outer ring is first pen on top and
// left, third pen on bottom and right; the inner ring the other way round;
// the n - 2 rings between use the band pen.
void DrawBevel(HDC dc, const RECT *rect, int n, HPEN first, HPEN band, HPEN third);

#endif
