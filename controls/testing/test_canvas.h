// Tests only: a 32-bpp top-down DIB section selected into a memory device
// context, so that drawing can be read back pixel by pixel.
#ifndef QUENDREL_CONTROLS_TEST_CANVAS_H
#define QUENDREL_CONTROLS_TEST_CANVAS_H

#include <windows.h>

// GDI draws through Dc while Bits views the same memory. At 32 bits a pixel, rows need no padding,
// so pixel (x, y) is Bits[y * Width + x].
struct TestCanvas {
  HDC Dc = nullptr;
  HBITMAP Bitmap = nullptr;
  HGDIOBJ OldBitmap = nullptr;
  DWORD *Bits = nullptr;
  int Width = 0, Height = 0;

  TestCanvas(int width, int height, COLORREF fill) : Width(width), Height(height) {
    BITMAPINFO info;
    ZeroMemory(&info, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the first row in memory the top one.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    Dc = CreateCompatibleDC(nullptr);
    void *bits = nullptr;
    Bitmap = CreateDIBSection(Dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    Bits = (DWORD *)bits;
    OldBitmap = SelectObject(Dc, Bitmap);
    Fill(fill);
  }
  ~TestCanvas() {
    // A bitmap cannot be deleted while it is selected into a device context.
    SelectObject(Dc, OldBitmap);
    DeleteObject(Bitmap);
    DeleteDC(Dc);
  }
  TestCanvas(const TestCanvas &) = delete;
  TestCanvas &operator=(const TestCanvas &) = delete;

  void Fill(COLORREF color) {
    GdiFlush();
    for (int i = 0; i < Width * Height; i++) Bits[i] = ToPixel(color);
  }
  // The pixel as a COLORREF (the DIB holds 0x00RRGGBB).
  COLORREF At(int x, int y) const {
    // GDI may batch drawing calls; flushing completes them before the memory is read.
    GdiFlush();
    DWORD p = Bits[y * Width + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  int Count(COLORREF color) const {
    GdiFlush();
    int n = 0;
    // Compares the whole DWORD, top byte included, which At ignores.
    for (int i = 0; i < Width * Height; i++) n += Bits[i] == ToPixel(color);
    return n;
  }
  // Swaps red and blue: RGB(255, 128, 0) is 0x000080FF as a COLORREF and becomes 0x00FF8000.
  static DWORD ToPixel(COLORREF c) {
    return ((DWORD)GetRValue(c) << 16) | ((DWORD)GetGValue(c) << 8) | GetBValue(c);
  }
};

#endif
