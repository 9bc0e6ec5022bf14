/*
 * Redirects the executable's imported SetTimer to LoggedSetTimer, which notes the arguments in
 * Calls and passes the call on through RealSetTimer. The constructor finds and patches the import
 * slot, and the destructor puts the old address back. Calls and RealSetTimer are shared by the
 * process, so only one log may live at a time.
 */
#include "timer_log.h"

namespace {

std::vector<TimerCall> Calls;
UINT_PTR(WINAPI *RealSetTimer)(HWND, UINT_PTR, UINT, TIMERPROC) = nullptr;

UINT_PTR WINAPI LoggedSetTimer(HWND window, UINT_PTR id, UINT period, TIMERPROC procedure) {
  // Noted before the real call, so a timer that fails to start is listed as well.
  Calls.push_back({window, id, period});
  return RealSetTimer(window, id, period, procedure);
}

// The slot of this executable's import table that holds target, or null.
void **FindImportSlot(const char *dll, void *target) {
  BYTE *base = (BYTE *)GetModuleHandleA(nullptr);
  const IMAGE_DOS_HEADER *dos = (const IMAGE_DOS_HEADER *)base;
  const IMAGE_NT_HEADERS *nt = (const IMAGE_NT_HEADERS *)(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY &imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return nullptr;
  for (const IMAGE_IMPORT_DESCRIPTOR *entry =
           (const IMAGE_IMPORT_DESCRIPTOR *)(base + imports.VirtualAddress);
       entry->Name != 0; entry++) {
    // Import names vary in case: USER32.dll must match user32.dll.
    if (lstrcmpiA((const char *)(base + entry->Name), dll) != 0) continue;
    for (IMAGE_THUNK_DATA *thunk = (IMAGE_THUNK_DATA *)(base + entry->FirstThunk);
         thunk->u1.Function != 0; thunk++) {
      // The loader has replaced the thunks with resolved addresses, so the slot is found by
      // address, not by function name.
      if ((void *)thunk->u1.Function == target) return (void **)&thunk->u1.Function;
    }
  }
  return nullptr;
}

void WriteSlot(void **slot, void *value) {
  DWORD old;
  // The page of the import table may be read-only; its old protection is restored after the write.
  VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old);
  *slot = value;
  VirtualProtect(slot, sizeof *slot, old, &old);
}

}  // namespace

TimerLog::TimerLog() {
  void *real = (void *)GetProcAddress(GetModuleHandleA("user32.dll"), "SetTimer");
  slot_ = FindImportSlot("user32.dll", real);
  if (slot_ == nullptr) return;
  original_ = *slot_;
  // Must be set before the slot is patched, as LoggedSetTimer calls through it.
  RealSetTimer = (UINT_PTR(WINAPI *)(HWND, UINT_PTR, UINT, TIMERPROC))real;
  Calls.clear();
  WriteSlot(slot_, (void *)LoggedSetTimer);
}

TimerLog::~TimerLog() {
  if (slot_ != nullptr) WriteSlot(slot_, original_);
  Calls.clear();
}

std::vector<TimerCall> TimerLog::Take() {
  std::vector<TimerCall> taken;
  taken.swap(Calls);
  return taken;
}
