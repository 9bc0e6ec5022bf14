// Start-up: the program's texts, the background brush, the nine window
// classes, and the message loop.
#ifndef QUENDREL_APP_START_UP_H
#define QUENDREL_APP_START_UP_H

#include <windows.h>

// Registers the nine window classes in their order, stopping at the first
// failure with its message (no owner, caption "Error"). 1, or 0 on failure.
int RegisterProgramClasses(HINSTANCE instance);
// Loads the strings, creates BackgroundBrush and registers the classes.
// 1, or 0 after a failure was shown.
int StartProgram(HINSTANCE instance);
// Gives one message to the accelerators for the main window and, when they
// do not take it, translates and dispatches it.
void TranslateAndDispatch(MSG *message, HACCEL accelerators);
// Runs the message loop until the quit message; returns its wParam.
int RunMessageLoop(HACCEL accelerators);

#endif
