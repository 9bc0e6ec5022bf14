#include "real_mouse.h"

#include "test_host.h"

namespace {

// Injected input is queued; it is handled once the queue has been pumped.
void Inject(INPUT *input) {
  SendInput(1, input, sizeof *input);
  Sleep(10);
  PumpMessages();
}

void Button(DWORD flags) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  Inject(&input);
}

}  // namespace

// The system puts an absolute coordinate dx on pixel dx * size / 65536,
// rounded down: the smallest dx that reaches pixel * 65536 lands on pixel
// itself, for every pixel of any screen up to 65536 pixels.
LONG AbsoluteMouseCoordinate(int pixel, int size) {
  return (LONG)(((long long)pixel * 65536 + size - 1) / size);
}

bool RealMouseMove(HWND window, int x, int y) {
  POINT point = {x, y};
  ClientToScreen(window, &point);
  int width = GetSystemMetrics(SM_CXSCREEN);
  int height = GetSystemMetrics(SM_CYSCREEN);
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dx = AbsoluteMouseCoordinate(point.x, width);
  input.mi.dy = AbsoluteMouseCoordinate(point.y, height);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  Inject(&input);
  POINT now;
  GetCursorPos(&now);
  return now.x == point.x && now.y == point.y;
}

void RealMouseDown() { Button(MOUSEEVENTF_LEFTDOWN); }

void RealMouseUp() { Button(MOUSEEVENTF_LEFTUP); }

void RealMouseClick(HWND window, int x, int y) {
  RealMouseMove(window, x, y);
  RealMouseDown();
  RealMouseUp();
}
