#include "dpi_scale.h"

namespace {

typedef UINT(WINAPI *GetDpiForWindowProc)(HWND window);

GetDpiForWindowProc FindGetDpiForWindow() {
  HMODULE user = GetModuleHandleA("user32.dll");
  return user ? (GetDpiForWindowProc)(void *)GetProcAddress(user, "GetDpiForWindow") : nullptr;
}

}  // namespace

int WindowDpi(HWND window) {
  static const GetDpiForWindowProc getDpiForWindow = FindGetDpiForWindow();
  int dpi = 0;
  if (getDpiForWindow != nullptr && window != nullptr) dpi = (int)getDpiForWindow(window);
  if (dpi <= 0) {
    HDC dc = GetDC(window);
    if (dc != nullptr) {
      dpi = GetDeviceCaps(dc, LOGPIXELSY);
      ReleaseDC(window, dc);
    }
  }
  return dpi > 0 ? dpi : kDesignDpi;
}

int ScaleToDpi(int designPixels, int dpi) { return MulDiv(designPixels, dpi, kDesignDpi); }

int ScaleToWindow(HWND window, int designPixels) {
  return ScaleToDpi(designPixels, WindowDpi(window));
}
