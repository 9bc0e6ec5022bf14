// Tests only: what a screen reader reads of a window, through the system's
// own road (AccessibleObjectFromWindow for OBJID_CLIENT), and the accessible
// events raised in this process while a log is alive (an in-context
// SetWinEventHook). The thread must have COM (ComForTest).
#ifndef QUENDREL_CONTROLS_TESTING_ACCESSIBLE_READER_H
#define QUENDREL_CONTROLS_TESTING_ACCESSIBLE_READER_H

#include <windows.h>

#include <string>
#include <vector>

// COM on this thread for the life of the value.
struct ComForTest {
  ComForTest();
  ~ComForTest();
  HRESULT Result;
};

// The client object's answers, UTF-8; Found is false when the window gave
// no object.
struct AccessibleReading {
  bool Found = false;
  std::string Name;
  std::string Value;
  long Role = 0;
  long State = 0;
};
AccessibleReading ReadAccessible(HWND window);

// One event as a reader's hook sees it.
struct WinEventSeen {
  DWORD Event;
  HWND Window;
  LONG Object;
  LONG Child;
};

class WinEventLog {
 public:
  WinEventLog();
  ~WinEventLog();
  WinEventLog(const WinEventLog &) = delete;
  WinEventLog &operator=(const WinEventLog &) = delete;

  bool Hooked() const { return hook_ != nullptr; }
  // How many times event was raised for window's client object since the
  // last Clear.
  int Count(DWORD event, HWND window) const;
  void Clear();

 private:
  HWINEVENTHOOK hook_ = nullptr;
};

#endif
