#include "control_class.h"

#include <stdio.h>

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
