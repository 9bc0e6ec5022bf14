/*
 * Fills the dialog's controls from an ExportOptions record and reads the radio buttons back into
 * it. WM_INITDIALOG keeps the record's address in ExportDialogOptions, because the later
 * WM_COMMAND messages do not carry it, so the record must outlive the dialog. IDOK reads the
 * buttons before EndDialog; IDCANCEL ends without touching the record.
 */
#include "export_options_dialog.h"

#include <stdio.h>

#include "resource.h"

ExportOptions *ExportDialogOptions;

void FormatExportStatus(char *text, int capacity, const SoundData *sound) {
  if (sound->nChannels <= 1)
    snprintf(text, capacity, "Mono, %d bits/Sample", (int)sound->wBitsPerSample);
  else
    snprintf(text, capacity, "%d channels, %d bits/Sample", (int)sound->nChannels,
             (int)sound->wBitsPerSample);
}

void CentreOverOwner(HWND dialog, HWND owner) {
  if (owner == nullptr) return;
  RECT around, box;
  GetWindowRect(owner, &around);
  GetWindowRect(dialog, &box);
  int width = box.right - box.left, height = box.bottom - box.top;
  int x = around.left + ((around.right - around.left) - width) / 2;
  int y = around.top + ((around.bottom - around.top) - height) / 2;
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  if (GetMonitorInfoA(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor)) {
    const RECT &work = monitor.rcWork;
    // The right and bottom edges are corrected first, so that a dialog larger than the work area
    // still shows its top left corner: with a work area from 0 to 800 and a width of 900, x
    // becomes -100 here and then 0 below.
    if (x + width > work.right) x = work.right - width;
    if (y + height > work.bottom) y = work.bottom - height;
    if (x < work.left) x = work.left;
    if (y < work.top) y = work.top;
  }
  SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {

void InitExportOptionsDialog(HWND dialog, ExportOptions *options) {
  ExportDialogOptions = options;
  // The pointer is stored before this test, so a null record leaves ExportDialogOptions null and
  // OK then writes nothing.
  if (options == nullptr || options->Sound == nullptr) return;
  char status[EXPORT_STATUS_CAPACITY];
  FormatExportStatus(status, EXPORT_STATUS_CAPACITY, options->Sound);
  SetDlgItemTextA(dialog, IDC_EXPORT_STATUS, status);
  // A greyed button keeps its check mark, so OK on a mono sound still reads back the layout the
  // record came with.
  if (options->Sound->nChannels <= 1) {
    EnableWindow(GetDlgItem(dialog, IDC_EXPORT_INTERLEAVED), FALSE);
    EnableWindow(GetDlgItem(dialog, IDC_EXPORT_SEPARATE), FALSE);
  }
  CheckDlgButton(dialog, options->Interleaved ? IDC_EXPORT_INTERLEAVED : IDC_EXPORT_SEPARATE,
                 BST_CHECKED);
  CheckDlgButton(dialog, options->Signed ? IDC_EXPORT_SIGNED : IDC_EXPORT_UNSIGNED, BST_CHECKED);
}

void TakeExportChoice(HWND dialog) {
  if (ExportDialogOptions == nullptr) return;
  ExportDialogOptions->Interleaved =
      IsDlgButtonChecked(dialog, IDC_EXPORT_INTERLEAVED) == BST_CHECKED ? 1 : 0;
  ExportDialogOptions->Signed = IsDlgButtonChecked(dialog, IDC_EXPORT_SIGNED) == BST_CHECKED ? 1 : 0;
}

}  // namespace

INT_PTR CALLBACK ExportOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitExportOptionsDialog(dialog, (ExportOptions *)lParam);
      CentreOverOwner(dialog, GetWindow(dialog, GW_OWNER));
      // The status line comes first in the tab order, but Enter and Space
      // go on at once, as they always have: the focus starts on OK.
      SetFocus(GetDlgItem(dialog, IDOK));
      // FALSE tells the dialog manager that the focus is already set; after TRUE it would move it
      // to a control of its own choice.
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          TakeExportChoice(dialog);
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
      }
      break;
  }
  return FALSE;
}
