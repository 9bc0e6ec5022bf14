// Tests only: tells the end-to-end test whether the running Quendrel.exe's
// file information window shows a given line, by what is on the screen. Run
// in the same Wine prefix; it writes the text itself, in the window's font
// over the window's grey, and compares that with the screen's pixels where
// the window puts line N (N times the height of "M" from the top, at the
// left edge or X pixels right of it for the second column), a little wider
// than the text so that a longer line differs.
//
//   text_probe line N TEXT [X]
//
// Exit code 0 when the screen shows it, 1 when it does not (with the first
// differing pixel) or the window is not there, 2 for a usage error.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "test_canvas.h"

namespace {

constexpr char kMainClassName[] = "QuendrelMainWindowClass";
constexpr char kTextClassName[] = "QuendrelTextWindowClass";
constexpr COLORREF kBackground = RGB(128, 128, 128);
constexpr int kMargin = 24;  // columns compared beyond the text's end

BOOL CALLBACK MatchTextWindow(HWND window, LPARAM context) {
  char name[128] = "";
  GetClassNameA(window, name, sizeof name);
  if (lstrcmpiA(name, kTextClassName) != 0) return TRUE;
  *(HWND *)context = window;
  return FALSE;
}

// The program's interface font: 10-point "MS Sans Serif".
HFONT CreateUiFont(HDC dc) {
  LOGFONTA font = {};
  font.lfHeight = -(10 * GetDeviceCaps(dc, LOGPIXELSY)) / 72;
  font.lfWeight = FW_NORMAL;
  lstrcpynA(font.lfFaceName, "MS Sans Serif", LF_FACESIZE);
  return CreateFontIndirectA(&font);
}

// The pixels of a width x height area of dc as 0x00RRGGBB, read through a
// 32-bpp bitmap.
std::vector<DWORD> Pixels(HDC source, int x, int y, int width, int height) {
  TestCanvas canvas(width, height, 0);
  BitBlt(canvas.Dc, 0, 0, width, height, source, x, y, SRCCOPY);
  GdiFlush();
  std::vector<DWORD> pixels(canvas.Bits, canvas.Bits + width * height);
  for (DWORD &p : pixels) p &= 0xFFFFFF;
  return pixels;
}

}  // namespace

int main(int argc, char **argv) {
  if ((argc != 4 && argc != 5) || strcmp(argv[1], "line") != 0) {
    fprintf(stderr, "usage: text_probe line N TEXT [X]\n");
    return 2;
  }
  int line = atoi(argv[2]);
  const char *text = argv[3];
  int column = argc == 5 ? atoi(argv[4]) : 0;
  HWND main = FindWindowA(kMainClassName, nullptr);
  HWND info = nullptr;
  if (main != nullptr) EnumChildWindows(main, MatchTextWindow, (LPARAM)&info);
  if (info == nullptr) {
    fprintf(stderr, "text_probe: no file information window\n");
    return 1;
  }
  HDC screen = GetDC(nullptr);
  HFONT font = CreateUiFont(screen);
  HDC memory = CreateCompatibleDC(screen);
  HGDIOBJ oldFont = SelectObject(memory, font);
  SIZE m, size;
  GetTextExtentPoint32A(memory, "M", 1, &m);
  GetTextExtentPoint32A(memory, text, (int)strlen(text), &size);
  int width = size.cx + kMargin, height = m.cy;
  // The line as the window draws it: black, transparent, over its grey.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
  RECT area = {0, 0, width, height};
  HBRUSH grey = CreateSolidBrush(kBackground);
  FillRect(memory, &area, grey);
  DeleteObject(grey);
  SetBkMode(memory, TRANSPARENT);
  RECT where = {0, 0, 2 * size.cx, height};
  DrawTextA(memory, text, -1, &where, 0);
  std::vector<DWORD> expected = Pixels(memory, 0, 0, width, height);
  SelectObject(memory, oldBitmap);
  SelectObject(memory, oldFont);
  DeleteObject(bitmap);
  DeleteObject(font);
  DeleteDC(memory);

  POINT origin = {column, line * height};
  ClientToScreen(info, &origin);
  std::vector<DWORD> shown = Pixels(screen, origin.x, origin.y, width, height);
  ReleaseDC(nullptr, screen);
  for (int i = 0; i < width * height; i++) {
    if (shown[i] != expected[i]) {
      printf("differs at %d,%d of the line: %06lx on the screen, %06lx written\n", i % width,
             i / width, (unsigned long)shown[i], (unsigned long)expected[i]);
      return 1;
    }
  }
  printf("shown\n");
  return 0;
}
