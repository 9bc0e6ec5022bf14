/*
 * A second thread opens the clipboard, reports through opened_ and sleeps until release_ is set;
 * it also does the closing, since the clipboard is closed by the thread that opened it.
 */
#include "held_clipboard.h"

HeldClipboard::HeldClipboard() {
  opened_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  release_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  thread_ = CreateThread(nullptr, 0, Hold, this, 0, nullptr);
  if (thread_ != nullptr) WaitForSingleObject(opened_, 5000);
}

HeldClipboard::~HeldClipboard() {
  SetEvent(release_);
  if (thread_ != nullptr) {
    WaitForSingleObject(thread_, 5000);
    CloseHandle(thread_);
  }
  CloseHandle(release_);
  CloseHandle(opened_);
}

DWORD WINAPI HeldClipboard::Hold(void *self) {
  HeldClipboard *holder = (HeldClipboard *)self;
  holder->held_ = OpenClipboard(nullptr) != FALSE;
  // Set on failure too, and after held_ is written.
  SetEvent(holder->opened_);
  WaitForSingleObject(holder->release_, INFINITE);
  if (holder->held_) CloseClipboard();
  return 0;
}
