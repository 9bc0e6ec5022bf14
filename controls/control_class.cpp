/*
 * Carries the window plumbing under the self-drawn controls. A control takes a zeroed record at
 * WM_NCCREATE and attaches it to its window; later messages fetch it from there, and
 * FreeControlRecord ends it at WM_NCDESTROY. Nothing is kept here between calls: state lives in
 * the window and its record.
 */
#include "control_class.h"

#include <stdio.h>

#include "control_accessible.h"

ATOM RegisterControlClass(HINSTANCE instance, WNDPROC procedure, const char *className) {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.style = 0;
  wc.lpfnWndProc = procedure;
  wc.cbWndExtra = sizeof(LONG_PTR);
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = nullptr;
  wc.lpszClassName = className;
  return RegisterClassExA(&wc);
}

HWND CreateControlWindow(HINSTANCE instance, const char *className, HWND parent, int id, int x,
                         int y, int width, int height) {
  HWND window = CreateWindowExA(0, className, "100", WS_CHILD | WS_VISIBLE, x, y, width, height,
                                parent, (HMENU)(INT_PTR)id, instance, nullptr);
  if (window == nullptr) {
    char text[128];
    snprintf(text, sizeof text, "Failed to create custom window, error %d", (int)GetLastError());
    MessageBoxA(nullptr, text, "Error", MB_OK);
  }
  return window;
}

void *NewControlRecord(size_t size) { return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size); }

LRESULT AttachControlRecord(HWND window, const CREATESTRUCTA *create, void *record) {
  // The extra word is still empty here, so a procedure that passes record-less messages to the
  // default one, as the button's does, lets this WM_SETTEXT just store the text.
  SetWindowTextA(window, create->lpszName);
  SetWindowLongPtrA(window, 0, (LONG_PTR)record);
  return TRUE;
}

void FreeControlRecord(HWND window, void *record) {
  // What the record itself owns, such as the button's brushes, must be destroyed by the caller
  // first.
  ReleaseAccessible(window);
  SetWindowLongPtrA(window, 0, 0);
  HeapFree(GetProcessHeap(), 0, record);
}

int AnswerControlMessage(HWND window, UINT message, WPARAM wParam, HFONT *font, LRESULT *answer) {
  switch (message) {
    case WM_ERASEBKGND:
      *answer = 1;
      return 1;
    case WM_MOUSEACTIVATE:
      SetFocus(window);
      *answer = MA_ACTIVATE;
      return 1;
    case WM_SETFONT:
      *font = (HFONT)wParam;
      *answer = 0;
      return 1;
    case WM_GETFONT:
      *answer = (LRESULT)*font;
      return 1;
  }
  return 0;
}

int FocusLookShown(HWND window) {
  if (GetFocus() != window) return 0;
  return (SendMessageA(window, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) == 0;
}

void RepaintControl(HWND window) {
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
}

POINT MousePoint(LPARAM lParam) {
  // The cast to short keeps the sign: a low word of 0xFFFB gives x = -5, not 65531.
  POINT point = {(int)(short)LOWORD(lParam), (int)(short)HIWORD(lParam)};
  return point;
}

bool PointInClient(HWND window, POINT point) {
  RECT client;
  GetClientRect(window, &client);
  // PtInRect leaves out the right and bottom edges: in a control 20 wide, x = 19 is inside and x =
  // 20 is not.
  return PtInRect(&client, point) != FALSE;
}

POINT PointerPosition(HWND window) {
  POINT pointer;
  GetCursorPos(&pointer);
  ScreenToClient(window, &pointer);
  return pointer;
}
