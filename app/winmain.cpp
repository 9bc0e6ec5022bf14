/*
 * Starts the program, creates the main window, passes it the command line, then runs the message
 * loop for the exit code; a failed start or window returns 0.
 */
#include <windows.h>

#include "main_window.h"
#include "program_state.h"
#include "resource.h"
#include "start_up.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
  (void)previous;
  if (!StartProgram(instance)) return 0;
  if (!CreateMainWindow(instance, showCommand)) {
    MessageBoxA(nullptr, "Failed to initialise application", "Error", MB_OK);
    return 0;
  }
  OpenCommandLineFile(MainWindow, commandLine);
  HACCEL accelerators = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(IDC_QUENDREL));
  return RunMessageLoop(accelerators);
}
