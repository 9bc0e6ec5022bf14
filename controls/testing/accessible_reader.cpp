/*
 * Reads a window's client object over COM into plain values, and counts accessible events from a
 * hook. The hook's callback gets no context, so it fills one list shared by the whole file. A new
 * log empties that list, so keep one log alive at a time.
 */
#include "accessible_reader.h"

#include <oleacc.h>

namespace {

std::vector<WinEventSeen> Seen;

void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                         DWORD) {
  Seen.push_back({event, window, object, child});
}

// Takes over text and frees it. The length counts the NUL: "ab" gives 3, so result holds 2 and the
// second call's NUL falls on its terminator.
std::string Utf8(BSTR text) {
  if (text == nullptr) return std::string();
  int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string result(length > 0 ? length - 1 : 0, '\0');
  if (length > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, &result[0], length, nullptr, nullptr);
  SysFreeString(text);
  return result;
}

}  // namespace

ComForTest::ComForTest() : Result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
ComForTest::~ComForTest() {
  // S_FALSE, for COM already started on this thread, succeeds too and needs its own
  // CoUninitialize.
  if (SUCCEEDED(Result)) CoUninitialize();
}

AccessibleReading ReadAccessible(HWND window) {
  AccessibleReading reading;
  IAccessible *object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(window, OBJID_CLIENT, IID_IAccessible, (void **)&object)) ||
      object == nullptr)
    return reading;
  reading.Found = true;
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR text = nullptr;
  if (object->get_accName(self, &text) == S_OK) reading.Name = Utf8(text);
  text = nullptr;
  if (object->get_accValue(self, &text) == S_OK) reading.Value = Utf8(text);
  VARIANT answer;
  VariantInit(&answer);
  // A role given as a string leaves Role at 0; VariantClear then frees it.
  if (SUCCEEDED(object->get_accRole(self, &answer)) && answer.vt == VT_I4) reading.Role = answer.lVal;
  VariantClear(&answer);
  if (SUCCEEDED(object->get_accState(self, &answer)) && answer.vt == VT_I4)
    reading.State = answer.lVal;
  VariantClear(&answer);
  object->Release();
  return reading;
}

WinEventLog::WinEventLog() {
  Seen.clear();
  // In context, the callback runs within the call that raises the event, so Count needs no message
  // pump first.
  hook_ = SetWinEventHook(EVENT_MIN, EVENT_MAX, GetModuleHandleA(nullptr), OnWinEvent,
                          GetCurrentProcessId(), 0, WINEVENT_INCONTEXT);
}

WinEventLog::~WinEventLog() {
  if (hook_ != nullptr) UnhookWinEvent(hook_);
}

int WinEventLog::Count(DWORD event, HWND window) const {
  int count = 0;
  for (const WinEventSeen &seen : Seen)
    if (seen.Event == event && seen.Window == window && seen.Object == OBJID_CLIENT &&
        seen.Child == CHILDID_SELF)
      count++;
  return count;
}

void WinEventLog::Clear() { Seen.clear(); }
