/*
 * Makes the colours, brushes and pens of the controls and paints their shaded backgrounds and
 * bevels with GDI. CreateCustCtrlColors and DestroyCustCtrlColors bracket the life of one set of
 * objects. PaintCtrlBackground composes a state's look off screen, using FillSolid for flat areas
 * and ShadeCushion for the hot state. ShadeCushion splits its rectangle into cells for
 * CosineShade, which turns each pixel's position into a fraction and lets InterpolateColor mix the
 * two colours. High contrast replaces the shading with one flat system colour.
 */
#include "shared_drawing.h"

#include <math.h>

#include "system_contrast.h"

namespace {

constexpr double HALF_PI = 1.5707963267948966;

HBRUSH MakeBrush(COLORREF color) { return CreateSolidBrush(color); }

HPEN MakePen(COLORREF color) { return CreatePen(PS_SOLID, 1, color); }

// Takes the handle's address so that it can be nulled after the delete; destroying the same set
// twice is then harmless.
void DeleteIfSet(HGDIOBJ *object) {
  if (*object) DeleteObject(*object);
  *object = nullptr;
}

// Truncation leans towards from, so the direction matters: 200 to 255 at 0.5 gives 200 + 27 = 227,
// but 255 to 200 gives 255 - 27 = 228.
int MixComponent(int from, int to, double fraction) {
  return from + (int)(fraction * (double)(to - from));  // the cast truncates toward zero
}

// cos(start + p * (end - start)) for v's position p in [lo, hi); called
// only for pixels that exist, so hi > lo.
double SpanCosine(int v, int lo, int hi, double start, double end) {
  // p never reaches 1, so the last pixel stops one step short of end. Four pixels from -HALF_PI to
  // 0 have p = 0, 0.25, 0.5 and 0.75, and the last cosine is about 0.92.
  double p = (double)(v - lo) / (double)(hi - lo);
  return cos(start + p * (end - start));
}

void PaintBackgroundType(HDC dc, const RECT *rect, int type) {
  if (HighContrastOn()) {
    // The range check makes an unknown type paint nothing, just as the default case does outside
    // high contrast.
    if (type >= 0 && type < CUST_STATE_COUNT) FillSolid(dc, rect, GetSysColor(COLOR_WINDOW));
    return;
  }
  RECT upper = *rect, lower = *rect;
  // The lower half starts where the upper one ends, so an odd height leaves no gap: 21 rows split
  // into 10 and 11.
  upper.bottom = rect->top + (rect->bottom - rect->top) / 2;
  lower.top = upper.bottom;
  switch (type) {
    case CUST_STATE_DISABLED:
      FillSolid(dc, &upper, RGB(200, 200, 200));
      FillSolid(dc, &lower, RGB(200, 200, 200));
      break;
    case CUST_STATE_NORMAL:
      FillSolid(dc, &upper, RGB(200, 200, 255));
      FillSolid(dc, &lower, RGB(200, 200, 200));
      break;
    case CUST_STATE_HOT:
      ShadeCushion(dc, rect, RGB(128, 128, 255), RGB(208, 208, 255));
      break;
    case CUST_STATE_PRESSED:
      FillSolid(dc, &upper, RGB(210, 210, 225));
      FillSolid(dc, &lower, RGB(210, 210, 225));
      break;
    default:
      break;
  }
}

// LineTo leaves out the end pixel, so the line covers (x0, y0) up to but not including (x1, y1).
// DrawBevel's coordinates count on this.
void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

}  // namespace

int CreateCustCtrlColors(CustCtrlColors *colors) {
  static const COLORREF back[CUST_STATE_COUNT] = {RGB(200, 200, 200), RGB(200, 200, 255),
                                                  RGB(220, 220, 255), RGB(200, 200, 225)};
  static const COLORREF mark[CUST_STATE_COUNT] = {RGB(127, 127, 127), RGB(0, 0, 0),
                                                  RGB(64, 255, 64), RGB(255, 255, 255)};
  static const COLORREF backBrush[CUST_STATE_COUNT] = {RGB(200, 200, 200), RGB(200, 200, 255),
                                                       RGB(230, 230, 255), RGB(210, 210, 225)};
  static const COLORREF face[CUST_STATE_COUNT] = {RGB(240, 240, 240), RGB(240, 240, 210),
                                                  RGB(250, 250, 230), RGB(225, 225, 210)};
  static const COLORREF edge[2 * CUST_STATE_COUNT] = {
      RGB(200, 200, 200), RGB(127, 127, 127), RGB(255, 255, 255), RGB(0, 0, 0),
      RGB(255, 255, 255), RGB(127, 127, 127), RGB(192, 192, 192), RGB(128, 128, 128)};
  // In high contrast: text on the window colour, faces of the button colour
  // (the highlight while pressed), every edge in the text colour, and grey
  // text for the disabled look.
  static const int contrastText[CUST_STATE_COUNT] = {COLOR_GRAYTEXT, COLOR_WINDOWTEXT,
                                                     COLOR_WINDOWTEXT, COLOR_WINDOWTEXT};
  static const int contrastFace[CUST_STATE_COUNT] = {COLOR_BTNFACE, COLOR_BTNFACE, COLOR_BTNFACE,
                                                     COLOR_HIGHLIGHT};
  // The pressed entry pairs with the pressed face above: highlight text on the highlight colour.
  static const int contrastMark[CUST_STATE_COUNT] = {COLOR_GRAYTEXT, COLOR_BTNTEXT,
                                                     COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT};
  // The contrast setting and the system colours are read only while the set is built. After either
  // changes, the set has to be destroyed and created again to follow.
  bool contrast = HighContrastOn();
  COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  int complete = 1;
  int i;
  // Zeroing drops any handles already in the set without deleting them, so a set in use must go
  // through DestroyCustCtrlColors first.
  ZeroMemory(colors, sizeof *colors);
  for (i = 0; i < CUST_STATE_COUNT; i++) {
    colors->TextColor[i] = SchemeColor(contrast, i == CUST_STATE_DISABLED ? RGB(130, 130, 130) : text,
                                       contrastText[i]);
    colors->BackColor[i] = SchemeColor(contrast, back[i], COLOR_WINDOW);
    colors->MarkColor[i] = SchemeColor(contrast, mark[i], contrastMark[i]);
    colors->BackBrush[i] = MakeBrush(SchemeColor(contrast, backBrush[i], COLOR_WINDOW));
    colors->FaceBrush[i] = MakeBrush(SchemeColor(contrast, face[i], contrastFace[i]));
    colors->MarkBrush[i] = MakeBrush(colors->MarkColor[i]);
    colors->OutlinePen[i] = MakePen(SchemeColor(contrast, RGB(0, 0, 0), contrastMark[i]));
    // A failure is only noted and the loop goes on, so every colour is still filled in and a
    // failed object stays null for DestroyCustCtrlColors to pass over.
    if (!colors->BackBrush[i] || !colors->FaceBrush[i] || !colors->MarkBrush[i] ||
        !colors->OutlinePen[i])
      complete = 0;
  }
  for (i = 0; i < 2 * CUST_STATE_COUNT; i++) {
    // Two neighbouring entries share a state: 4 and 5 both give 2, the hot state.
    int state = i / 2;
    colors->EdgeColor[i] = SchemeColor(contrast, edge[i], contrastText[state]);
    colors->EdgePen[i] = MakePen(colors->EdgeColor[i]);
    if (!colors->EdgePen[i]) complete = 0;
  }
  return complete;
}

void DestroyCustCtrlColors(CustCtrlColors *colors) {
  int i;
  for (i = 0; i < CUST_STATE_COUNT; i++) {
    DeleteIfSet((HGDIOBJ *)&colors->BackBrush[i]);
    DeleteIfSet((HGDIOBJ *)&colors->FaceBrush[i]);
    DeleteIfSet((HGDIOBJ *)&colors->MarkBrush[i]);
    DeleteIfSet((HGDIOBJ *)&colors->OutlinePen[i]);
  }
  for (i = 0; i < 2 * CUST_STATE_COUNT; i++) DeleteIfSet((HGDIOBJ *)&colors->EdgePen[i]);
}

COLORREF InterpolateColor(COLORREF from, COLORREF to, double fraction) {
  double f = fraction;
  if (!(f >= 0.0)) f = 0.0;  // also a fraction that is not a number
  if (f > 1.0) f = 1.0;
  return RGB(MixComponent(GetRValue(from), GetRValue(to), f),
             MixComponent(GetGValue(from), GetGValue(to), f),
             MixComponent(GetBValue(from), GetBValue(to), f));
}

void CosineShade(HDC dc, const RECT *rect, COLORREF edge, COLORREF peak, int mode, double start,
                 double end) {
  int x, y;
  for (x = rect->left; x < rect->right; x++) {
    // Depends on the column alone, so it is worked out once before the rows are walked.
    double cx = SpanCosine(x, rect->left, rect->right, start, end);
    for (y = rect->top; y < rect->bottom; y++) {
      double cy = SpanCosine(y, rect->top, rect->bottom, start, end);
      double fraction;
      switch (mode) {
        // Over -HALF_PI to HALF_PI both factors are 0 at the first column and row and 1 in the
        // middle, which makes a round bump.
        case 0: fraction = cx * cy; break;
        case 1: fraction = cy; break;
        case 2: fraction = cx; break;
        default: fraction = 1.0; break;
      }
      SetPixelV(dc, x, y, InterpolateColor(edge, peak, fraction));
    }
  }
}

void ShadeTopEdge(HDC dc, const RECT *rect, COLORREF edge, COLORREF peak) {
  // The cosine rises from 0 to 1 down the rows: the top row has the edge colour and the last one
  // falls just short of the peak.
  CosineShade(dc, rect, edge, peak, 1, -HALF_PI, 0.0);
}

void ShadeBottomEdge(HDC dc, const RECT *rect, COLORREF edge, COLORREF peak) {
  // Here the cosine falls from 1 to 0, so the first row is exactly the peak colour and meets the
  // solid centre without a step.
  CosineShade(dc, rect, edge, peak, 1, 0.0, HALF_PI);
}

void ShadeLeftEdge(HDC dc, const RECT *rect, COLORREF edge, COLORREF peak) {
  CosineShade(dc, rect, edge, peak, 2, -HALF_PI, 0.0);
}

void ShadeRightEdge(HDC dc, const RECT *rect, COLORREF edge, COLORREF peak) {
  CosineShade(dc, rect, edge, peak, 2, 0.0, HALF_PI);
}

void FillSolid(HDC dc, const RECT *rect, COLORREF color) {
  HBRUSH brush;
  // FillRect would fill a turned-over rectangle; the shading routines and
  // ShadeCushion's centre cell must draw nothing for an empty one.
  if (rect->right <= rect->left || rect->bottom <= rect->top) return;
  brush = CreateSolidBrush(color);
  if (!brush) return;
  FillRect(dc, rect, brush);
  DeleteObject(brush);
}

void ShadeCushion(HDC dc, const RECT *rect, COLORREF edge, COLORREF peak) {
  int l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
  // Each cell begins where its neighbour ends, so rounding leaves neither gap nor overlap. A width
  // of 20 puts the cuts at 6 and 13, giving columns of 6, 7 and 7 pixels.
  int x1 = l + (r - l) / 3, x2 = l + 2 * (r - l) / 3;
  int y1 = t + (b - t) / 3, y2 = t + 2 * (b - t) / 3;
  RECT cell;
  SetRect(&cell, l, t, x1, y1);
  CosineShade(dc, &cell, edge, peak, 0, -HALF_PI, HALF_PI);
  SetRect(&cell, x1, t, x2, y1);
  ShadeTopEdge(dc, &cell, edge, peak);
  SetRect(&cell, x2, t, r, y1);
  CosineShade(dc, &cell, edge, peak, 0, -HALF_PI, HALF_PI);
  SetRect(&cell, l, y1, x1, y2);
  ShadeLeftEdge(dc, &cell, edge, peak);
  SetRect(&cell, x1, y1, x2, y2);
  FillSolid(dc, &cell, peak);
  SetRect(&cell, x2, y1, r, y2);
  ShadeRightEdge(dc, &cell, edge, peak);
  SetRect(&cell, l, y2, x1, b);
  CosineShade(dc, &cell, edge, peak, 0, -HALF_PI, HALF_PI);
  SetRect(&cell, x1, y2, x2, b);
  ShadeBottomEdge(dc, &cell, edge, peak);
  SetRect(&cell, x2, y2, r, b);
  CosineShade(dc, &cell, edge, peak, 0, -HALF_PI, HALF_PI);
}

void PaintCtrlBackground(HWND window, HDC dc, const RECT *rect, HFONT font, int type) {
  RECT client;
  int width, height;
  HDC memory;
  HBITMAP bitmap;
  HGDIOBJ oldBitmap;
  HGDIOBJ oldFont = nullptr;
  if (!GetClientRect(window, &client)) return;
  width = client.right - client.left;
  height = client.bottom - client.top;
  memory = CreateCompatibleDC(dc);
  if (!memory) return;
  // Made from dc, not from memory: a new memory context holds a monochrome bitmap, and a bitmap
  // compatible with it would be monochrome too.
  bitmap = CreateCompatibleBitmap(dc, width, height);
  if (!bitmap) {
    DeleteDC(memory);
    return;
  }
  oldBitmap = SelectObject(memory, bitmap);
  // A new bitmap's contents are undefined and rect may cover less than the client area, so all of
  // it is filled before rect is painted.
  FillSolid(memory, &client, GetSysColor(COLOR_WINDOW));
  if (font) oldFont = SelectObject(memory, font);
  PaintBackgroundType(memory, rect, type);
  BitBlt(dc, client.left, client.top, width, height, memory, 0, 0, SRCCOPY);
  if (font) SelectObject(memory, oldFont);
  // The bitmap has to be out of the context before it is deleted, as must the font before its
  // owner can delete it.
  SelectObject(memory, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

// The pens must be one pixel wide for the rings to fit. For a 20 by 10 rect at the origin and n =
// 4, the outer ring runs along x = 0 and 19, y = 0 and 9, and the inner one along x = 3 and 16, y
// = 3 and 6. With n = 1 both rings coincide and the third pen, drawn last, covers the first.
void DrawBevel(HDC dc, const RECT *rect, int n, HPEN first, HPEN band, HPEN third) {
  int l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
  HGDIOBJ old;
  int k;

  old = SelectObject(dc, first);
  Line(dc, l, t, r - 1, t);
  Line(dc, l, t, l, b - 1);
  Line(dc, l + n - 1, b - n, r - n, b - n);
  Line(dc, r - n, t + n - 1, r - n, b - n);
  SelectObject(dc, old);

  // With fewer than three rings nothing lies between outer and inner, and the band pen is not
  // used. For n = 4, k takes 1 and 2, each ring one pixel further in.
  if (n >= 3) {
    old = SelectObject(dc, band);
    for (k = 1; k <= n - 2; k++) {
      Line(dc, l + k, t + k, r - 1 - k, t + k);
      Line(dc, l + k, t + k, l + k, b - 1 - k);
      Line(dc, l + k, b - 1 - k, r - 1 - k, b - 1 - k);
      Line(dc, r - 1 - k, t + k, r - 1 - k, b - 1 - k);
    }
    SelectObject(dc, old);
  }

  old = SelectObject(dc, third);
  Line(dc, l + n - 1, t + n - 1, r - n, t + n - 1);
  Line(dc, l + n - 1, t + n - 1, l + n - 1, b - n);
  Line(dc, l, b - 1, r - 1, b - 1);
  Line(dc, r - 1, t, r - 1, b - 1);
  // Putting the old pen back leaves dc as it came and frees the caller's pen for deletion.
  SelectObject(dc, old);
}
