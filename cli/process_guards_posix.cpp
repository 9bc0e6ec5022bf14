// The guards on Linux: signal handlers that only remove prepared paths,
// write a prepared text and end the process.
#include "process_guards.h"

#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <atomic>

#include "cli_errors.h"
#include "cli_options.h"
#include "guarded_views.h"
#include "safe_save.h"

namespace {

constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<int> BusHandlerInstalled(0);

void OnInterruption(int signal) {
  RemovePendingSaveFiles();
  // The handler was reset on entry (SA_RESETHAND): the signal, blocked until
  // this returns, then ends the process with its usual status.
  raise(signal);
}

void OnBusError(int, siginfo_t *info, void *) {
  size_t length = 0;
  if (const char *text = GuardedViewText(info->si_addr, &length)) {
    RemovePendingSaveFiles();
    ssize_t written = write(STDERR_FILENO, text, length);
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
  AddGuardedView(view, length, path, "\n");
  if (BusHandlerInstalled.exchange(1)) return;
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  if (sigaction(SIGBUS, &action, nullptr) != 0) BusHandlerInstalled = 0;
}

void UnguardMappedInput(const void *view) { RemoveGuardedView(view); }
