// Start-up: the program's texts, the background brush, the nine window
// classes, the file named on the command line, and the message loop.
#ifndef QUENDREL_APP_START_UP_H
#define QUENDREL_APP_START_UP_H

#include <windows.h>

#include <string>

// Registers the nine window classes in their order, stopping at the first
// failure with its message (no owner, caption "Error"). 1, or 0 on failure.
int RegisterProgramClasses(HINSTANCE instance);
// Loads the common controls and the strings, creates BackgroundBrush and
// registers the classes. 1, or 0 after a failure was shown.
int StartProgram(HINSTANCE instance);
// The first argument of a command line without the program's name (as
// WinMain is given it), by the usual rules of Windows programs: blanks part
// arguments, double quotes hold blanks, backslashes before a quote escape it.
// Empty when there is none.
std::string FirstCommandLineArgument(const char *commandLine);
// Opens the file the command line names, as File > Open would, in the shown
// main window; nothing when it names none.
void OpenCommandLineFile(HWND window, const char *commandLine);
// Gives one message to the accelerators for the main window, then to the
// mixer panel's keyboard navigation and, when neither takes it, translates
// and dispatches it.
void TranslateAndDispatch(MSG *message, HACCEL accelerators);
// What the message loop returns when GetMessage itself fails.
constexpr int MESSAGE_LOOP_FAILED = 1;
// Where the message loop takes its messages from: GetMessageA unless
// replaced (tests replace it).
typedef BOOL(WINAPI *GetMessageProc)(LPMSG message, HWND window, UINT first, UINT last);
extern GetMessageProc GetNextMessage;
// Runs the message loop until the quit message; returns its wParam, or
// MESSAGE_LOOP_FAILED when GetMessage fails.
int RunMessageLoop(HACCEL accelerators);

#endif
