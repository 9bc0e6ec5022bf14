// File names inside the program are UTF-8: quendrel-cli's arguments, the
// window's dialogs, drops and command line all give them so, and every
// file call takes them through here. On Windows these are the system's
// wide calls (a path too long for the older calls in its \\?\ form), so
// that no name passes through the ANSI code page, whose best-fit mapping
// would quietly name another file; on Linux a name is bytes, and these are
// the POSIX layer's own calls.
#ifndef QUENDREL_SOUND_FILE_NAMES_H
#define QUENDREL_SOUND_FILE_NAMES_H

#include <stdio.h>

#include "kernel.h"

HANDLE CreateFileUtf8(LPCSTR path, DWORD access, DWORD share, DWORD disposition, DWORD flagsAndAttributes);
BOOL DeleteFileUtf8(LPCSTR path);
BOOL MoveFileExUtf8(LPCSTR from, LPCSTR to, DWORD flags);
// fopen.
FILE *OpenFileUtf8(LPCSTR path, const char *mode);
// The last component of the path: the text after its last separator that
// is not the path's last character ('\\', '/' and a drive's ':' on
// Windows, '/' on Linux). Unlike PathFindFileNameA it never reads a UTF-8
// name as a double-byte code page's, which could take a separator for the
// second byte of a character.
const char *FileNamePart(const char *path);
// The window's title, every character of it.
BOOL SetWindowTextUtf8(HWND window, LPCSTR text);

#ifdef _WIN32
#include <string>

// UTF-8 to UTF-16. A text that is not UTF-8 (a manifest written in a
// Windows code page) is read in the ANSI code page, as the program read
// every name before.
std::wstring WideText(const char *utf8);
std::string Utf8Text(const wchar_t *wide);
// The path as the wide file calls take it: WideText, and a path too long
// for MAX_PATH made full and given the \\?\ (or \\?\UNC\) form.
std::wstring SystemPath(const char *utf8);

BOOL ReplaceFileUtf8(LPCSTR replaced, LPCSTR replacement);
DWORD GetFileAttributesUtf8(LPCSTR path);
BOOL GetFileAttributesExUtf8(LPCSTR path, WIN32_FILE_ATTRIBUTE_DATA *data);
BOOL CreateDirectoryUtf8(LPCSTR path);
BOOL RemoveDirectoryUtf8(LPCSTR path);
// The full path of path into full: false when the system cannot say.
bool FullPathUtf8(LPCSTR path, std::string *full);
// The path with its short (8.3) components in their long form: false when
// the system cannot say.
bool LongPathUtf8(LPCSTR path, std::string *longPath);
// The path of the open file (GetFinalPathNameByHandleW, where the system
// has it), in its \\?\ form: false when the system cannot say.
bool FinalPathUtf8(HANDLE file, std::string *path);
#endif

#endif
