// Helpers of the window tests: the real main window made once per test
// program and small WAV files written on the fly; the script of answers to
// the modal dialogs and message boxes a command opens comes with it.
#ifndef QUENDREL_APP_GUI_TEST_SUPPORT_H
#define QUENDREL_APP_GUI_TEST_SUPPORT_H

#include <windows.h>

#include <string>
#include <vector>

#include "dialog_script.h"
#include "window_text.h"  // WindowText

// Registers the program's classes and creates the shown main window, once.
HWND TestMainWindow();

// Writes a canonical PCM WAV file of the given format with a ramp of
// samples into the temporary directory; returns its path.
std::string WriteTestWav(const char *name, int channels, int bits, int frames);
// Writes raw bytes into the temporary directory; returns the path.
std::string WriteTestFile(const char *name, const std::string &bytes);
// A path in the temporary directory (the file is not made).
std::string TestPath(const char *name);

// Opens the file at path with OpenSoundFile, without the dialog, while the
// script of steps answers the boxes the opening brings.
ScriptRun OpenFileWithDialogs(HWND window, const std::string &path,
                              const std::vector<DialogStep> &steps);

// Takes what is queued through the program's own loop step, accelerators
// included, until the queue is empty; a run for RunWithDialogs (no context).
void PumpThroughProgramLoop(void *);

// The modifiers PressKey holds down, or'ed together.
constexpr int kCtrl = 1, kShift = 2;
// A key pressed where the focus is, with the modifiers held, taken by the
// program's own loop step (accelerators and panel keys included); the
// keyboard's state is as it was after it.
void PressKey(WPARAM key, int modifiers = 0);

// The path ChooseFixedChoice hands out.
extern std::string FixedChoice;
// A chooser for SaveWavChooser and SaveCChooser that takes FixedChoice
// without a dialog.
int ChooseFixedChoice(HWND owner, char *destination, int capacity);

#endif
