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

bool RealMouseMove(HWND window, int x, int y) {
  POINT point = {x, y};
  ClientToScreen(window, &point);
  int width = GetSystemMetrics(SM_CXSCREEN);
  int height = GetSystemMetrics(SM_CYSCREEN);
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dx = (point.x * 65536 + width / 2) / width;
  input.mi.dy = (point.y * 65536 + height / 2) / height;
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
