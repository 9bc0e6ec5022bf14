// SaveFileSafely and IsSameFile on Windows: a temporary file beside the
// target, FlushFileBuffers, then ReplaceFileA over a file that exists (it
// keeps the old file's attributes and security) or MoveFileExA for a new one.
#include "safe_save.h"

#include <stdio.h>
#include <string.h>

#include "save_temp_files.h"

namespace {

// The paths of the ANSI file calls.
constexpr DWORD kPathCapacity = MAX_PATH;
// The target's name is cut to this many characters in the temporary name.
constexpr size_t kTempNameStem = 200;
constexpr int kTempNameAttempts = 100;

// ReplaceFileA's failure with the old file gone and the new one still under
// its temporary name (ERROR_UNABLE_TO_MOVE_REPLACEMENT).
constexpr DWORD kUnableToMoveReplacement = 1176;

void SetReason(char *reason, DWORD code) {
  if (!reason) return;
  reason[0] = '\0';
  if (code == 0) return;
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                reason, SAVE_REASON_CAPACITY, nullptr);
  if (length == 0) snprintf(reason, SAVE_REASON_CAPACITY, "system error %lu", (unsigned long)code);
  // The system's texts end in a full stop and a line end; the callers put
  // the text into a line of their own.
  size_t end = strlen(reason);
  while (end > 0 && (reason[end - 1] == '\r' || reason[end - 1] == '\n' || reason[end - 1] == ' ' ||
                     reason[end - 1] == '.'))
    reason[--end] = '\0';
}

int Fail(char *reason, DWORD code) {
  SetReason(reason, code);
  return 0;
}

// GetFinalPathNameByHandleA, where the system has it (Vista and later): the
// path of the file a link leads to.
typedef DWORD(WINAPI *FinalPathFunction)(HANDLE file, LPSTR path, DWORD capacity, DWORD flags);

FinalPathFunction FinalPathCall() {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  return kernel ? (FinalPathFunction)(void *)GetProcAddress(kernel, "GetFinalPathNameByHandleA") : nullptr;
}

// The path of the file that path leads to, through any symbolic link, into
// resolved (kPathCapacity characters); the path itself where the system
// cannot say.
void FollowLinks(LPCSTR path, char *resolved) {
  lstrcpynA(resolved, path, kPathCapacity);
  FinalPathFunction finalPath = FinalPathCall();
  if (!finalPath) return;
  HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  char final[kPathCapacity + 8];
  DWORD length = finalPath(file, final, sizeof final, 0);
  CloseHandle(file);
  if (length == 0 || length >= sizeof final) return;
  // The answer is in the long form, \\?\C:\... or \\?\UNC\server\share\...
  const char *plain = final;
  char unc[kPathCapacity + 8];
  if (strncmp(final, "\\\\?\\UNC\\", 8) == 0) {
    snprintf(unc, sizeof unc, "\\\\%s", final + 8);
    plain = unc;
  } else if (strncmp(final, "\\\\?\\", 4) == 0) {
    plain = final + 4;
  }
  if (strlen(plain) < kPathCapacity) lstrcpynA(resolved, plain, kPathCapacity);
}

// Creates the temporary file beside the target, named after it, and puts it
// on the list of pending files. Delete sharing lets an interruption's
// handler, on a thread of its own, delete it while it is still open: it
// goes when the handle closes. The handle, or INVALID_HANDLE_VALUE with the
// system's code.
HANDLE CreateTempFile(const char *full, char *tempPath, int *slot, DWORD *code) {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  const unsigned long long seed = ((unsigned long long)GetCurrentProcessId() << 40) ^
                                  (unsigned long long)now.QuadPart ^ ((unsigned long long)GetTickCount() << 20);
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    // A long path leaves less of the name.
    size_t stem = kTempNameStem;
    int fits = 0;
    while (!(fits = MakeSaveTempName(tempPath, kPathCapacity, full, stem, seed)) && stem > 8) stem /= 2;
    if (!fits) {
      *code = ERROR_FILENAME_EXCED_RANGE;
      return INVALID_HANDLE_VALUE;
    }
    HANDLE file = CreateFileA(tempPath, GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      // Held only once it is ours: an interruption must never remove
      // another's file.
      *slot = HoldSaveTempFile(tempPath);
      return file;
    }
    *code = GetLastError();
    if (*code != ERROR_FILE_EXISTS && *code != ERROR_ALREADY_EXISTS) return INVALID_HANDLE_VALUE;
  }
  return INVALID_HANDLE_VALUE;
}

// Writes straight into what is already there and is not a file on a disk (a
// device such as NUL, a pipe): the handle opened it without creating or
// truncating anything.
int WriteThrough(HANDLE file, LPCSTR path, SaveWriter writer, void *context, char *reason) {
  SetLastError(0);
  int written = writer(file, path, context);
  DWORD code = written ? 0 : GetLastError();
  if (!CloseHandle(file) && written) {
    code = GetLastError();
    written = 0;
  }
  if (!written) SetReason(reason, code);
  return written;
}

// 1 when the old file is one this program may replace: not held open by
// another program without sharing, not read-only. Opening it so changes
// nothing. 0 with the system's code otherwise (ERROR_FILE_NOT_FOUND when it
// is gone).
int CanReplace(const char *target, DWORD *code) {
  // Where the process could write to it all the same (Wine run as root), the
  // attribute still says the file is not to be changed.
  DWORD attributes = GetFileAttributesA(target);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    *code = ERROR_ACCESS_DENIED;
    return 0;
  }
  HANDLE probe = CreateFileA(target, GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) {
    *code = GetLastError();
    return 0;
  }
  CloseHandle(probe);
  return 1;
}

// Puts the finished temporary file in the target's place. 1 when done; 0
// with the system's code otherwise, the temporary file then still there.
int PutInPlace(const char *tempPath, const char *target, int exists, DWORD *code) {
  if (exists) {
    // Asked again, as the old file may have been opened meanwhile: this gives
    // the system's own reason, and spares a ReplaceFileA that would fail half
    // way (Wine's leaves a file of its own behind).
    if (CanReplace(target, code)) {
      if (ReplaceFileA(target, tempPath, nullptr, 0, nullptr, nullptr)) return 1;
      *code = GetLastError();
      // Only where the old file is gone (or went meanwhile) and the new one
      // is still under its temporary name does a move finish the work.
      if (*code != kUnableToMoveReplacement && *code != ERROR_FILE_NOT_FOUND) return 0;
    } else if (*code != ERROR_FILE_NOT_FOUND) {
      return 0;
    }
  }
  if (MoveFileExA(tempPath, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 1;
  *code = GetLastError();
  return 0;
}

}  // namespace

namespace {

// The save; unchanged is null for SaveFileSafely, next null but for
// SaveFileBeforeNext.
int SaveFile(LPCSTR path, SaveWriter writer, void *context, char *reason, int *unchanged, SaveNext next,
             void *nextContext) {
  SetReason(reason, 0);
  if (!path || !*path) return Fail(reason, ERROR_PATH_NOT_FOUND);

  // What is there now. Opening for writing without creating changes nothing
  // and tells a device or a pipe (written through) from a file on a disk.
  int exists = 0;
  HANDLE direct = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (direct != INVALID_HANDLE_VALUE) {
    if (GetFileType(direct) != FILE_TYPE_DISK) {
      // A device or pipe is written as it goes: the next save follows it.
      if (!WriteThrough(direct, path, writer, context, reason)) return 0;
      return !next || next(nextContext) ? 1 : Fail(reason, 0);
    }
    CloseHandle(direct);
    exists = 1;
  }
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD code = GetLastError();
    // A file held open without any sharing cannot even be asked for its
    // attributes; it is there, and the replacing step says why it fails.
    if (code == ERROR_SHARING_VIOLATION) exists = 1;
    else if (code != ERROR_FILE_NOT_FOUND) return Fail(reason, code);
  } else {
    // Writing over a folder is refused, as the system refuses it.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Fail(reason, ERROR_ACCESS_DENIED);
    exists = 1;
  }

  char target[kPathCapacity];
  if (exists) FollowLinks(path, target);
  else lstrcpynA(target, path, kPathCapacity);
  char full[kPathCapacity];
  DWORD length = GetFullPathNameA(target, kPathCapacity, full, nullptr);
  if (length == 0) return Fail(reason, GetLastError());
  if (length >= kPathCapacity) return Fail(reason, ERROR_FILENAME_EXCED_RANGE);
  // A file that cannot be replaced is refused before anything is written.
  DWORD refusal = 0;
  if (exists && !CanReplace(full, &refusal) && refusal != ERROR_FILE_NOT_FOUND) return Fail(reason, refusal);
  char tempPath[kPathCapacity];
  int slot = -1;
  DWORD createCode = 0;
  HANDLE file = CreateTempFile(full, tempPath, &slot, &createCode);
  if (file == INVALID_HANDLE_VALUE) return Fail(reason, createCode);
  SetLastError(0);
  int complete = writer(file, path, context) && FlushFileBuffers(file);
  DWORD code = complete ? 0 : GetLastError();
  if (!CloseHandle(file) && complete) {
    code = GetLastError();
    complete = 0;
  }
  if (complete && unchanged && exists && SaveFilesHoldSameBytes(tempPath, full)) {
    DeleteFileA(tempPath);
    ReleaseSaveTempFile(slot);
    if (next && !next(nextContext)) return Fail(reason, 0);
    *unchanged = 1;
    return 1;
  }
  if (complete && next && !next(nextContext)) {
    DeleteFileA(tempPath);
    ReleaseSaveTempFile(slot);
    return Fail(reason, 0);
  }
  if (complete && PutInPlace(tempPath, full, exists, &code)) {
    ReleaseSaveTempFile(slot);
    return 1;
  }
  // Only when the old file is gone and the complete new one could not take
  // its place is the temporary file the one copy left: then it stays.
  if (!complete || !exists || GetFileAttributesA(full) != INVALID_FILE_ATTRIBUTES) DeleteFileA(tempPath);
  ReleaseSaveTempFile(slot);
  return Fail(reason, code);
}

}  // namespace

int SaveFileSafely(LPCSTR path, SaveWriter writer, void *context, char *reason) {
  return SaveFile(path, writer, context, reason, nullptr, nullptr, nullptr);
}

int SaveFileIfChanged(LPCSTR path, SaveWriter writer, void *context, char *reason, int *unchanged) {
  return SaveFileBeforeNext(path, writer, context, nullptr, nullptr, reason, unchanged);
}

int SaveFileBeforeNext(LPCSTR path, SaveWriter writer, void *context, SaveNext next, void *nextContext,
                       char *reason, int *unchanged) {
  int kept = 0;
  int saved = SaveFile(path, writer, context, reason, &kept, next, nextContext);
  if (unchanged) *unchanged = kept;
  return saved;
}

namespace {

// The volume and index of the file at path; 0 when it cannot be asked.
int FileIdentity(LPCSTR path, BY_HANDLE_FILE_INFORMATION *info) {
  HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  BOOL known = GetFileInformationByHandle(file, info);
  CloseHandle(file);
  return known != 0;
}

int SameIdentity(const BY_HANDLE_FILE_INFORMATION &a, const BY_HANDLE_FILE_INFORMATION &b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// Where a save of path puts its file, as a full path with the folder in its
// long form, into where (kPathCapacity characters). 0 when it cannot be said.
int SaveTargetOf(LPCSTR path, char *where) {
  char target[kPathCapacity];
  FollowLinks(path, target);
  char full[kPathCapacity];
  char *name = nullptr;
  DWORD length = GetFullPathNameA(target, kPathCapacity, full, &name);
  if (length == 0 || length >= kPathCapacity || !name) return 0;
  char folder[kPathCapacity];
  lstrcpynA(folder, full, (int)(name - full) + 1);
  char longFolder[kPathCapacity];
  length = GetLongPathNameA(folder, longFolder, kPathCapacity);
  if (length == 0 || length >= kPathCapacity) lstrcpynA(longFolder, folder, kPathCapacity);
  return snprintf(where, kPathCapacity, "%s%s", longFolder, name) < (int)kPathCapacity;
}

}  // namespace

void LastErrorReason(char *reason) { SetReason(reason, GetLastError()); }

int IsSameFile(LPCSTR first, LPCSTR second) {
  if (!first || !second) return 0;
  BY_HANDLE_FILE_INFORMATION a, b;
  return FileIdentity(first, &a) && FileIdentity(second, &b) && SameIdentity(a, b);
}

int IsSameSaveTarget(LPCSTR first, LPCSTR second) {
  if (!first || !second) return 0;
  if (IsSameFile(first, second)) return 1;
  char a[kPathCapacity], b[kPathCapacity];
  return SaveTargetOf(first, a) && SaveTargetOf(second, b) && lstrcmpiA(a, b) == 0;
}

int IsStandardInputFile(LPCSTR path) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (!path || input == INVALID_HANDLE_VALUE || !input || GetFileType(input) != FILE_TYPE_DISK) return 0;
  BY_HANDLE_FILE_INFORMATION a, b;
  return GetFileInformationByHandle(input, &a) && FileIdentity(path, &b) && SameIdentity(a, b);
}
