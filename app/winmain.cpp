#include <windows.h>

#include "main_window.h"
#include "resource.h"
#include "start_up.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
  (void)previous;
  (void)commandLine;
  if (!StartProgram(instance)) return 0;
  if (!CreateMainWindow(instance, showCommand)) {
    MessageBoxA(nullptr, "Failed to initialise application", "Error", MB_OK);
    return 0;
  }
  HACCEL accelerators = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(IDC_QUENDREL));
  return RunMessageLoop(accelerators);
}
