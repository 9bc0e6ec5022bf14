// Tests only: a script of answers to the modal dialogs and message boxes a
// command or a call opens, run by a thread timer while the modal loop runs.
#ifndef QUENDREL_CONTROLS_TESTING_DIALOG_SCRIPT_H
#define QUENDREL_CONTROLS_TESTING_DIALOG_SCRIPT_H

#include <windows.h>

#include <string>
#include <vector>

// One dialog the script waits for: its title, and what to do with it once it
// is there. The action must end the dialog (or leave that to a later step).
typedef void (*DialogAction)(HWND dialog);
struct DialogStep {
  const char *Title;   // caption of the "#32770" window to wait for
  DialogAction Act;    // run once, when the window appears
};

// Result of a script: the steps that ran and the static text of each.
struct ScriptRun {
  int StepsDone = 0;                 // steps whose dialog appeared
  std::vector<std::string> Texts;    // message text (static 0xFFFF) per step
  int TimedOut = 0;                  // 1 when a dialog did not come in time
};

// Runs command (sends WM_COMMAND id to window, or calls run) while a thread
// timer answers the dialogs of steps in order. Dialogs left open at the
// deadline are cancelled so that the test never hangs.
ScriptRun RunCommandWithDialogs(HWND window, int id, const std::vector<DialogStep> &steps);
ScriptRun RunWithDialogs(void (*run)(void *), void *context, const std::vector<DialogStep> &steps);

// Common actions.
void PressOk(HWND dialog);
void PressCancel(HWND dialog);
void ClickControl(HWND dialog, int id);

// The text of a dialog's control.
std::string ControlText(HWND dialog, int id);

#endif
