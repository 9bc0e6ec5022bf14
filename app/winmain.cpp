#include <windows.h>

#include <string>

#include "file_names.h"
#include "main_window.h"
#include "program_state.h"
#include "resource.h"
#include "start_up.h"

// The wide entry point: the command line as the system holds it, taken in
// UTF-8, so that a file named beyond the ANSI code page opens as it is.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand) {
  (void)previous;
  if (!StartProgram(instance)) return 0;
  if (!CreateMainWindow(instance, showCommand)) {
    MessageBoxA(nullptr, "Failed to initialise application", "Error", MB_OK);
    return 0;
  }
  const std::string arguments = Utf8Text(commandLine);
  OpenCommandLineFile(MainWindow, arguments.c_str());
  HACCEL accelerators = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(IDC_QUENDREL));
  return RunMessageLoop(accelerators);
}
