/*
 * Hands UTF-8 names and titles to the narrow-character calls unconverted, as POSIX paths are plain
 * bytes.
 */
#include "file_names.h"

HANDLE CreateFileUtf8(LPCSTR path, DWORD access, DWORD share, DWORD disposition, DWORD flagsAndAttributes) {
  return CreateFileA(path, access, share, nullptr, disposition, flagsAndAttributes, nullptr);
}

BOOL DeleteFileUtf8(LPCSTR path) { return DeleteFileA(path); }

BOOL MoveFileExUtf8(LPCSTR from, LPCSTR to, DWORD flags) { return MoveFileExA(from, to, flags); }

FILE *OpenFileUtf8(LPCSTR path, const char *mode) { return fopen(path, mode); }

// A trailing slash starts no new part: "a/b/" gives "b/".
const char *FileNamePart(const char *path) { return PathFindFileNameA(path); }

BOOL SetWindowTextUtf8(HWND window, LPCSTR text) { return SetWindowTextA(window, text); }
