/*
 * Asks the user for a path through the Windows open and save dialogs. The three choosers differ
 * only in the dialog, filter, extension and flags they hand to RunFileDialog, which fills the
 * request, runs it and copies out the result.
 */
#include "file_dialogs.h"

#include <commdlg.h>
#include <string.h>

#include "program_state.h"

namespace {

// Description and pattern pairs, each ended by a zero, the list by another.
const char WavFilter[] =
    "WAV Files (*.WAV)\0*.WAV\0Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0";
const char CFilter[] = "C Files (*.C)\0*.C\0Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0";

// The older, 76-byte layout of OPENFILENAMEA, understood by every version.
constexpr DWORD OLD_OPENFILENAME_SIZE = 76;

typedef BOOL(APIENTRY *FileDialogProc)(LPOPENFILENAMEA);

int RunFileDialog(FileDialogProc dialog, HWND owner, const char *filter, const char *extension,
                  DWORD flags, char *destination, int capacity) {
  char fileName[PATH_CAPACITY];
  OPENFILENAMEA ofn;
  // Zeroed fields take the dialog's defaults: with nFilterIndex 0 and no custom filter, the list
  // starts at the first pair.
  memset(&ofn, 0, sizeof(ofn));
  // The dialog reads this buffer for the name to show first, so it must hold an empty string, not
  // stack leftovers.
  fileName[0] = '\0';
  ofn.lStructSize = OLD_OPENFILENAME_SIZE;
  ofn.hwndOwner = owner;
  ofn.hInstance = AppInstance;
  ofn.lpstrFilter = filter;
  ofn.lpstrFile = fileName;
  ofn.nMaxFile = PATH_CAPACITY;
  ofn.Flags = flags;
  ofn.lpstrDefExt = extension;
  // The path stays in the local buffer until the dialog succeeds, so a cancel cannot disturb
  // destination.
  if (!dialog(&ofn)) return 0;
  if (destination == nullptr || capacity <= 0) return 0;
  lstrcpynA(destination, fileName, capacity);
  return 1;
}

}  // namespace

int ChooseOpenWavFile(HWND owner, char *destination, int capacity) {
  return RunFileDialog(GetOpenFileNameA, owner, WavFilter, "WAV",
                       OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, destination, capacity);
}

int ChooseSaveWavFile(HWND owner, char *destination, int capacity) {
  return RunFileDialog(GetSaveFileNameA, owner, WavFilter, "WAV",
                       OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, destination, capacity);
}

int ChooseSaveCFile(HWND owner, char *destination, int capacity) {
  return RunFileDialog(GetSaveFileNameA, owner, CFilter, "C",
                       OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, destination, capacity);
}
