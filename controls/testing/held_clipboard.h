// Tests only: the clipboard held open by another thread, as another program
// holds it while it reads or writes, so that every OpenClipboard of the
// control under test fails for as long as the object lives.
#ifndef QUENDREL_CONTROLS_TESTING_HELD_CLIPBOARD_H
#define QUENDREL_CONTROLS_TESTING_HELD_CLIPBOARD_H

#include <windows.h>

class HeldClipboard {
 public:
  // Returns once the other thread has the clipboard open (or has failed to
  // open it: Held() says which).
  HeldClipboard();
  // Lets the clipboard go and waits for the thread to end.
  ~HeldClipboard();
  HeldClipboard(const HeldClipboard &) = delete;
  HeldClipboard &operator=(const HeldClipboard &) = delete;

  bool Held() const { return held_; }

 private:
  static DWORD WINAPI Hold(void *self);
  HANDLE opened_ = nullptr;   // set by the thread once it has tried
  HANDLE release_ = nullptr;  // set by the destructor
  HANDLE thread_ = nullptr;
  bool held_ = false;
};

#endif
