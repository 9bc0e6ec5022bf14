// SaveFileSafely and IsSameFile on Windows: a temporary file beside the
// target, FlushFileBuffers, then ReplaceFileW over a file that exists (it
// keeps the old file's attributes and security) or MoveFileExW for a new one.
// A save that may be unchanged holds the bytes against the file there first
// and starts the temporary file only where they differ.
// Paths are UTF-8 and reach the system through file_names.h.
#include "safe_save.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <thread>
#include <vector>

#include "file_names.h"
#include "save_temp_files.h"

namespace {

// The paths a save works with, in UTF-8 bytes: the temporary file's name is
// held for an interruption's handler in a list of this capacity.
constexpr DWORD kPathCapacity = SAVE_TEMP_PATH_CAPACITY;
// The target's name is cut to this many characters in the temporary name.
constexpr size_t kTempNameStem = 200;
constexpr int kTempNameAttempts = 100;

// The pipe between the writer of a comparing save and the thread that holds
// its bytes against the file there, and the blocks that thread reads.
constexpr DWORD kComparePipeBytes = 1u << 20;
constexpr DWORD kCompareBlockBytes = 1u << 20;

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

// The save of a file that may be unchanged. Windows writes only through
// real handles, so the writer is given a pipe, and a thread of the save
// reads its bytes from the pipe and holds them against the file there as
// they come. The temporary file is made only at the first byte that differs
// (or past the old file's end): the bytes before it are copied from the old
// file and the rest of the pipe's go into it. A save that would write the
// same bytes writes nothing and flushes nothing, and the file keeps its
// index and its time stamps.
struct ComparingSave {
  HANDLE Existing;              // the file there, open for reading
  unsigned long long Size;      // its size
  const char *Full;             // its full path
  HANDLE Pipe;                  // the pipe's reading end
  unsigned long long Matched;   // bytes read that the file there holds alike, from its start
  int Differs;                  // 1 once a byte differed: the temporary file is made
  HANDLE Temp;                  // the temporary file, once made
  int Made;                     // 1 once it is made
  char TempPath[kPathCapacity];
  int Slot;                     // its place on the list of pending files
  DWORD Failure;                // the system's code for what failed, or 0
  std::vector<char> Piped;      // bytes read from the pipe
  std::vector<char> Old;        // bytes read from the file there
};

// Reads exactly length bytes of the file there at its current place.
int ReadExisting(ComparingSave *save, char *bytes, DWORD length) {
  DWORD done = 0;
  while (done < length) {
    DWORD got = 0;
    if (!ReadFile(save->Existing, bytes + done, length - done, &got, nullptr)) return 0;
    if (got == 0) {
      SetLastError(ERROR_HANDLE_EOF);  // shorter than it was: it changed meanwhile
      return 0;
    }
    done += got;
  }
  return 1;
}

int WriteTemp(ComparingSave *save, const char *bytes, DWORD length) {
  while (length > 0) {
    DWORD written = 0;
    if (!WriteFile(save->Temp, bytes, length, &written, nullptr) || written == 0) return 0;
    bytes += written;
    length -= written;
  }
  return 1;
}

// The first difference: the temporary file is made and given the bytes
// that matched, copied from the file there.
int Diverge(ComparingSave *save) {
  save->Differs = 1;
  DWORD code = 0;
  save->Temp = CreateTempFile(save->Full, save->TempPath, &save->Slot, &code);
  if (save->Temp == INVALID_HANDLE_VALUE) {
    save->Failure = code;
    return 0;
  }
  save->Made = 1;
  LARGE_INTEGER start;
  start.QuadPart = 0;
  if (!SetFilePointerEx(save->Existing, start, nullptr, FILE_BEGIN)) {
    save->Failure = GetLastError();
    return 0;
  }
  for (unsigned long long copied = 0; copied < save->Matched;) {
    const unsigned long long left = save->Matched - copied;
    const DWORD piece = left < kCompareBlockBytes ? (DWORD)left : kCompareBlockBytes;
    if (!ReadExisting(save, save->Old.data(), piece) || !WriteTemp(save, save->Old.data(), piece)) {
      save->Failure = GetLastError();
      return 0;
    }
    copied += piece;
  }
  return 1;
}

// Takes length bytes from the pipe: held against the file there while they
// match, into the temporary file from the first that differs.
int TakeBytes(ComparingSave *save, const char *bytes, DWORD length) {
  if (!save->Differs) {
    DWORD same = 0;
    while (same < length && save->Matched < save->Size) {
      const unsigned long long left = save->Size - save->Matched;
      DWORD piece = length - same;
      if (piece > left) piece = (DWORD)left;
      if (!ReadExisting(save, save->Old.data(), piece)) break;  // unreadable or cut short: a difference
      DWORD run = 0;
      while (run < piece && save->Old[run] == bytes[same + run]) ++run;
      save->Matched += run;
      same += run;
      if (run < piece) break;
    }
    if (same == length) return 1;
    if (!Diverge(save)) return 0;
    bytes += same;
    length -= same;
  }
  if (!WriteTemp(save, bytes, length)) {
    save->Failure = GetLastError();
    return 0;
  }
  return 1;
}

// The thread's work: the pipe read to its end, or until a failure, when the
// pipe is closed so that the writer's next write fails.
void TakePipe(ComparingSave *save) {
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(save->Pipe, save->Piped.data(), kCompareBlockBytes, &got, nullptr) || got == 0) break;
    if (!TakeBytes(save, save->Piped.data(), got)) break;
  }
  CloseHandle(save->Pipe);
  save->Pipe = INVALID_HANDLE_VALUE;
}

void EndComparingSave(ComparingSave *save, int keepTemp) {
  if (save->Existing != INVALID_HANDLE_VALUE) CloseHandle(save->Existing);
  save->Existing = INVALID_HANDLE_VALUE;
  if (save->Temp != INVALID_HANDLE_VALUE) CloseHandle(save->Temp);
  save->Temp = INVALID_HANDLE_VALUE;
  if (save->Made) {
    if (!keepTemp) DeleteFileUtf8(save->TempPath);
    ReleaseSaveTempFile(save->Slot);
    save->Made = 0;
  }
}

// -1 when the file there cannot be read or the pipe cannot be had (the save
// then goes the usual way); else as SaveFile.
int SaveFileComparing(LPCSTR path, const char *full, SaveWriter writer, void *context, char *reason,
                      int *unchanged, SaveNext next, void *nextContext) {
  ComparingSave save;
  save.Existing = CreateFileUtf8(full, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING,
                                 FILE_FLAG_SEQUENTIAL_SCAN);
  if (save.Existing == INVALID_HANDLE_VALUE) return -1;
  LARGE_INTEGER size;
  HANDLE pipeIn = INVALID_HANDLE_VALUE;
  if (!GetFileSizeEx(save.Existing, &size) || !CreatePipe(&save.Pipe, &pipeIn, nullptr, kComparePipeBytes)) {
    CloseHandle(save.Existing);
    return -1;
  }
  save.Size = (unsigned long long)size.QuadPart;
  save.Full = full;
  save.Matched = 0;
  save.Differs = 0;
  save.Temp = INVALID_HANDLE_VALUE;
  save.Made = 0;
  save.TempPath[0] = '\0';
  save.Slot = -1;
  save.Failure = 0;
  std::thread taker;
  try {
    save.Piped.resize(kCompareBlockBytes);
    save.Old.resize(kCompareBlockBytes);
    taker = std::thread(TakePipe, &save);
  } catch (...) {
    CloseHandle(save.Pipe);
    CloseHandle(pipeIn);
    CloseHandle(save.Existing);
    return -1;
  }
  SetLastError(0);
  int complete = writer(pipeIn, path, context);
  DWORD code = complete ? 0 : GetLastError();
  CloseHandle(pipeIn);
  taker.join();
  if (save.Failure) {
    // The thread's failure made the writer's write fail: its reason is the one.
    complete = 0;
    code = save.Failure;
  }
  if (complete && !save.Differs && save.Matched == save.Size) {
    EndComparingSave(&save, 0);
    if (next && !next(nextContext)) return Fail(reason, 0);
    *unchanged = 1;
    return 1;
  }
  // Shorter than the file there: the new file is what was written.
  if (complete && !save.Differs && !Diverge(&save)) {
    complete = 0;
    code = save.Failure;
  }
  if (complete && !FlushFileBuffers(save.Temp)) {
    complete = 0;
    code = GetLastError();
  }
  if (complete && !CloseHandle(save.Temp)) {
    complete = 0;
    code = GetLastError();
  }
  if (complete) save.Temp = INVALID_HANDLE_VALUE;
  CloseHandle(save.Existing);
  save.Existing = INVALID_HANDLE_VALUE;
  if (complete && next && !next(nextContext)) {
    EndComparingSave(&save, 0);
    return Fail(reason, 0);
  }
  if (complete && PutInPlace(save.TempPath, full, 1, &code)) {
    ReleaseSaveTempFile(save.Slot);
    save.Made = 0;
    return 1;
  }
  // Only when the old file is gone and the complete new one could not take
  // its place is the temporary file the one copy left: then it stays.
  EndComparingSave(&save, complete && GetFileAttributesUtf8(full) == INVALID_FILE_ATTRIBUTES);
  return Fail(reason, code);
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
  if (unchanged && exists) {
    const int compared = SaveFileComparing(path, full, writer, context, reason, unchanged, next, nextContext);
    if (compared >= 0) return compared;
  }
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
