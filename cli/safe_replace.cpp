// Replacing a file through a temporary folder beside it.
#include "safe_replace.h"

#include <stdio.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kernel.h"
#endif

namespace {

// The writers keep paths in buffers of this size, as the file dialogs do.
const size_t PathCapacity = 260;
const char TempFolderPrefix[] = ".quendrel-";

int IsSeparator(char c) {
#ifdef _WIN32
  return c == '\\' || c == '/' || c == ':';
#else
  return c == '/';
#endif
}

const char PathSeparator =
#ifdef _WIN32
    '\\';
#else
    '/';
#endif

// The system's text for the last failure, without a trailing line end.
void SystemReason(char *text, size_t capacity) {
#ifdef _WIN32
  DWORD code = GetLastError();
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, 0, code, 0,
                                text, (DWORD)capacity, 0);
  if (length == 0) snprintf(text, capacity, "system error %lu", (unsigned long)code);
  size_t end = strlen(text);
  while (end > 0 && (text[end - 1] == '\r' || text[end - 1] == '\n' || text[end - 1] == ' ' ||
                     text[end - 1] == '.'))
    text[--end] = '\0';
#else
  snprintf(text, capacity, "%s", strerror(errno));
#endif
}

void FailWithReason(char *error, const char *what) {
  char reason[160];
  SystemReason(reason, sizeof reason);
  snprintf(error, SAFE_REPLACE_ERROR_CAPACITY, "%s: %s", what, reason);
}

int IsFolder(const char *path) {
#ifdef _WIN32
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
#else
  struct stat info;
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
#endif
}

// Makes a new, empty folder whose path starts with the given stem and
// writes its path into folder (PathCapacity characters).
int MakeTempFolder(const char *stem, char *folder) {
#ifdef _WIN32
  DWORD seed = GetTickCount() ^ (GetCurrentProcessId() << 16);
  for (DWORD attempt = 0; attempt < 100; ++attempt) {
    if (snprintf(folder, PathCapacity, "%s%08lx", stem, (unsigned long)(seed + attempt * 7919u)) >=
        (int)PathCapacity)
      return 0;
    if (CreateDirectoryA(folder, 0)) return 1;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return 0;
  }
  return 0;
#else
  if (snprintf(folder, PathCapacity, "%sXXXXXX", stem) >= (int)PathCapacity) return 0;
  return mkdtemp(folder) != 0;
#endif
}

void RemoveTempFolder(const char *folder) {
#ifdef _WIN32
  RemoveDirectoryA(folder);
#else
  rmdir(folder);
#endif
}

}  // namespace

int ReplaceFileSafely(const char *target, FileWriter writer, void *context, char *error) {
  error[0] = '\0';
  size_t length = strlen(target);
  size_t nameStart = length;
  while (nameStart > 0 && !IsSeparator(target[nameStart - 1])) --nameStart;
  const char *name = target + nameStart;
  if (!*name || strcmp(name, ".") == 0 || strcmp(name, "..") == 0 || IsFolder(target)) {
    snprintf(error, SAFE_REPLACE_ERROR_CAPACITY, "is a folder, not a file");
    return 0;
  }

  // The temporary folder: the target's folder, then the prefix and a unique
  // part (8 characters), then a separator and the target's name.
  char stem[PathCapacity];
  if (nameStart + sizeof TempFolderPrefix + 8 + 1 + strlen(name) >= PathCapacity) {
    snprintf(error, SAFE_REPLACE_ERROR_CAPACITY, "the path is too long");
    return 0;
  }
  memcpy(stem, target, nameStart);
  memcpy(stem + nameStart, TempFolderPrefix, sizeof TempFolderPrefix);  // with its terminator
  char folder[PathCapacity];
  if (!MakeTempFolder(stem, folder)) {
    FailWithReason(error, "cannot create a temporary folder beside the file");
    return 0;
  }
  char tempPath[PathCapacity];
  if (snprintf(tempPath, sizeof tempPath, "%s%c%s", folder, PathSeparator, name) >= (int)sizeof tempPath) {
    RemoveTempFolder(folder);  // cannot happen after the length check above
    snprintf(error, SAFE_REPLACE_ERROR_CAPACITY, "the path is too long");
    return 0;
  }

  if (!writer(tempPath, context)) {
    DeleteFileA(tempPath);
    RemoveTempFolder(folder);
    snprintf(error, SAFE_REPLACE_ERROR_CAPACITY, "could not write the file");
    return 0;
  }
  if (!MoveFileExA(tempPath, target, MOVEFILE_REPLACE_EXISTING)) {
    FailWithReason(error, "could not replace the file");
    DeleteFileA(tempPath);
    RemoveTempFolder(folder);
    return 0;
  }
  RemoveTempFolder(folder);
  return 1;
}
