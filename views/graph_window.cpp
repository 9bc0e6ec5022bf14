#include "graph_window.h"

#include <oleacc.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "control_accessible.h"
#include "control_class.h"
#include "graph_geometry.h"
#include "graph_markers.h"
#include "graph_painter.h"
#include "graph_view.h"
#include "program_state.h"
#include "system_contrast.h"
#include "view_class.h"

#ifndef WM_MOUSEHWHEEL
#define WM_MOUSEHWHEEL 0x020E
#endif

namespace {

// An update region of more rectangles than this is painted as its bounding
// rectangle: it is a big repaint anyway.
constexpr DWORD kMaxRegionRects = 16;

GraphWindowData *GetGraphData(HWND window) {
  return (GraphWindowData *)GetWindowLongPtrA(window, 0);
}

// The graph's own colours, or in high contrast the system's: the lanes'
// bevels in the text colour round a ring of the window colour, the markers in
// the highlight colour, edged in the window colour.
void CreateGraphPens(GraphWindowData *data) {
  bool contrast = HighContrastOn();
  data->HighlightColor = SchemeColor(contrast, GRAPH_HIGHLIGHT_COLOR, COLOR_WINDOWTEXT);
  data->BandColor = SchemeColor(contrast, GRAPH_BAND_COLOR, COLOR_WINDOW);
  data->ShadowColor = SchemeColor(contrast, GRAPH_SHADOW_COLOR, COLOR_WINDOWTEXT);
  data->MarkerColor = SchemeColor(contrast, GRAPH_MARKER_COLOR, COLOR_HIGHLIGHT);
  data->MarkerEdgeColor = SchemeColor(contrast, GRAPH_MARKER_EDGE_COLOR, COLOR_WINDOW);
  data->HighlightPen = CreatePen(PS_SOLID, 1, data->HighlightColor);
  data->BandPen = CreatePen(PS_SOLID, 1, data->BandColor);
  data->ShadowPen = CreatePen(PS_SOLID, 1, data->ShadowColor);
  // The markers' line and edges are as wide as the dpi makes a pixel.
  const int marker = ScaleToDpi(1, data->Dpi);
  data->MarkerPen = CreatePen(PS_SOLID, marker, data->MarkerColor);
  data->MarkerEdgePen = CreatePen(PS_SOLID, marker, data->MarkerEdgeColor);
}

void DeleteGraphPens(GraphWindowData *data) {
  HPEN *pens[] = {&data->HighlightPen, &data->BandPen, &data->ShadowPen, &data->MarkerPen,
                  &data->MarkerEdgePen};
  for (HPEN *pen : pens) {
    if (*pen != nullptr) DeleteObject(*pen);
    *pen = nullptr;
  }
}

LRESULT OnNcCreate(HWND window, const CREATESTRUCTA *create) {
  GraphWindowData *data = (GraphWindowData *)calloc(1, sizeof *data);
  if (data == nullptr) return 0;
  data->Window = window;
  data->Dpi = WindowDpi(window);
  CreateGraphPens(data);
  SetWindowTextA(window, create->lpszName);
  SetWindowLongPtrA(window, 0, (LONG_PTR)data);
  return 1;
}

// The rectangles of the window's update region, or its bounding rectangle
// when the region is made of many.
std::vector<RECT> UpdateRects(HWND window, const RECT *bounds) {
  std::vector<RECT> rects;
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  if (region != nullptr && GetUpdateRgn(window, region, FALSE) > NULLREGION) {
    DWORD size = GetRegionData(region, 0, nullptr);
    std::vector<BYTE> bytes(size);
    RGNDATA *regionData = (RGNDATA *)bytes.data();
    if (size >= sizeof(RGNDATAHEADER) && GetRegionData(region, size, regionData) == size &&
        regionData->rdh.nCount <= kMaxRegionRects) {
      const RECT *parts = (const RECT *)regionData->Buffer;
      rects.assign(parts, parts + regionData->rdh.nCount);
    }
  }
  if (region != nullptr) DeleteObject(region);
  if (rects.empty()) rects.push_back(*bounds);
  return rects;
}

// Two marker strips far apart make a wide bounding rectangle: the region's
// own rectangles are painted one by one, each reading only its frames.
void OnPaint(GraphWindowData *data) {
  RECT bounds;
  if (!GetUpdateRect(data->Window, &bounds, FALSE)) return;
  std::vector<RECT> rects = UpdateRects(data->Window, &bounds);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(data->Window, &paint);
  RECT client;
  GetClientRect(data->Window, &client);
  for (const RECT &rect : rects) PaintGraph(dc, &client, &rect, data);
  if (data->FocusShown) DrawFocusRect(dc, &client);
  EndPaint(data->Window, &paint);
}

void OnPrintClient(GraphWindowData *data, HDC dc) {
  RECT client;
  GetClientRect(data->Window, &client);
  FillRect(dc, &client, BackgroundBrush);
  PaintGraph(dc, &client, &client, data);
  if (data->FocusShown) DrawFocusRect(dc, &client);
}

// The focus frame runs along the client area's edges: only they repaint
// when it comes or goes.
void UpdateFocusLook(GraphWindowData *data, int shown) {
  if (shown == data->FocusShown) return;
  data->FocusShown = shown;
  RECT client;
  GetClientRect(data->Window, &client);
  const RECT edges[] = {{client.left, client.top, client.right, client.top + 1},
                        {client.left, client.bottom - 1, client.right, client.bottom},
                        {client.left, client.top, client.left + 1, client.bottom},
                        {client.right - 1, client.top, client.right, client.bottom}};
  for (const RECT &edge : edges) InvalidateRect(data->Window, &edge, TRUE);
}

void OnMouse(GraphWindowData *data, UINT message, LPARAM lParam) {
  if (!data->MarkersOn || data->Sound == nullptr || !IsSoundValid(data->Sound)) return;
  RECT client;
  GetClientRect(data->Window, &client);
  GraphGeometry geometry = GetGraphGeometry(&client, data->Sound, data->Dpi);
  int x = (int)(short)LOWORD(lParam);
  // A sound without frames has no marker to move: the drag is still taken.
  LONG frame = GraphFrameAtX(&geometry, x);
  // Past an edge of a zoomed view the marker stops at the view's first or
  // last frame, where the user can see it.
  if (GraphIsZoomed(&geometry)) {
    LONG last = geometry.First + geometry.Shown - 1;
    frame = frame < geometry.First ? geometry.First : frame > last ? last : frame;
  }
  bool start = false, end = false;
  switch (message) {
    case WM_LBUTTONDOWN:
      start = true;
      SetCapture(data->Window);
      GraphDragState = GRAPH_DRAG_START;
      break;
    case WM_LBUTTONUP:
      start = true;
      GraphDragState = GRAPH_DRAG_NONE;
      ReleaseCapture();
      break;
    case WM_RBUTTONDOWN:
      end = true;
      SetCapture(data->Window);
      GraphDragState = GRAPH_DRAG_END;
      break;
    case WM_RBUTTONUP:
      end = true;
      GraphDragState = GRAPH_DRAG_NONE;
      ReleaseCapture();
      break;
    default:
      start = GraphDragState == GRAPH_DRAG_START;
      end = GraphDragState == GRAPH_DRAG_END;
      break;
  }
  if (geometry.Frames > 0) {
    if (start) MoveStartMarker(data, &geometry, frame);
    if (end) MoveEndMarker(data, &geometry, frame);
  }
  if (InfoWindow != nullptr) InvalidateRect(InfoWindow, nullptr, TRUE);
}

// The wheel zooms around the pointer; with Shift held, or tilted, it
// scrolls: toward the user or to the right, on through the sound.
void OnWheel(GraphWindowData *data, UINT message, WPARAM wParam, LPARAM lParam) {
  if (data->Sound == nullptr || !IsSoundValid(data->Sound)) return;
  RECT client;
  GetClientRect(data->Window, &client);
  GraphGeometry geometry = GetGraphGeometry(&client, data->Sound, data->Dpi);
  if (geometry.Frames <= 0) return;
  // With the focus here the wheel comes here wherever the pointer is: it
  // goes on to the graph under the pointer, as from the main window.
  POINT pointer = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  if (WindowFromPoint(pointer) != data->Window) {
    SendWheelToGraph(message, wParam, lParam);
    return;
  }
  int delta = (short)HIWORD(wParam);
  GraphRange range;
  if (message == WM_MOUSEHWHEEL || (LOWORD(wParam) & MK_SHIFT) != 0) {
    long long notch = geometry.Shown / GRAPH_SCROLL_PER_NOTCH;
    if (notch < 1) notch = 1;
    long long frames = (message == WM_MOUSEHWHEEL ? delta : -delta) * notch / WHEEL_DELTA;
    if (frames == 0 && delta != 0) frames = (message == WM_MOUSEHWHEEL) == (delta > 0) ? 1 : -1;
    range = GraphScrolledRange(&geometry, frames);
  } else {
    POINT point = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
    ScreenToClient(data->Window, &point);
    range = GraphZoomedRange(&geometry, point.x, delta);
  }
  SetGraphView(data->Window, &range);
}

void OnHScroll(GraphWindowData *data, int code) {
  if (data->Sound == nullptr || !IsSoundValid(data->Sound)) return;
  RECT client;
  GetClientRect(data->Window, &client);
  GraphGeometry geometry = GetGraphGeometry(&client, data->Sound, data->Dpi);
  if (!GraphIsZoomed(&geometry)) return;
  long long line = geometry.Shown / GRAPH_SCROLL_PER_LINE;
  if (line < 1) line = 1;
  long long first = geometry.First;
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = SIF_TRACKPOS;
  switch (code) {
    case SB_LINELEFT: first -= line; break;
    case SB_LINERIGHT: first += line; break;
    case SB_PAGELEFT: first -= geometry.Shown; break;
    case SB_PAGERIGHT: first += geometry.Shown; break;
    case SB_LEFT: first = 0; break;
    case SB_RIGHT: first = geometry.Frames; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      // The 32-bit position: the message's own is cut to 16 bits.
      if (!GetScrollInfo(data->Window, SB_HORZ, &info)) return;
      first = info.nTrackPos;
      break;
    default: return;
  }
  GraphRange range = GraphScrolledRange(&geometry, first - geometry.First);
  SetGraphView(data->Window, &range);
}

// Losing the capture to another window (Alt+Tab, a window that pops up) ends
// the drag: the button-up goes elsewhere, and the marker must not follow a
// pointer whose button is no longer held.
void OnCaptureChanged(GraphWindowData *data, HWND gainer) {
  if (gainer != data->Window) GraphDragState = GRAPH_DRAG_NONE;
}

// A chart named by its owner ("Mix"), whose value is the marked section
// ("Frames 100 to 4099") where the markers are on, else the sound's length;
// nothing before there is a sound.
void DescribeGraph(HWND window, AccessibleFacts *facts) {
  const GraphWindowData *data = GetGraphData(window);
  facts->Role = ROLE_SYSTEM_CHART;
  if (data == nullptr || data->Sound == nullptr || !IsSoundValid(data->Sound)) return;
  const SoundData *sound = data->Sound;
  if (!data->MarkersOn) {
    snprintf(facts->Value, sizeof facts->Value, "%ld frames", (long)sound->NumSamples);
    return;
  }
  facts->State = STATE_SYSTEM_FOCUSABLE;
  snprintf(facts->Value, sizeof facts->Value, "Frames %ld to %ld", (long)sound->MarkerStart,
           (long)sound->MarkerEnd);
}

void OnNcDestroy(HWND window, GraphWindowData *data) {
  ReleaseAccessible(window);
  SetWindowLongPtrA(window, 0, 0);
  if (data == nullptr) return;
  DeleteGraphPens(data);
  free(data);
}

}  // namespace

LRESULT CALLBACK GraphWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  GraphWindowData *data = GetGraphData(window);
  switch (message) {
    case WM_NCCREATE:
      return OnNcCreate(window, (const CREATESTRUCTA *)lParam);
    case WM_PAINT:
      if (data == nullptr) break;
      OnPaint(data);
      return 0;
    case WM_PRINTCLIENT:
      if (data == nullptr) break;
      OnPrintClient(data, (HDC)wParam);
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      if (data != nullptr) OnMouse(data, message, lParam);
      return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      // Taken whatever the sound: passed on, it would come back from the
      // main window.
      if (data != nullptr) OnWheel(data, message, wParam, lParam);
      return 0;
    case WM_HSCROLL:
      if (data != nullptr) OnHScroll(data, LOWORD(wParam));
      return 0;
    case WM_CAPTURECHANGED:
      if (data != nullptr) OnCaptureChanged(data, (HWND)lParam);
      return 0;
    case WM_KEYDOWN:
      if (data != nullptr &&
          TakeMarkerKey(data, wParam, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0))
        return 0;
      break;
    case WM_SETFOCUS:
      if (data != nullptr) UpdateFocusLook(data, FocusLookShown(window));
      return 0;
    case WM_KILLFOCUS:
      if (data != nullptr) UpdateFocusLook(data, 0);
      return 0;
    case WM_UPDATEUISTATE: {
      LRESULT result = DefWindowProcA(window, message, wParam, lParam);
      if (data != nullptr) UpdateFocusLook(data, FocusLookShown(window));
      return result;
    }
    case WM_SYSCOLORCHANGE:
      if (data == nullptr) break;
      DeleteGraphPens(data);
      CreateGraphPens(data);
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_DPICHANGED_AFTERPARENT:
      if (data == nullptr) break;
      data->Dpi = WindowDpi(window);
      DeleteGraphPens(data);
      CreateGraphPens(data);
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case GWM_SETSOUND:
      if (data != nullptr) data->Sound = (SoundData *)lParam;
      return 0;
    case GWM_SETMARKERMODE:
      if (data != nullptr) data->MarkersOn = wParam != 0;
      return 0;
    case WM_GETOBJECT:
      return AnswerAccessibleObject(window, wParam, lParam, DescribeGraph);
    case WM_NCDESTROY:
      OnNcDestroy(window, data);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

ATOM RegisterGraphWindowClass(HINSTANCE instance) {
  return RegisterViewClass(instance, GraphWndProc, sizeof(LONG_PTR), GraphClassName);
}
