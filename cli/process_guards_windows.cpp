// The guards on Windows: a console control handler, which runs on a thread
// of its own, and a vectored exception handler for the mapped view.
#include "process_guards.h"

#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <atomic>

#include "cli_errors.h"
#include "cli_options.h"
#include "guarded_views.h"
#include "safe_save.h"

namespace {

std::atomic<int> FaultHandlerAdded(0);

BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT ||
      event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
    RemovePendingSaveFiles();
  // The system's own handler then ends the process as usual.
  return FALSE;
}

// Windows reports a page of a mapped file that cannot be read in as an
// in-page error; Wine, over a Linux file cut short, as a read access
// violation. Either, inside the read-only view, can only be the file gone.
int IsVanishedPage(const EXCEPTION_RECORD *record) {
  if (record->NumberParameters < 2) return 0;
  if (record->ExceptionCode == EXCEPTION_IN_PAGE_ERROR) return 1;
  return record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->ExceptionInformation[0] == 0;
}

LONG WINAPI OnException(EXCEPTION_POINTERS *pointers) {
  const EXCEPTION_RECORD *record = pointers->ExceptionRecord;
  if (!IsVanishedPage(record)) return EXCEPTION_CONTINUE_SEARCH;
  size_t length = 0;
  const char *text = GuardedViewText((const void *)record->ExceptionInformation[1], &length);
  if (!text) return EXCEPTION_CONTINUE_SEARCH;
  RemovePendingSaveFiles();
  // As fprintf writes to a console or file in text mode: CR LF.
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, (DWORD)length, &written, nullptr);
  // Nothing of the process is to run on: no handler, no unloading.
  TerminateProcess(GetCurrentProcess(), CLI_EXIT_FILE);
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void GuardInterruptedSaves(void) { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

void GuardMappedInput(const void *view, size_t length, const char *path) {
  // As fprintf writes to a console or file in text mode: CR LF.
  AddGuardedView(view, length, path, "\r\n");
  if (!FaultHandlerAdded.exchange(1)) AddVectoredExceptionHandler(1, OnException);
}

void UnguardMappedInput(const void *view) { RemoveGuardedView(view); }
