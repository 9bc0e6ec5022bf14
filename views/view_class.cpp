/*
 * Registers a window class with whatever brush BackgroundBrush holds at the call, so it must be
 * set first; fields not assigned stay zero.
 */
#include "view_class.h"

#include "program_state.h"

ATOM RegisterViewClass(HINSTANCE instance, WNDPROC procedure, int windowExtraBytes,
                       const char *className) {
  WNDCLASSEXA wc;
  ZeroMemory(&wc, sizeof wc);
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = procedure;
  wc.cbWndExtra = windowExtraBytes;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = BackgroundBrush;
  wc.lpszClassName = className;
  return RegisterClassExA(&wc);
}
