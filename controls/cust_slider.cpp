#include "cust_slider.h"

#include <stdio.h>

#include <oleacc.h>

#include "control_accessible.h"
#include "control_class.h"
#include "dpi_scale.h"
#include "system_contrast.h"

namespace {

// Sizes at 96 dpi, scaled to the slider's.
constexpr int kTrackInset = 9;   // track ends this far inside the number strip and the bottom
constexpr int kThumbHalfWidth = 12;
constexpr int kThumbHalfHeight = 5;
constexpr int kTickCount = 11;
constexpr int kTickInset = 4;    // ticks start this far in from either side
constexpr int kTrackWidth = 2;
constexpr int kStartPos = 100;
constexpr int kTextCapacity = 16;
constexpr COLORREF kDisabledFrameColors[kSliderFrameCount] = {
    RGB(180, 180, 180), RGB(200, 200, 200), RGB(255, 255, 255)};
constexpr COLORREF kFrameColors[kSliderFrameCount] = {RGB(127, 127, 127), RGB(180, 180, 180),
                                                     RGB(200, 200, 200)};

void DeleteIfMade(HGDIOBJ object) {
  if (object != nullptr) DeleteObject(object);
}

// The height of "M" in the screen's own font, or in the default GUI font
// where that is taller (a scalable font grows with the dpi where the screen's
// raster font may not): the strip for the number keeps it whatever font the
// slider is given later.
int MeasureTextHeight() {
  HDC screen = GetDC(nullptr);
  SIZE size = {0, 0}, gui = {0, 0};
  GetTextExtentPoint32A(screen, "M", 1, &size);
  HGDIOBJ old = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
  GetTextExtentPoint32A(screen, "M", 1, &gui);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  return gui.cy > size.cy ? gui.cy : size.cy;
}

// The slider's own colours, or in high contrast the system's: text on the
// window colour, the track, ticks and thumb's frames in the text colour, grey
// text for the disabled look.
void CreateSliderColors(CustSliderData *data) {
  bool contrast = HighContrastOn();
  data->DisabledTextColor = SchemeColor(contrast, RGB(130, 130, 130), COLOR_GRAYTEXT);
  data->TextColor = GetSysColor(COLOR_WINDOWTEXT);
  data->DisabledBackColor = SchemeColor(contrast, RGB(200, 200, 200), COLOR_WINDOW);
  data->BackColor = SchemeColor(contrast, RGB(200, 200, 255), COLOR_WINDOW);
  COLORREF line = SchemeColor(contrast, RGB(0, 0, 0), COLOR_WINDOWTEXT);
  data->TrackPen = CreatePen(PS_SOLID, ScaleToDpi(kTrackWidth, data->Dpi), line);
  data->TickPen = CreatePen(PS_SOLID, ScaleToDpi(1, data->Dpi), line);
  data->DisabledThumbBrush = CreateSolidBrush(SchemeColor(contrast, RGB(240, 240, 240), COLOR_BTNFACE));
  data->ThumbBrush = CreateSolidBrush(SchemeColor(contrast, RGB(240, 240, 210), COLOR_BTNFACE));
  for (int i = 0; i < kSliderFrameCount; i++) {
    data->DisabledFrameColor[i] = SchemeColor(contrast, kDisabledFrameColors[i], COLOR_GRAYTEXT);
    data->FrameColor[i] = SchemeColor(contrast, kFrameColors[i], COLOR_WINDOWTEXT);
    data->DisabledFramePen[i] = CreatePen(PS_SOLID, 1, data->DisabledFrameColor[i]);
    data->FramePen[i] = CreatePen(PS_SOLID, 1, data->FrameColor[i]);
  }
}

void DestroySliderColors(CustSliderData *data) {
  HGDIOBJ *objects[] = {(HGDIOBJ *)&data->TrackPen, (HGDIOBJ *)&data->TickPen,
                        (HGDIOBJ *)&data->DisabledThumbBrush, (HGDIOBJ *)&data->ThumbBrush};
  for (HGDIOBJ *object : objects) {
    DeleteIfMade(*object);
    *object = nullptr;
  }
  for (int i = 0; i < kSliderFrameCount; i++) {
    DeleteIfMade(data->DisabledFramePen[i]);
    DeleteIfMade(data->FramePen[i]);
    data->DisabledFramePen[i] = data->FramePen[i] = nullptr;
  }
}

CustSliderData *CreateSliderData(HWND window) {
  CustSliderData *data = (CustSliderData *)NewControlRecord(sizeof *data);
  if (data == nullptr) return nullptr;
  data->Dpi = WindowDpi(window);
  CreateSliderColors(data);
  data->Font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
  data->TextHeight = MeasureTextHeight();
  data->TextDpi = ScreenDpi();
  data->Window = window;
  data->Pos = kStartPos;
  data->Min = 0;
  data->Max = 100;
  data->Dragging = 0;
  return data;
}

void DestroySliderData(HWND window, CustSliderData *data) {
  DestroySliderColors(data);
  FreeControlRecord(window, data);
}

// The number's strip at the slider's dpi: the screen fonts it was measured
// in are of the screen's dpi.
int NumberHeight(const CustSliderData *data) {
  return data->Dpi == data->TextDpi ? data->TextHeight
                                    : MulDiv(data->TextHeight, data->Dpi, data->TextDpi);
}

void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

// The window text is the number the slider shows, for readers.
void ShowPosition(const CustSliderData *data, int announce = 1) {
  char text[kTextCapacity];
  snprintf(text, sizeof text, "%d", data->Pos);
  ShowAccessibleValue(data->Window, text, announce);
}

void DescribeSlider(HWND window, AccessibleFacts *facts) {
  const CustSliderData *data = ControlRecord<CustSliderData>(window);
  facts->Role = ROLE_SYSTEM_SLIDER;
  facts->State = STATE_SYSTEM_FOCUSABLE;
  if (data != nullptr) snprintf(facts->Value, sizeof facts->Value, "%d", data->Pos);
}

LRESULT OnNcCreate(HWND window, const CREATESTRUCTA *create) {
  CustSliderData *data = CreateSliderData(window);
  if (data == nullptr) return FALSE;
  LRESULT created = AttachControlRecord(window, create, data);
  ShowPosition(data, 0);
  return created;
}

void OnPaint(CustSliderData *data) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(data->Window, &paint);
  RECT client;
  GetClientRect(data->Window, &client);
  int disabled = (GetWindowLongA(data->Window, GWL_STYLE) & WS_DISABLED) != 0;
  PaintCustSlider(data, dc, &client, disabled);
  EndPaint(data->Window, &paint);
}

// Puts the thumb at pos, held within the range, and repaints at once what
// moved: the old thumb, the new one and the number.
void MoveThumb(CustSliderData *data, int pos) {
  if (pos < data->Min) pos = data->Min;
  if (pos > data->Max) pos = data->Max;
  RECT client;
  GetClientRect(data->Window, &client);
  RECT oldThumb = CustSliderThumbRect(data, &client);
  data->Pos = pos;
  RECT newThumb = CustSliderThumbRect(data, &client);
  ShowPosition(data);
  RECT number = {client.left, client.top, client.right, client.top + NumberHeight(data)};
  InvalidateRect(data->Window, &oldThumb, FALSE);
  InvalidateRect(data->Window, &newThumb, FALSE);
  InvalidateRect(data->Window, &number, FALSE);
  UpdateWindow(data->Window);
}

// A press on the thumb starts a drag; one on the track beside it, above or
// below, moves the thumb a page toward the press, as a trackbar does. The
// number's strip takes no press.
void OnLButtonDown(CustSliderData *data, POINT point) {
  RECT client;
  GetClientRect(data->Window, &client);
  RECT thumb = CustSliderThumbRect(data, &client);
  if (PtInRect(&thumb, point)) {
    SetCapture(data->Window);
    data->Dragging = 1;
    return;
  }
  if (!PtInRect(&client, point) || point.y < client.top + NumberHeight(data)) return;
  // Up the track is toward Max; beside the thumb its middle decides.
  int middle = (thumb.top + thumb.bottom) / 2;
  MoveThumb(data, data->Pos + (point.y < middle ? kSliderPage : -kSliderPage));
}

void OnDragMove(CustSliderData *data, int y) {
  RECT client;
  GetClientRect(data->Window, &client);
  RECT track = CustSliderTrackRect(data, &client);
  int length = track.top - track.bottom;
  // A track of no length has no position under the pointer: keep the one there is.
  if (length == 0) return;
  MoveThumb(data, data->Min + (y - track.bottom) * (data->Max - data->Min) / length);
}

// The trackbar's keys. 1 when the key is one of them.
int OnKeyDown(CustSliderData *data, WPARAM key) {
  if (!IsWindowEnabled(data->Window)) return 0;
  switch (key) {
    case VK_UP:
    case VK_RIGHT:
      MoveThumb(data, data->Pos + 1);
      return 1;
    case VK_DOWN:
    case VK_LEFT:
      MoveThumb(data, data->Pos - 1);
      return 1;
    case VK_PRIOR:
      MoveThumb(data, data->Pos + kSliderPage);
      return 1;
    case VK_NEXT:
      MoveThumb(data, data->Pos - kSliderPage);
      return 1;
    case VK_HOME:
      MoveThumb(data, data->Max);
      return 1;
    case VK_END:
      MoveThumb(data, data->Min);
      return 1;
  }
  return 0;
}

void UpdateFocusLook(CustSliderData *data) {
  int shown = FocusLookShown(data->Window);
  if (shown == data->FocusShown) return;
  data->FocusShown = shown;
  RepaintControl(data->Window);
}

}  // namespace

RECT CustSliderTrackRect(const CustSliderData *data, const RECT *client) {
  const int inset = ScaleToDpi(kTrackInset, data->Dpi);
  RECT track = {client->left, client->top + NumberHeight(data) + inset, client->right,
                client->bottom - inset};
  return track;
}

RECT CustSliderFocusRect(const CustSliderData *data, const RECT *client) {
  RECT focus = {client->left + 1, client->top + NumberHeight(data) + 1, client->right - 1,
                client->bottom - 1};
  return focus;
}

RECT CustSliderThumbRect(const CustSliderData *data, const RECT *client) {
  RECT track = CustSliderTrackRect(data, client);
  int cx = (client->right - client->left) / 2;
  int range = data->Max - data->Min;
  int y = track.bottom;
  if (range != 0) y += (data->Pos - data->Min) * (track.top - track.bottom) / range;
  const int halfWidth = ScaleToDpi(kThumbHalfWidth, data->Dpi);
  const int halfHeight = ScaleToDpi(kThumbHalfHeight, data->Dpi);
  RECT thumb = {cx - halfWidth, y - halfHeight, cx + halfWidth, y + halfHeight};
  return thumb;
}

void PaintCustSlider(const CustSliderData *data, HDC dc, const RECT *client, int disabled) {
  HGDIOBJ oldFont = SelectObject(dc, data->Font);
  SetTextColor(dc, disabled ? data->DisabledTextColor : data->TextColor);
  SetBkColor(dc, disabled ? data->DisabledBackColor : data->BackColor);

  // One opaque text call fills the whole control and centres the number on top.
  char text[kTextCapacity];
  int length = snprintf(text, sizeof text, "%d", data->Pos);
  SIZE size = {0, 0};
  GetTextExtentPoint32A(dc, text, length, &size);
  ExtTextOutA(dc, (client->right - size.cx) / 2, client->top, ETO_CLIPPED | ETO_OPAQUE, client,
              text, length, nullptr);

  RECT track = CustSliderTrackRect(data, client);
  int xm = (client->left + client->right) / 2;
  HGDIOBJ oldPen = SelectObject(dc, data->TrackPen);
  Line(dc, xm, track.top, xm, track.bottom);
  SelectObject(dc, data->TickPen);
  const int tickInset = ScaleToDpi(kTickInset, data->Dpi);
  int w3 = (client->right - client->left - 2 * tickInset) / 3;
  for (int i = 0; i < kTickCount; i++) {
    int y = track.top + i * (track.bottom - track.top) / (kTickCount - 1);
    Line(dc, client->left + tickInset, y, client->left + tickInset + w3, y);
    Line(dc, client->right - tickInset, y, client->right - tickInset - w3, y);
  }

  RECT thumb = CustSliderThumbRect(data, client);
  const HPEN *pens = disabled ? data->DisabledFramePen : data->FramePen;
  HGDIOBJ oldBrush = SelectObject(dc, disabled ? data->DisabledThumbBrush : data->ThumbBrush);
  for (int i = 0; i < kSliderFrameCount; i++) {
    SelectObject(dc, pens[i]);
    Rectangle(dc, thumb.left + i, thumb.top + i, thumb.right - i, thumb.bottom - i);
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldFont);
  if (data->FocusShown) {
    RECT focus = CustSliderFocusRect(data, client);
    DrawFocusRect(dc, &focus);
  }
}

LRESULT CALLBACK CustSliderWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) return OnNcCreate(window, (const CREATESTRUCTA *)lParam);
  CustSliderData *data = ControlRecord<CustSliderData>(window);
  if (data == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  LRESULT answer;
  if (AnswerControlMessage(window, message, wParam, &data->Font, &answer)) return answer;
  switch (message) {
    case WM_NCDESTROY:
      DestroySliderData(window, data);
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_PAINT:
      OnPaint(data);
      return 0;
    case WM_SYSCOLORCHANGE:
      DestroySliderColors(data);
      CreateSliderColors(data);
      RepaintControl(window);
      return 0;
    case WM_DPICHANGED_AFTERPARENT:
      // The pens are as wide as the dpi makes them.
      data->Dpi = WindowDpi(window);
      DestroySliderColors(data);
      CreateSliderColors(data);
      RepaintControl(window);
      return 0;
    case WM_LBUTTONDOWN:
      OnLButtonDown(data, MousePoint(lParam));
      return 0;
    case WM_MOUSEMOVE:
      if (data->Dragging) OnDragMove(data, MousePoint(lParam).y);
      break;
    case WM_LBUTTONUP:
      ReleaseCapture();
      data->Dragging = 0;
      break;
    case WM_GETDLGCODE:
      // The arrows move the thumb rather than the focus.
      return DLGC_WANTARROWS;
    case WM_KEYDOWN:
      if (OnKeyDown(data, wParam)) return 0;
      break;
    case WM_SETFOCUS:
      UpdateFocusLook(data);
      break;
    case WM_KILLFOCUS:
      data->FocusShown = 0;
      RepaintControl(window);
      break;
    case WM_UPDATEUISTATE: {
      LRESULT result = DefWindowProcA(window, message, wParam, lParam);
      UpdateFocusLook(data);
      return result;
    }
    case WM_CAPTURECHANGED:
      // Another window took the mouse mid-drag (Alt+Tab, a message box): the
      // release will not come here, so the drag ends now, or mere moves over
      // the fader would go on changing the level.
      if ((HWND)lParam != window) data->Dragging = 0;
      return 0;
    case CSLM_GETPOS:
      return data->Pos;
    case WM_GETOBJECT:
      return AnswerAccessibleObject(window, wParam, lParam, DescribeSlider);
    case WM_ENABLE:
      AnnounceAccessibleState(window);
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

ATOM RegisterCustSliderCtrl(HINSTANCE instance) {
  return RegisterControlClass(instance, CustSliderWndProc, kCustSliderClassName);
}

HWND CreateCustSliderCtrl(HINSTANCE instance, HWND parent, int id, int x, int y, int width,
                          int height) {
  return CreateControlWindow(instance, kCustSliderClassName, parent, id, x, y, width, height);
}
