#include "start_up.h"

#include <commctrl.h>
#include <objbase.h>

#include "cust_button.h"
#include "cust_edit.h"
#include "cust_slider.h"
#include "cust_spinner.h"
#include "debug_output.h"
#include "frame_window.h"
#include "graph_window.h"
#include "info_window.h"
#include "main_commands.h"
#include "main_window.h"
#include "mixer_panel.h"
#include "program_state.h"

namespace {

typedef ATOM (*RegisterClassProc)(HINSTANCE instance);

struct ClassRegistration {
  RegisterClassProc Register;  // registers one class
  const char *FailureText;     // shown when it fails
};

const ClassRegistration ProgramClasses[] = {
    {RegisterMainWindowClass, "Failed to register main window class"},
    {RegisterFrameWindowClass, "Failed to register frame window class"},
    {RegisterTextWindowClass, "Failed to register text window class"},
    {RegisterGraphWindowClass, "Failed to register graph window class"},
    {RegisterMixerWindowClass, "Failed to register mixer window class"},
    {RegisterCustSliderCtrl, "Failed to register slider window class"},
    {RegisterCustSpinnerCtrl, "Failed to register spinner window class"},
    {RegisterCustButtonCtrl, "Failed to register custom button window class"},
    {RegisterCustEditCtrl, "Failed to register custom edit window class"},
};

}  // namespace

int RegisterProgramClasses(HINSTANCE instance) {
  for (const ClassRegistration &entry : ProgramClasses) {
    if (entry.Register(instance) == 0) {
      MessageBoxA(nullptr, entry.FailureText, "Error", MB_OK);
      return 0;
    }
  }
  return 1;
}

int StartProgram(HINSTANCE instance) {
  AppInstance = instance;
  // The manifest asks for common controls 6; Windows XP makes the standard
  // controls of that version only once the program has loaded the library.
  InitCommonControls();
  // The controls' accessible objects reach a screen reader through COM.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  LoadProgramStrings(instance);
  BackgroundBrush = CreateBackgroundBrush();
  return RegisterProgramClasses(instance);
}

std::string FirstCommandLineArgument(const char *commandLine) {
  std::string argument;
  if (commandLine == nullptr) return argument;
  const char *c = commandLine;
  while (*c == ' ' || *c == '\t') c++;
  bool quoted = false;
  while (*c != '\0' && (quoted || (*c != ' ' && *c != '\t'))) {
    int backslashes = 0;
    while (*c == '\\') {
      backslashes++;
      c++;
    }
    if (*c == '"') {
      // 2n backslashes and a quote: n backslashes, and the quote opens or
      // closes; 2n + 1: n backslashes and a quote of the argument.
      argument.append(backslashes / 2, '\\');
      if (backslashes % 2 == 1) {
        argument += '"';
      } else if (quoted && c[1] == '"') {
        argument += '"';  // "" inside quotes stands for one quote
        c++;
      } else {
        quoted = !quoted;
      }
      c++;
    } else {
      argument.append(backslashes, '\\');
      if (*c != '\0' && (quoted || (*c != ' ' && *c != '\t'))) argument += *c++;
    }
  }
  return argument;
}

void OpenCommandLineFile(HWND window, const char *commandLine) {
  std::string path = FirstCommandLineArgument(commandLine);
  if (!path.empty()) OpenNamedFile(window, path.c_str());
}

void TranslateAndDispatch(MSG *message, HACCEL accelerators) {
  // The accelerators belong to the main window, wherever the focus is: the
  // message's own window may be a child that would drop the command.
  if (MainWindow != nullptr && TranslateAcceleratorA(MainWindow, accelerators, message)) return;
  if (MixerPanelKey(message)) return;
  TranslateMessage(message);
  DispatchMessageA(message);
}

GetMessageProc GetNextMessage = GetMessageA;

int RunMessageLoop(HACCEL accelerators) {
  MSG message;
  for (;;) {
    BOOL got = GetNextMessage(&message, nullptr, 0, 0);
    if (got == 0) return (int)message.wParam;
    // A failed GetMessage fills in no message, and calling it again would
    // only fail again: the program ends with a code that says it failed.
    if (got < 0) {
      DebugOutput("GetMessage failed, error %lu", GetLastError());
      return MESSAGE_LOOP_FAILED;
    }
    TranslateAndDispatch(&message, accelerators);
  }
}
