// The guards on Windows: a console control handler, which runs on a thread
// of its own, and a vectored exception handler for the mapped view.
#include "process_guards.h"

#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "cli_commands.h"
#include "cli_options.h"
#include "safe_save.h"

namespace {

// The view being guarded, and the text a fault in it prints.
const char *volatile GuardedStart = nullptr;
volatile size_t GuardedLength = 0;
char FaultText[4200];
volatile DWORD FaultTextLength = 0;
PVOID FaultHandler = nullptr;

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
  const char *address = (const char *)record->ExceptionInformation[1];
  const char *start = GuardedStart;
  if (!start || address < start || address >= start + GuardedLength) return EXCEPTION_CONTINUE_SEARCH;
  RemovePendingSaveFiles();
  // As fprintf writes to a console or file in text mode: CR LF.
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), FaultText, FaultTextLength, &written, nullptr);
  // Nothing of the process is to run on: no handler, no unloading.
  TerminateProcess(GetCurrentProcess(), CLI_EXIT_FILE);
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void GuardInterruptedSaves(void) { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

void GuardMappedInput(const void *view, size_t length, const char *path) {
  GuardedStart = nullptr;
  int size = snprintf(FaultText, sizeof FaultText, "%s: %.4000s: %s\r\n", CLI_PROGRAM_NAME, path,
                      CLI_INPUT_CHANGED_TEXT);
  FaultTextLength = (DWORD)(size > 0 && (size_t)size < sizeof FaultText ? (size_t)size : strlen(FaultText));
  GuardedLength = length;
  GuardedStart = (const char *)view;
  if (!FaultHandler) FaultHandler = AddVectoredExceptionHandler(1, OnException);
}

void UnguardMappedInput(void) {
  GuardedStart = nullptr;
  GuardedLength = 0;
}
