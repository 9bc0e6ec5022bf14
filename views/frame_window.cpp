/*
 * Draws a bevelled border in a window whose pens live in a heap record, one per window.
 * WM_NCCREATE allocates the record and stores its pointer in the window's extra bytes, where
 * FrameWndProc looks it up for each message. Painting and printing share DrawFrame, and
 * WM_NCDESTROY frees pens and record.
 */
#include "frame_window.h"

#include <stdlib.h>

#include "dpi_scale.h"
#include "program_state.h"
#include "shared_drawing.h"
#include "view_class.h"

namespace {

FrameWindowData *GetFrameData(HWND window) {
  return (FrameWindowData *)GetWindowLongPtrA(window, 0);
}

void CreateFramePens(FrameWindowData *data) {
  data->HighlightColor = GetSysColor(COLOR_BTNHIGHLIGHT);
  data->FaceColor = GetSysColor(COLOR_BTNFACE);
  data->ShadowColor = GetSysColor(COLOR_BTNSHADOW);
  data->HighlightPen = CreatePen(PS_SOLID, 1, data->HighlightColor);
  data->FacePen = CreatePen(PS_SOLID, 1, data->FaceColor);
  data->ShadowPen = CreatePen(PS_SOLID, 1, data->ShadowColor);
}

// Nulls each handle, so a second call deletes nothing twice.
void DeleteFramePens(FrameWindowData *data) {
  HPEN *pens[] = {&data->HighlightPen, &data->FacePen, &data->ShadowPen};
  for (HPEN *pen : pens) {
    if (*pen) DeleteObject(*pen);
    *pen = nullptr;
  }
}

LRESULT OnNcCreate(HWND window, const CREATESTRUCTA *create) {
  FrameWindowData *data = (FrameWindowData *)calloc(1, sizeof *data);
  // Returning 0 from WM_NCCREATE makes the window's creation fail.
  if (!data) return 0;
  data->Window = window;
  CreateFramePens(data);
  // WM_NCCREATE does not reach DefWindowProcA here, which would otherwise store the title.
  SetWindowTextA(window, create->lpszName);
  SetWindowLongPtrA(window, 0, (LONG_PTR)data);
  return 1;
}

void OnPaint(FrameWindowData *data) {
  PAINTSTRUCT paint;
  RECT client;
  HDC dc;
  if (!GetUpdateRect(data->Window, nullptr, FALSE)) return;
  dc = BeginPaint(data->Window, &paint);
  GetClientRect(data->Window, &client);
  DrawFrame(data, dc, &client);
  EndPaint(data->Window, &paint);
}

void OnPrintClient(FrameWindowData *data, HDC dc) {
  RECT client;
  GetClientRect(data->Window, &client);
  // No BeginPaint runs on this path to erase the background, so it is filled here.
  FillRect(dc, &client, BackgroundBrush);
  DrawFrame(data, dc, &client);
}

void OnNcDestroy(HWND window, FrameWindowData *data) {
  // Cleared before the free, so a later message finds null rather than a dangling pointer.
  SetWindowLongPtrA(window, 0, 0);
  if (!data) return;
  DeleteFramePens(data);
  free(data);
}

}  // namespace

void DrawFrame(const FrameWindowData *data, HDC dc, const RECT *rect) {
  DrawBevel(dc, rect, ScaleToWindow(data->Window, FRAME_BEVEL_WIDTH), data->HighlightPen, data->FacePen, data->ShadowPen);
}

LRESULT CALLBACK FrameWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  FrameWindowData *data = GetFrameData(window);
  switch (message) {
    case WM_NCCREATE:
      return OnNcCreate(window, (const CREATESTRUCTA *)lParam);
    case WM_PAINT:
      if (!data) break;
      OnPaint(data);
      return 0;
    case WM_PRINTCLIENT:
      if (!data) break;
      OnPrintClient(data, (HDC)wParam);
      return 0;
    case WM_SYSCOLORCHANGE:
      // The bevel is of the system's button colours: they have changed.
      if (!data) break;
      // Delete first: CreateFramePens overwrites the handles, and the old pens would leak.
      DeleteFramePens(data);
      CreateFramePens(data);
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_NCDESTROY:
      OnNcDestroy(window, data);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

ATOM RegisterFrameWindowClass(HINSTANCE instance) {
  // The extra bytes hold one pointer: 4 bytes in a 32-bit build, 8 in a 64-bit one.
  return RegisterViewClass(instance, FrameWndProc, sizeof(LONG_PTR), FrameClassName);
}
