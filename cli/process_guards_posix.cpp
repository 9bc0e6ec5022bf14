// The guards on Linux: signal handlers that only remove prepared paths,
// write a prepared text and end the process.
#include "process_guards.h"

#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "cli_commands.h"
#include "cli_options.h"
#include "safe_save.h"

namespace {

constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP};

// The view being guarded, and the text a fault in it prints.
const char *volatile GuardedStart = nullptr;
volatile size_t GuardedLength = 0;
char FaultText[4200];
volatile size_t FaultTextLength = 0;
int BusHandlerInstalled = 0;

void OnInterruption(int signal) {
  RemovePendingSaveFiles();
  // The handler was reset on entry (SA_RESETHAND): the signal, blocked until
  // this returns, then ends the process with its usual status.
  raise(signal);
}

void OnBusError(int, siginfo_t *info, void *) {
  const char *address = (const char *)info->si_addr;
  const char *start = GuardedStart;
  if (start && address >= start && address < start + GuardedLength) {
    RemovePendingSaveFiles();
    ssize_t written = write(STDERR_FILENO, FaultText, FaultTextLength);
    (void)written;
    _exit(CLI_EXIT_FILE);
  }
  // Not the input's: the system's own action, on return from here (the
  // signal is blocked until then), ends the process as it would have.
  struct sigaction fallback;
  memset(&fallback, 0, sizeof fallback);
  fallback.sa_handler = SIG_DFL;
  sigaction(SIGBUS, &fallback, nullptr);
  raise(SIGBUS);
}

}  // namespace

void GuardInterruptedSaves(void) {
  for (int signal : kInterruptions) {
    struct sigaction old;
    if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = OnInterruption;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }
}

void GuardMappedInput(const void *view, size_t length, const char *path) {
  GuardedStart = nullptr;
  int size = snprintf(FaultText, sizeof FaultText, "%s: %.4000s: %s\n", CLI_PROGRAM_NAME, path,
                      CLI_INPUT_CHANGED_TEXT);
  FaultTextLength = size > 0 && (size_t)size < sizeof FaultText ? (size_t)size : strlen(FaultText);
  GuardedLength = length;
  GuardedStart = (const char *)view;
  if (BusHandlerInstalled) return;
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  if (sigaction(SIGBUS, &action, nullptr) == 0) BusHandlerInstalled = 1;
}

void UnguardMappedInput(void) {
  GuardedStart = nullptr;
  GuardedLength = 0;
}
