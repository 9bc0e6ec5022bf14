// Tests only: a record of every SetTimer call this program makes while the
// object lives, with the period asked for, which the system does not tell
// afterwards. The calls still start their timers. It works by pointing this
// executable's import of USER32's SetTimer at a recorder (the controls are
// linked into the test executable, so their calls go through that import).
#ifndef QUENDREL_CONTROLS_TESTING_TIMER_LOG_H
#define QUENDREL_CONTROLS_TESTING_TIMER_LOG_H

#include <windows.h>

#include <vector>

// One SetTimer call.
struct TimerCall {
  HWND Window;
  UINT_PTR Id;
  UINT Period;  // milliseconds
};

class TimerLog {
 public:
  TimerLog();
  ~TimerLog();
  TimerLog(const TimerLog &) = delete;
  TimerLog &operator=(const TimerLog &) = delete;

  // false when the import could not be found: then nothing is recorded.
  bool Hooked() const { return slot_ != nullptr; }
  // The calls since the last Take, oldest first; clears them.
  std::vector<TimerCall> Take();

 private:
  void **slot_ = nullptr;     // the import's address slot
  void *original_ = nullptr;  // what it held
};

#endif
