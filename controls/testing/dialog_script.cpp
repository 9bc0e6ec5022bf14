/*
 * Answers modal dialogs from inside the message loops they run. RunWithDialogs publishes the steps
 * and the result through shared pointers, starts a thread timer and calls run, which blocks while
 * a dialog is open; the dialog's loop dispatches the ticks to ScriptTimerProc, which looks for one
 * step's caption at a time.
 */
#include "dialog_script.h"

void PressOk(HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDOK, 0); }
void PressCancel(HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); }
void ClickControl(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

std::string ControlText(HWND dialog, int id) {
  char text[1024] = "";
  GetDlgItemTextA(dialog, id, text, sizeof(text));
  return text;
}

namespace {

constexpr UINT ScriptTickMs = 20;
constexpr int ScriptDeadlineTicks = 500;  // ten seconds for a dialog to come

// The one script that runs (the timer procedure cannot take a context).
const std::vector<DialogStep> *ActiveSteps;
ScriptRun *ActiveRun;
int ScriptTicks;

void CALLBACK ScriptTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  if (ActiveSteps == nullptr) return;
  ScriptTicks++;
  if ((size_t)ActiveRun->StepsDone < ActiveSteps->size()) {
    const DialogStep &step = (*ActiveSteps)[ActiveRun->StepsDone];
    HWND dialog = FindWindowA("#32770", step.Title);
    if (dialog != nullptr && IsWindowVisible(dialog)) {
      // A message box's text is its static control 0xFFFF.
      ActiveRun->Texts.push_back(ControlText(dialog, 0xFFFF));
      // Counted before Act, which may open a nested dialog whose loop ticks this procedure again:
      // that tick must already look for the next step.
      ActiveRun->StepsDone++;
      ScriptTicks = 0;
      step.Act(dialog);
      return;
    }
  }
  // Ticks count from the last answered step, so tick 501 is the first over the limit. They go on
  // after the final step, which catches extra dialogs too.
  if (ScriptTicks > ScriptDeadlineTicks) {
    // Something unexpected is open, or an expected dialog never came.
    ActiveRun->TimedOut = 1;
    HWND stray = FindWindowA("#32770", nullptr);
    // FindWindowA searches the whole desktop; the thread check keeps other programs' dialogs from
    // being cancelled.
    if (stray != nullptr && GetWindowThreadProcessId(stray, nullptr) == GetCurrentThreadId())
      PostMessageA(stray, WM_COMMAND, IDCANCEL, 0);
    ScriptTicks = 0;
  }
}

struct CommandContext {
  HWND Window;
  int Id;
};

void SendCommand(void *context) {
  CommandContext *c = (CommandContext *)context;
  SendMessageA(c->Window, WM_COMMAND, c->Id, 0);
}

}  // namespace

ScriptRun RunWithDialogs(void (*run)(void *), void *context, const std::vector<DialogStep> &steps) {
  ScriptRun result;
  ActiveSteps = &steps;
  ActiveRun = &result;
  ScriptTicks = 0;
  UINT_PTR timer = SetTimer(nullptr, 0, ScriptTickMs, ScriptTimerProc);
  run(context);
  KillTimer(nullptr, timer);
  ActiveSteps = nullptr;
  ActiveRun = nullptr;
  return result;
}

ScriptRun RunCommandWithDialogs(HWND window, int id, const std::vector<DialogStep> &steps) {
  CommandContext context = {window, id};
  return RunWithDialogs(SendCommand, &context, steps);
}
