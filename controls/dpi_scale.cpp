/*
 * Finds the dpi of a window or the screen and scales design sizes by it. ScaleToWindow asks
 * WindowDpi, which calls through the QueryWindowDpi pointer, and passes the answer to ScaleToDpi.
 * SystemWindowDpi and ScreenDpi never return zero or less, so CreateStockFontAtDpi can divide by
 * the screen's dpi.
 */
#include "dpi_scale.h"

namespace {

typedef UINT(WINAPI *GetDpiForWindowProc)(HWND window);

GetDpiForWindowProc FindGetDpiForWindow() {
  HMODULE user = GetModuleHandleA("user32.dll");
  return user ? (GetDpiForWindowProc)(void *)GetProcAddress(user, "GetDpiForWindow") : nullptr;
}

}  // namespace

WindowDpiProc QueryWindowDpi = SystemWindowDpi;

int WindowDpi(HWND window) { return QueryWindowDpi(window); }

int SystemWindowDpi(HWND window) {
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

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kDesignDpi;
}

HFONT CreateStockFontAtDpi(int stockFont, int dpi) {
  const int screenDpi = ScreenDpi();
  if (dpi == screenDpi) return nullptr;
  LOGFONTA font;
  if (!GetObjectA(GetStockObject(stockFont), sizeof font, &font)) return nullptr;
  // Stock fonts are sized for the screen, so its dpi is the divisor: -12 at 96 becomes -18 at 144.
  // MulDiv keeps the sign, which tells Windows how to read the height.
  font.lfHeight = MulDiv(font.lfHeight, dpi, screenDpi);
  font.lfWidth = MulDiv(font.lfWidth, dpi, screenDpi);
  return CreateFontIndirectA(&font);
}
