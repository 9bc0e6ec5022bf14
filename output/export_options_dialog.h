// The C export options dialog (resource 129): shows the channel count and
// bits per sample of the sound to export and edits the ExportOptions record
// passed as its creation parameter. On OK the record holds the choice; on
// Cancel it is left as it was. It opens centred over its owner (kept on the
// owner's screen) with the focus on OK; Tab goes through its controls in
// reading order, the status line, the layout, the sign, OK and Cancel, and
// each option has its access key.
#ifndef QUENDREL_OUTPUT_EXPORT_OPTIONS_DIALOG_H
#define QUENDREL_OUTPUT_EXPORT_OPTIONS_DIALOG_H

#include <windows.h>

#include "c_source_writer.h"

constexpr int EXPORT_STATUS_CAPACITY = 256;

// The record of the dialog that is open (it is modal: one at a time).
extern ExportOptions *ExportDialogOptions;

INT_PTR CALLBACK ExportOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Moves the dialog so that it stands centred over owner, kept inside the work
// area of the owner's screen; nothing when there is no owner.
void CentreOverOwner(HWND dialog, HWND owner);
// The status line for a sound: "Mono, 8 bits/Sample" or "2 channels, 16 bits/Sample".
void FormatExportStatus(char *text, int capacity, const SoundData *sound);

#endif
