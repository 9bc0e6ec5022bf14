// SaveFileSafely and IsSameFile on Windows: a temporary file beside the
// target, FlushFileBuffers, then ReplaceFileW over a file that exists (it
// keeps the old file's attributes and security) or MoveFileExW for a new one.
// Paths are UTF-8 and reach the system through file_names.h.
#include "safe_save.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "file_names.h"
#include "save_temp_files.h"

namespace {

// The paths a save works with, in UTF-8 bytes: the temporary file's name is
// held for an interruption's handler in a list of this capacity.
constexpr DWORD kPathCapacity = SAVE_TEMP_PATH_CAPACITY;
// The target's name is cut to this many characters in the temporary name.
constexpr size_t kTempNameStem = 200;
constexpr int kTempNameAttempts = 100;

// ReplaceFileW's failure with the old file gone and the new one still under
// its temporary name (ERROR_UNABLE_TO_MOVE_REPLACEMENT).
constexpr DWORD kUnableToMoveReplacement = 1176;

void SetReason(char *reason, DWORD code) {
  if (!reason) return;
  reason[0] = '\0';
  if (code == 0) return;
  // The system's text in UTF-8, as every text of the program is.
  wchar_t wide[ERROR_TEXT_CAPACITY];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, wide,
                                ERROR_TEXT_CAPACITY, nullptr);
  if (length == 0) {
    snprintf(reason, ERROR_TEXT_CAPACITY, "system error %lu", (unsigned long)code);
  } else {
    std::string text = Utf8Text(wide);
    // Cut where a UTF-8 character starts.
    size_t end = text.size() < ERROR_TEXT_CAPACITY - 1 ? text.size() : ERROR_TEXT_CAPACITY - 1;
    while (end > 0 && end < text.size() && ((unsigned char)text[end] & 0xC0) == 0x80) --end;
    memcpy(reason, text.data(), end);
    reason[end] = '\0';
  }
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

// The path of the file that path leads to, through any symbolic link, into
// resolved (kPathCapacity characters); the path itself where the system
// cannot say.
void FollowLinks(LPCSTR path, char *resolved) {
  lstrcpynA(resolved, path, kPathCapacity);
  HANDLE file = CreateFileUtf8(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS);
  if (file == INVALID_HANDLE_VALUE) return;
  std::string final;
  bool known = FinalPathUtf8(file, &final);
  CloseHandle(file);
  if (!known) return;
  // The answer is in the long form, \\?\C:\... or \\?\UNC\server\share\...
  std::string plain = final;
  if (final.compare(0, 8, "\\\\?\\UNC\\") == 0) plain = "\\\\" + final.substr(8);
  else if (final.compare(0, 4, "\\\\?\\") == 0) plain = final.substr(4);
  if (plain.size() < kPathCapacity) lstrcpynA(resolved, plain.c_str(), kPathCapacity);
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
    HANDLE file = CreateFileUtf8(tempPath, GENERIC_WRITE, FILE_SHARE_DELETE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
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
  DWORD attributes = GetFileAttributesUtf8(target);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    *code = ERROR_ACCESS_DENIED;
    return 0;
  }
  HANDLE probe = CreateFileUtf8(target, GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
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
    // the system's own reason, and spares a ReplaceFileW that would fail half
    // way (Wine's leaves a file of its own behind).
    if (CanReplace(target, code)) {
      if (ReplaceFileUtf8(target, tempPath)) return 1;
      *code = GetLastError();
      // Only where the old file is gone (or went meanwhile) and the new one
      // is still under its temporary name does a move finish the work.
      if (*code != kUnableToMoveReplacement && *code != ERROR_FILE_NOT_FOUND) return 0;
    } else if (*code != ERROR_FILE_NOT_FOUND) {
      return 0;
    }
  }
  if (MoveFileExUtf8(tempPath, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 1;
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
  HANDLE direct =
      CreateFileUtf8(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (direct != INVALID_HANDLE_VALUE) {
    if (GetFileType(direct) != FILE_TYPE_DISK) {
      // A device or pipe is written as it goes: the next save follows it.
      if (!WriteThrough(direct, path, writer, context, reason)) return 0;
      return !next || next(nextContext) ? 1 : Fail(reason, 0);
    }
    CloseHandle(direct);
    exists = 1;
  }
  DWORD attributes = GetFileAttributesUtf8(path);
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
  std::string fullPath;
  if (!FullPathUtf8(target, &fullPath)) return Fail(reason, GetLastError());
  if (fullPath.size() >= kPathCapacity) return Fail(reason, ERROR_FILENAME_EXCED_RANGE);
  const char *full = fullPath.c_str();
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
    DeleteFileUtf8(tempPath);
    ReleaseSaveTempFile(slot);
    if (next && !next(nextContext)) return Fail(reason, 0);
    *unchanged = 1;
    return 1;
  }
  if (complete && next && !next(nextContext)) {
    DeleteFileUtf8(tempPath);
    ReleaseSaveTempFile(slot);
    return Fail(reason, 0);
  }
  if (complete && PutInPlace(tempPath, full, exists, &code)) {
    ReleaseSaveTempFile(slot);
    return 1;
  }
  // Only when the old file is gone and the complete new one could not take
  // its place is the temporary file the one copy left: then it stays.
  if (!complete || !exists || GetFileAttributesUtf8(full) != INVALID_FILE_ATTRIBUTES) DeleteFileUtf8(tempPath);
  ReleaseSaveTempFile(slot);
  return Fail(reason, code);
}

}  // namespace

int SaveFileSafely(LPCSTR path, SaveWriter writer, void *context, char *reason) {
  return SaveFile(path, writer, context, reason, nullptr, nullptr, nullptr);
}

int SaveFileSafelyBeforeNext(LPCSTR path, SaveWriter writer, void *context, SaveNext next, void *nextContext,
                             char *reason) {
  return SaveFile(path, writer, context, reason, nullptr, next, nextContext);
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
  HANDLE file = CreateFileUtf8(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS);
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
// long form. false when it cannot be said.
bool SaveTargetOf(LPCSTR path, std::string *where) {
  char target[kPathCapacity];
  FollowLinks(path, target);
  std::string full;
  if (!FullPathUtf8(target, &full)) return false;
  const size_t name = full.size() - strlen(FileNamePart(full.c_str()));
  if (name == 0 || name == full.size()) return false;
  std::string folder = full.substr(0, name), longFolder;
  if (!LongPathUtf8(folder.c_str(), &longFolder)) longFolder = folder;
  *where = longFolder + full.substr(name);
  return true;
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
  std::string a, b;
  return SaveTargetOf(first, &a) && SaveTargetOf(second, &b) && lstrcmpiW(WideText(a.c_str()).c_str(),
                                                                           WideText(b.c_str()).c_str()) == 0;
}

int IsStandardInputFile(LPCSTR path) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (!path || input == INVALID_HANDLE_VALUE || !input || GetFileType(input) != FILE_TYPE_DISK) return 0;
  BY_HANDLE_FILE_INFORMATION a, b;
  return GetFileInformationByHandle(input, &a) && FileIdentity(path, &b) && SameIdentity(a, b);
}
