// The main window's menu commands, one handler each.
#ifndef QUENDREL_APP_MAIN_COMMANDS_H
#define QUENDREL_APP_MAIN_COMMANDS_H

#include <windows.h>

#include "mixer.h"

// Message texts of the commands.
constexpr char TEXT_NOT_READ[] = "Sound file has not been read or is not supported";
constexpr char TEXT_NOT_MIXED[] = "Sound data has not been mixed";
constexpr char TEXT_CANNOT_OPEN[] = "Could not open the file";
constexpr char TEXT_CANNOT_WRITE[] = "Could not write the file";

// Runs menu command id for the main window: 1 when it is one of its
// commands, 0 when the default window procedure should have it.
int RunMainCommand(HWND window, int id);

// Open without the dialog: reads path into a record of its own. A refused
// file is reported and changes nothing else (sounds, mix, title, panel); an
// accepted one replaces both sounds, titles the window and sets up the
// mixer panel. The reader's result code (WAVREAD_UNSUPPORTED for a file read
// with nothing to mix), or -1 when the file could not be read at all.
int OpenSoundFile(HWND window, const char *path);
// Open of a file named outside the open dialog (the command line, a drop):
// keeps path as OpenPath and opens it with OpenSoundFile.
int OpenNamedFile(HWND window, const char *path);
// Sets up the mixer panel and the Tools menu for a sound of the given
// channel count and bits per sample.
void SetUpMixerPanel(HWND window, int channels, int bitsPerSample);

// The save dialogs the commands show; tests put their own choosers here.
typedef int (*FileChooser)(HWND owner, char *destination, int capacity);
extern FileChooser SaveWavChooser;  // ChooseSaveWavFile
extern FileChooser SaveCChooser;    // ChooseSaveCFile

void OnOpenCommand(HWND window);
void OnMixCommand(HWND window, int channels);
void OnPlayOriginalCommand(HWND window);
void OnPlayMixCommand(HWND window);
void OnSaveWavCommand(HWND window);
void OnExportCommand(HWND window);
// Export for a Target: the dialog, the save dialog for C files, then the C
// file and the headers asked for, named after it.
void OnExportTargetCommand(HWND window);
void OnZoomMarkedCommand(HWND window);

#endif
