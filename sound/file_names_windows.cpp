#include "file_names.h"

#include <string.h>

namespace {

// CreateDirectoryW's limit, the lowest of the calls that take a plain path:
// a longer one takes the \\?\ form.
constexpr size_t kPlainPathLimit = MAX_PATH - 12;

// The -1 makes the counted length include the terminator, which the last resize drops: a
// 5-character name gives length 6 and a string of 5. Callers pass text that is not empty, so an
// empty result means the conversion failed.
std::wstring Converted(UINT codePage, DWORD flags, const char *text) {
  int length = MultiByteToWideChar(codePage, flags, text, -1, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide((size_t)length, L'\0');
  MultiByteToWideChar(codePage, flags, text, -1, &wide[0], length);
  wide.resize((size_t)length - 1);
  return wide;
}

bool StartsWith(const std::wstring &text, const wchar_t *start) {
  return text.compare(0, wcslen(start), start) == 0;
}

}  // namespace

std::wstring WideText(const char *utf8) {
  if (!utf8 || !*utf8) return std::wstring();
  // MB_ERR_INVALID_CHARS makes malformed UTF-8 fail instead of being patched with replacement
  // characters; that failure is what selects the ANSI code page.
  std::wstring wide = Converted(CP_UTF8, MB_ERR_INVALID_CHARS, utf8);
  return wide.empty() ? Converted(CP_ACP, 0, utf8) : wide;
}

std::string Utf8Text(const wchar_t *wide) {
  if (!wide || !*wide) return std::string();
  int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::string utf8((size_t)length, '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, &utf8[0], length, nullptr, nullptr);
  utf8.resize((size_t)length - 1);
  return utf8;
}

std::wstring SystemPath(const char *utf8) {
  std::wstring wide = WideText(utf8);
  if (wide.size() < kPlainPathLimit || StartsWith(wide, L"\\\\?\\") || StartsWith(wide, L"\\\\.\\")) return wide;
  DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return wide;
  std::wstring full((size_t)length, L'\0');
  length = GetFullPathNameW(wide.c_str(), length, &full[0], nullptr);
  // On success the count leaves out the terminator and so is below the buffer's size; a count that
  // reaches it means the path outgrew the buffer between the two calls.
  if (length == 0 || length >= full.size()) return wide;
  full.resize(length);
  // A share loses its two leading backslashes: \\server\share\a.wav becomes
  // \\?\UNC\server\share\a.wav.
  if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

HANDLE CreateFileUtf8(LPCSTR path, DWORD access, DWORD share, DWORD disposition, DWORD flagsAndAttributes) {
  return CreateFileW(SystemPath(path).c_str(), access, share, nullptr, disposition, flagsAndAttributes, nullptr);
}

BOOL DeleteFileUtf8(LPCSTR path) { return DeleteFileW(SystemPath(path).c_str()); }

BOOL MoveFileExUtf8(LPCSTR from, LPCSTR to, DWORD flags) {
  return MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(), flags);
}

FILE *OpenFileUtf8(LPCSTR path, const char *mode) {
  return _wfopen(SystemPath(path).c_str(), WideText(mode).c_str());
}

const char *FileNamePart(const char *path) {
  const char *name = path;
  for (const char *p = path; *p; ++p) {
    if ((*p == '\\' || *p == '/' || *p == ':') && p[1] != '\0') name = p + 1;
  }
  return name;
}

BOOL SetWindowTextUtf8(HWND window, LPCSTR text) { return SetWindowTextW(window, WideText(text).c_str()); }

BOOL ReplaceFileUtf8(LPCSTR replaced, LPCSTR replacement) {
  // No backup name is given, so the replaced file's old contents are not kept.
  return ReplaceFileW(SystemPath(replaced).c_str(), SystemPath(replacement).c_str(), nullptr, 0, nullptr, nullptr);
}

DWORD GetFileAttributesUtf8(LPCSTR path) { return GetFileAttributesW(SystemPath(path).c_str()); }

BOOL GetFileAttributesExUtf8(LPCSTR path, WIN32_FILE_ATTRIBUTE_DATA *data) {
  return GetFileAttributesExW(SystemPath(path).c_str(), GetFileExInfoStandard, data);
}

BOOL CreateDirectoryUtf8(LPCSTR path) { return CreateDirectoryW(SystemPath(path).c_str(), nullptr); }

BOOL RemoveDirectoryUtf8(LPCSTR path) { return RemoveDirectoryW(SystemPath(path).c_str()); }

bool FullPathUtf8(LPCSTR path, std::string *full) {
  std::wstring wide = WideText(path);
  DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return false;
  std::wstring answer((size_t)length, L'\0');
  length = GetFullPathNameW(wide.c_str(), length, &answer[0], nullptr);
  if (length == 0 || length >= answer.size()) return false;
  answer.resize(length);
  *full = Utf8Text(answer.c_str());
  return true;
}

bool LongPathUtf8(LPCSTR path, std::string *longPath) {
  std::wstring wide = SystemPath(path);
  // The system looks the components up on the disk, so this fails for a path that does not exist.
  DWORD length = GetLongPathNameW(wide.c_str(), nullptr, 0);
  if (length == 0) return false;
  std::wstring answer((size_t)length, L'\0');
  length = GetLongPathNameW(wide.c_str(), &answer[0], length);
  if (length == 0 || length >= answer.size()) return false;
  answer.resize(length);
  // Given in the \\?\ form, the answer comes back in it: the caller's
  // spelling is the plain one.
  if (!StartsWith(WideText(path), L"\\\\?\\") && StartsWith(wide, L"\\\\?\\")) {
    // The UNC form is tested first because it also starts with \\?\. Dropping its 8 characters and
    // putting two backslashes back restores \\server\share.
    if (StartsWith(answer, L"\\\\?\\UNC\\")) answer = L"\\\\" + answer.substr(8);
    else if (StartsWith(answer, L"\\\\?\\")) answer = answer.substr(4);
  }
  *longPath = Utf8Text(answer.c_str());
  return true;
}

bool FinalPathUtf8(HANDLE file, std::string *path) {
  typedef DWORD(WINAPI * FinalPathFunction)(HANDLE file, LPWSTR path, DWORD capacity, DWORD flags);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  // Looked up at run time, so that the program still starts on a system without the function.
  // GetModuleHandleW adds no reference to the module, so there is nothing to release.
  FinalPathFunction finalPath =
      kernel ? (FinalPathFunction)(void *)GetProcAddress(kernel, "GetFinalPathNameByHandleW") : nullptr;
  if (!finalPath) return false;
  DWORD length = finalPath(file, nullptr, 0, 0);
  if (length == 0) return false;
  std::wstring answer((size_t)length, L'\0');
  length = finalPath(file, &answer[0], length, 0);
  if (length == 0 || length >= answer.size()) return false;
  answer.resize(length);
  *path = Utf8Text(answer.c_str());
  return true;
}
