/*
 * Gives controls a real parent window and records what they report to it. HostWndProc appends each
 * WM_COMMAND to one list shared by the whole process, which TakeNotifications hands over and the
 * constructor and destructor empty, so hosts must not overlap in time. Posted messages reach the
 * list only when the queue is pumped.
 */
#include "test_host.h"

namespace {

constexpr char kHostClassName[] = "QuendrelTestHostWindowClass";

// The notifications of the one host alive at a time.
std::vector<HostNotification> g_notifications;

LRESULT CALLBACK HostWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    // A wParam of 0x00030007 is recorded as Id 7, Code 3.
    g_notifications.push_back({LOWORD(wParam), HIWORD(wParam), (HWND)lParam});
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterHostClass(HINSTANCE instance) {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = HostWndProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)GetStockObject(GRAY_BRUSH);
  wc.lpszClassName = kHostClassName;
  RegisterClassExA(&wc);  // fails harmlessly once registered
}

}  // namespace

TestHost::TestHost(int clientWidth, int clientHeight) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  RegisterHostClass(instance);
  RECT frame = {0, 0, clientWidth, clientHeight};
  // Grows the rectangle outwards, leaving left and top negative, so the window size is the
  // difference of the edges.
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  parent_ = CreateWindowExA(0, kHostClassName, "Test host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                            0, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                            nullptr, instance, nullptr);
  g_notifications.clear();
  UpdateWindow(parent_);
}

TestHost::~TestHost() {
  if (parent_ != nullptr) DestroyWindow(parent_);
  // Pumped before the list is cleared, so that a notification still queued cannot show up in the
  // next host's record.
  PumpMessages();
  g_notifications.clear();
}

HWND TestHost::AddChild(const char *className, int x, int y, int width, int height, int id,
                        DWORD style, const char *text) {
  HWND child = CreateWindowExA(0, className, text, style, x, y, width, height, parent_,
                               (HMENU)(INT_PTR)id, GetModuleHandleA(nullptr), nullptr);
  if (child != nullptr) UpdateWindow(child);
  return child;
}

std::vector<HostNotification> TestHost::TakeNotifications() {
  // Lets posted notifications arrive before the list is taken.
  PumpMessages();
  std::vector<HostNotification> taken;
  taken.swap(g_notifications);
  return taken;
}

void PumpMessages() {
  MSG message;
  // A WM_QUIT is removed like any other message and does not end the loop.
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

COLORREF ClientPixel(HWND window, int x, int y) {
  UpdateWindow(window);
  HDC dc = GetDC(window);
  COLORREF color = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return color;
}
