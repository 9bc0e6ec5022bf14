// Tests only: the host window of the view and control tests. A shown
// top-level parent of a class of its own, the children under test created on
// it, and a record of the WM_COMMAND notifications the children send or post
// to it.
#ifndef QUENDREL_CONTROLS_TESTING_TEST_HOST_H
#define QUENDREL_CONTROLS_TESTING_TEST_HOST_H

#include <windows.h>

#include <vector>

// One WM_COMMAND the parent received.
struct HostNotification {
  int Id;        // control id, the low word of wParam
  int Code;      // notification code, the high word of wParam
  HWND Control;  // lParam
};

class TestHost {
 public:
  // Creates the parent with the given client size at the screen's top left.
  explicit TestHost(int clientWidth = 800, int clientHeight = 200);
  // Destroys the parent and with it every child.
  ~TestHost();
  TestHost(const TestHost &) = delete;
  TestHost &operator=(const TestHost &) = delete;

  HWND Parent() const { return parent_; }
  // Creates a child of the host in client coordinates, shown and painted.
  HWND AddChild(const char *className, int x, int y, int width, int height, int id = 0,
                DWORD style = WS_CHILD | WS_VISIBLE, const char *text = "");
  // Notifications received since the last call, oldest first; clears them.
  std::vector<HostNotification> TakeNotifications();

 private:
  HWND parent_ = nullptr;
};

// Dispatches every message waiting in this thread's queue.
void PumpMessages();

// The pixel at (x, y) of a shown window's client area, read from the screen
// after it has been painted.
COLORREF ClientPixel(HWND window, int x, int y);

#endif
