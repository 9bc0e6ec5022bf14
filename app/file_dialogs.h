// The common file dialogs of the main window's file commands. Each returns 1
// and copies the chosen path, in UTF-8, into destination (capacity bytes,
// terminator included) when the user chose a file; 0 when the user
// cancelled, the dialog failed or the path does not fit, and destination is
// left as it was.
#ifndef QUENDREL_APP_FILE_DIALOGS_H
#define QUENDREL_APP_FILE_DIALOGS_H

#include <windows.h>

int ChooseOpenWavFile(HWND owner, char *destination, int capacity);
int ChooseSaveWavFile(HWND owner, char *destination, int capacity);
int ChooseSaveCFile(HWND owner, char *destination, int capacity);

#endif
