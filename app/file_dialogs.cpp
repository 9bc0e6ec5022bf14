#include "file_dialogs.h"

#include <commdlg.h>
#include <string.h>

#include <string>
#include <vector>

#include "file_names.h"
#include "program_state.h"

namespace {

// Description and pattern pairs, each ended by a zero, the list by another.
const wchar_t WavFilter[] =
    L"WAV Files (*.WAV)\0*.WAV\0Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0";
const wchar_t CFilter[] = L"C Files (*.C)\0*.C\0Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0";

// The older, 76-byte layout of OPENFILENAMEW, understood by every version.
constexpr DWORD OLD_OPENFILENAME_SIZE = 76;
// Characters of the dialog's answer: the longest path of the wide calls.
constexpr DWORD DIALOG_PATH_CAPACITY = 32768;

typedef BOOL(APIENTRY *FileDialogProc)(LPOPENFILENAMEW);

// The dialogs answer in the system's wide characters, every name as it is
// spelt; the program takes the path in UTF-8.
int RunFileDialog(FileDialogProc dialog, HWND owner, const wchar_t *filter, const wchar_t *extension,
                  DWORD flags, char *destination, int capacity) {
  std::vector<wchar_t> fileName(DIALOG_PATH_CAPACITY, L'\0');
  OPENFILENAMEW ofn;
  memset(&ofn, 0, sizeof(ofn));
  ofn.lStructSize = OLD_OPENFILENAME_SIZE;
  ofn.hwndOwner = owner;
  ofn.hInstance = AppInstance;
  ofn.lpstrFilter = filter;
  ofn.lpstrFile = fileName.data();
  ofn.nMaxFile = DIALOG_PATH_CAPACITY;
  ofn.Flags = flags;
  ofn.lpstrDefExt = extension;
  if (!dialog(&ofn)) return 0;
  if (destination == nullptr || capacity <= 0) return 0;
  // A path that does not fit whole is not to be cut into another name.
  const std::string path = Utf8Text(fileName.data());
  if (path.empty() || path.size() >= (size_t)capacity) return 0;
  memcpy(destination, path.c_str(), path.size() + 1);
  return 1;
}

}  // namespace

int ChooseOpenWavFile(HWND owner, char *destination, int capacity) {
  return RunFileDialog(GetOpenFileNameW, owner, WavFilter, L"WAV",
                       OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, destination, capacity);
}

int ChooseSaveWavFile(HWND owner, char *destination, int capacity) {
  return RunFileDialog(GetSaveFileNameW, owner, WavFilter, L"WAV",
                       OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, destination, capacity);
}

int ChooseSaveCFile(HWND owner, char *destination, int capacity) {
  return RunFileDialog(GetSaveFileNameW, owner, CFilter, L"C",
                       OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, destination, capacity);
}
