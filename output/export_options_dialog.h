// The C export options dialog (resource 129): shows the channel count and
// bits per sample of the sound to export and edits the ExportOptions record
// passed as its creation parameter. On OK the record holds the choice; on
// Cancel it is left as it was.
#ifndef QUENDREL_OUTPUT_EXPORT_OPTIONS_DIALOG_H
#define QUENDREL_OUTPUT_EXPORT_OPTIONS_DIALOG_H

#include <windows.h>

#include "c_source_writer.h"

constexpr int EXPORT_STATUS_CAPACITY = 256;

// The record of the dialog that is open (it is modal: one at a time).
extern ExportOptions *ExportDialogOptions;

INT_PTR CALLBACK ExportOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The status line for a sound: "Mono, 8 bits/Sample" or "2 channels, 16 bits/Sample".
void FormatExportStatus(char *text, int capacity, const SoundData *sound);

#endif
