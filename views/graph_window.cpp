#include "graph_window.h"

#include <stdlib.h>

#include "program_state.h"
#include "view_class.h"

static GraphWindowData *GetGraphData(HWND window) {
  return (GraphWindowData *)GetWindowLongPtrA(window, 0);
}

static LRESULT OnNcCreate(HWND window, const CREATESTRUCTA *create) {
  GraphWindowData *data = (GraphWindowData *)calloc(1, sizeof *data);
  if (!data) return 0;
  data->Window = window;
  SetWindowTextA(window, create->lpszName);
  SetWindowLongPtrA(window, 0, (LONG_PTR)data);
  return 1;
}

static void OnPaint(GraphWindowData *data) {
  PAINTSTRUCT paint;
  if (!GetUpdateRect(data->Window, NULL, FALSE)) return;
  // The class background is all there is to show for now; erasing drew it.
  BeginPaint(data->Window, &paint);
  EndPaint(data->Window, &paint);
}

static void OnNcDestroy(HWND window, GraphWindowData *data) {
  SetWindowLongPtrA(window, 0, 0);
  free(data);
}

LRESULT CALLBACK GraphWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  GraphWindowData *data = GetGraphData(window);
  switch (message) {
    case WM_NCCREATE:
      return OnNcCreate(window, (const CREATESTRUCTA *)lParam);
    case WM_PAINT:
      if (!data) break;
      OnPaint(data);
      return 0;
    case GWM_SETSOUND:
      if (data) data->Sound = (SoundData *)lParam;
      return 0;
    case GWM_SETMARKERMODE:
      if (data) data->MarkersOn = wParam != 0;
      return 0;
    case WM_NCDESTROY:
      OnNcDestroy(window, data);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

ATOM RegisterGraphWindowClass(HINSTANCE instance) {
  return RegisterViewClass(instance, GraphWndProc, sizeof(LONG_PTR), GraphClassName);
}
