// POSIX implementation of the kernel calls declared in kernel_posix.h.
#include "kernel_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <unordered_map>

namespace {

// A file handle: the descriptor behind it. A mapping handle is the same
// record with the mapped size: the file's descriptor is duplicated.
struct PosixFile {
  int Descriptor;        // open descriptor
  int IsMapping;         // 1 for a handle of CreateFileMappingA
  unsigned long long MappingSize;  // the file's size when the mapping was made
  int WritesBehind;      // PosixWriteBehind: write-back follows the writes
  unsigned long long Written;  // bytes written through this handle
  unsigned long long Started;  // bytes whose write-back has been started
  unsigned long long Waited;   // bytes whose write-back has been waited for
  int Comparing;         // PosixComparingHandle: writes are held against Existing until one differs
  int Existing;          // the existing file's descriptor, while Comparing
  unsigned long long ExistingSize;  // its size
  unsigned long long Matched;       // bytes written that it holds alike, from its start
  int (*Diverge)(void *context);    // opens the new file: its descriptor, or -1 with errno set
  void *DivergeContext;
};

// A file that writes behind starts the write-back of each block of this
// many bytes once it is written, and waits for the blocks before those under
// way, so that the disk works while the next block is made and the last
// flush finds little left to do.
constexpr unsigned long long kWriteBehindBlock = 8ull << 20;
// The blocks the disk may have under way beside the newest: a deeper queue
// than one block keeps a virtual disk busy, and the dirty pages stay few.
constexpr unsigned long long kWriteBehindLag = 2 * kWriteBehindBlock;

// The handles of standard input and output.
PosixFile StandardInput = {0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, nullptr, nullptr};
PosixFile StandardOutput = {1, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, nullptr, nullptr};

// The size of every live view, for UnmapViewOfFile.
std::mutex ViewSizesLock;
std::unordered_map<const void *, size_t> ViewSizes;

// Per thread, as Windows keeps it.
thread_local DWORD LastError = 0;
// The errno behind LastError, for the system's text of a failure.
thread_local int LastErrno = 0;
// A 32-bit Windows process cannot map a block of 2 GiB or more.
SIZE_T GlobalAllocLimit = (SIZE_T)0x7FFFFFFF;

// The size of every live global block, so that GlobalSize answers exactly
// while the blocks themselves stay plain allocations the sanitizers watch.
std::mutex GlobalSizesLock;
std::unordered_map<const void *, SIZE_T> GlobalSizes;

DWORD ErrorFromErrno(int error) {
  LastErrno = error;
  switch (error) {
    case ENOENT: return 2;     // ERROR_FILE_NOT_FOUND
    case EACCES: return 5;     // ERROR_ACCESS_DENIED
    case ENOSPC: return 112;   // ERROR_DISK_FULL
    default: return 31;        // ERROR_GEN_FAILURE
  }
}

// A code the layer chooses itself, with the errno that says the same.
void SetLayerError(DWORD code, int error) {
  LastError = code;
  LastErrno = error;
}

}  // namespace

struct PosixWindow {
  char Title[1024];  // what SetWindowTextA last set
};

HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD, void *, DWORD disposition, DWORD, HANDLE) {
  int flags = 0;
  if ((access & GENERIC_READ) && (access & GENERIC_WRITE)) flags = O_RDWR;
  else if (access & GENERIC_WRITE) flags = O_WRONLY;
  else flags = O_RDONLY;
  if (disposition == CREATE_ALWAYS) flags |= O_CREAT | O_TRUNC;
  int fd = open(path ? path : "", flags | O_CLOEXEC, 0644);
  if (fd < 0) {
    LastError = ErrorFromErrno(errno);
    return INVALID_HANDLE_VALUE;
  }
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    close(fd);
    SetLayerError(5, EISDIR);
    return INVALID_HANDLE_VALUE;
  }
  PosixFile *file = (PosixFile *)malloc(sizeof(PosixFile));
  if (!file) {
    close(fd);
    SetLayerError(8, ENOMEM);  // ERROR_NOT_ENOUGH_MEMORY
    return INVALID_HANDLE_VALUE;
  }
  *file = PosixFile{fd, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, nullptr, nullptr};
  return file;
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD toRead, LPDWORD read, void *) {
  PosixFile *file = (PosixFile *)handle;
  DWORD total = 0;
  while (total < toRead) {
    ssize_t n = ::read(file->Descriptor, (char *)buffer + total, toRead - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      LastError = ErrorFromErrno(errno);
      if (read) *read = total;
      return FALSE;
    }
    if (n == 0) break;
    total += (DWORD)n;
  }
  if (read) *read = total;
  return TRUE;
}

namespace {

// The write-back of what was written since the last block is started, then
// the blocks more than kWriteBehindLag bytes before it waited for. Errors are not reported here: the flush
// that ends a save reports them.
void WriteBehind(PosixFile *file) {
#ifdef SYNC_FILE_RANGE_WRITE
  if (file->Written - file->Started < kWriteBehindBlock) return;
  sync_file_range(file->Descriptor, (off_t)file->Started, (off_t)(file->Written - file->Started),
                  SYNC_FILE_RANGE_WRITE);
  if (file->Started > file->Waited + kWriteBehindLag) {
    const unsigned long long upTo = file->Started - kWriteBehindLag;
    sync_file_range(file->Descriptor, (off_t)file->Waited, (off_t)(upTo - file->Waited),
                    SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
    file->Waited = upTo;
  }
  file->Started = file->Written;
#else
  (void)file;
#endif
}

// Maps in the pages of what is about to be written in one call: samples
// written from where they lie in a mapped input would otherwise be faulted in
// a few pages at a time inside write(). A hint only (Linux 5.14 on); memory
// already in place costs nothing.
void Prefault(const char *bytes, size_t length) {
#ifdef MADV_POPULATE_READ
  static const uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
  const uintptr_t start = (uintptr_t)bytes & ~(page - 1);
  madvise((void *)start, (uintptr_t)bytes + length - start, MADV_POPULATE_READ);
#else
  (void)bytes;
  (void)length;
#endif
}

// Reads a byte of every page of bytes. write() gives EFAULT, where a read
// would fault, for a buffer in a mapped file that another program cut short:
// the read raises that fault here, for the process's guard of its input to
// answer as it answers any other read of the view.
void TouchPages(const char *bytes, size_t length) {
  static const size_t page = (size_t)sysconf(_SC_PAGESIZE);
  volatile char sink = 0;
  for (size_t i = 0; i < length; i += page) sink = sink + bytes[i];
  if (length) sink = sink + bytes[length - 1];
}

// Copies the first bytes bytes of the file at from into the file at to,
// from their starts. 0 with errno set when a read or a write fails.
int CopyStart(int from, int to, unsigned long long bytes) {
  off_t in = 0, out = 0;
  while ((unsigned long long)in < bytes) {
    const size_t piece = bytes - (unsigned long long)in < (1u << 30) ? (size_t)(bytes - (unsigned long long)in) : (1u << 30);
    ssize_t n = copy_file_range(from, &in, to, &out, piece, 0);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno == ENOSYS || errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP) break;
    return 0;
  }
  // Where the system cannot copy within the kernel: read and write.
  char block[65536];
  while ((unsigned long long)in < bytes) {
    const size_t want = bytes - (unsigned long long)in < sizeof block ? (size_t)(bytes - (unsigned long long)in)
                                                                      : sizeof block;
    ssize_t got = pread(from, block, want, in);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got == 0) errno = EIO;
      return 0;
    }
    for (ssize_t done = 0; done < got;) {
      ssize_t n = pwrite(to, block + done, (size_t)(got - done), out);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return 0;
      done += n;
      out += n;
    }
    in += got;
  }
  return 1;
}

// The writes held against the existing file have met a byte it does not
// hold (or its end): the new file is opened, the bytes that matched are
// copied into it from the existing one, and the writes go on into it.
BOOL DivergeFile(PosixFile *file) {
  const int fd = file->Diverge(file->DivergeContext);
  if (fd < 0) {
    LastError = ErrorFromErrno(errno);
    return FALSE;
  }
  file->Descriptor = fd;
  file->Comparing = 0;
  if (!CopyStart(file->Existing, fd, file->Matched)) {
    LastError = ErrorFromErrno(errno);
    return FALSE;
  }
  if (lseek(fd, (off_t)file->Matched, SEEK_SET) < 0) {
    LastError = ErrorFromErrno(errno);
    return FALSE;
  }
  file->Written = file->Matched;
  return TRUE;
}

// The bytes at buffer held against the existing file from file->Matched on:
// how many of them it holds alike (all of them when it holds them all).
size_t MatchExisting(PosixFile *file, const char *buffer, size_t length) {
  char block[65536];
  size_t done = 0;
  while (done < length && file->Matched < file->ExistingSize) {
    size_t want = length - done < sizeof block ? length - done : sizeof block;
    if (want > file->ExistingSize - file->Matched) want = (size_t)(file->ExistingSize - file->Matched);
    ssize_t got = pread(file->Existing, block, want, (off_t)file->Matched);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // unreadable or shorter than it was: a difference
    size_t same = 0;
    if (memcmp(block, buffer + done, (size_t)got) == 0) {
      same = (size_t)got;
    } else {
      while (block[same] == buffer[done + same]) ++same;
    }
    done += same;
    file->Matched += same;
    if (same < (size_t)got) break;
  }
  return done;
}

}  // namespace

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD toWrite, LPDWORD written, void *) {
  PosixFile *file = (PosixFile *)handle;
  DWORD total = 0;
  if (file->Comparing) {
    total = (DWORD)MatchExisting(file, (const char *)buffer, toWrite);
    if (total < toWrite && !DivergeFile(file)) {
      if (written) *written = 0;
      return FALSE;
    }
  }
  while (total < toWrite) {
    size_t piece = toWrite - total;
    if (file->WritesBehind && piece > kWriteBehindBlock) piece = (size_t)kWriteBehindBlock;
    if (file->WritesBehind) Prefault((const char *)buffer + total, piece);
    ssize_t n = ::write(file->Descriptor, (const char *)buffer + total, piece);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EFAULT) TouchPages((const char *)buffer + total, piece);
      LastError = ErrorFromErrno(errno);
      if (written) *written = total;
      return FALSE;
    }
    total += (DWORD)n;
    if (file->WritesBehind) {
      file->Written += (unsigned long long)n;
      WriteBehind(file);
    }
  }
  if (written) *written = total;
  return TRUE;
}

DWORD GetFileSize(HANDLE handle, LPDWORD sizeHigh) {
  PosixFile *file = (PosixFile *)handle;
  struct stat info;
  if (fstat(file->Descriptor, &info) != 0) {
    LastError = ErrorFromErrno(errno);
    return INVALID_FILE_SIZE;
  }
  unsigned long long size = (unsigned long long)info.st_size;
  if (sizeHigh) *sizeHigh = (DWORD)(size >> 32);
  return (DWORD)size;
}

BOOL CloseHandle(HANDLE handle) {
  if (!handle || handle == INVALID_HANDLE_VALUE) return FALSE;
  if (handle == &StandardInput || handle == &StandardOutput) return TRUE;
  PosixFile *file = (PosixFile *)handle;
  if (file->Existing >= 0) close(file->Existing);
  int result = file->Descriptor >= 0 ? close(file->Descriptor) : 0;
  // A write that only fails at the close (a full disk on a network file
  // system) is a failed write.
  if (result != 0) LastError = ErrorFromErrno(errno);
  free(file);
  return result == 0;
}

BOOL DeleteFileA(LPCSTR path) {
  if (unlink(path ? path : "") == 0) return TRUE;
  LastError = ErrorFromErrno(errno);
  return FALSE;
}

BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD) {
  if (rename(from ? from : "", to ? to : "") == 0) return TRUE;
  LastError = ErrorFromErrno(errno);
  return FALSE;
}

DWORD GetLastError(void) { return LastError; }

void SetLastError(DWORD code) { SetLayerError(code, 0); }

int PosixLastErrno(void) { return LastErrno; }

BOOL FlushFileBuffers(HANDLE handle) {
  PosixFile *file = (PosixFile *)handle;
  if (!file || handle == INVALID_HANDLE_VALUE) {
    SetLayerError(6, EBADF);
    return FALSE;
  }
  // Nothing written yet but what the existing file holds: nothing to flush.
  if (file->Comparing) return TRUE;
  while (fsync(file->Descriptor) != 0) {
    if (errno == EINTR) continue;
    LastError = ErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

HANDLE PosixAdoptDescriptor(int descriptor) {
  PosixFile *file = (PosixFile *)malloc(sizeof(PosixFile));
  if (!file) {
    SetLayerError(8, ENOMEM);
    return INVALID_HANDLE_VALUE;
  }
  *file = PosixFile{descriptor, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, nullptr, nullptr};
  return file;
}

HANDLE PosixComparingHandle(int existing, unsigned long long size, int (*diverge)(void *context), void *context) {
  PosixFile *file = (PosixFile *)malloc(sizeof(PosixFile));
  if (!file) {
    SetLayerError(8, ENOMEM);
    return INVALID_HANDLE_VALUE;
  }
  *file = PosixFile{-1, 0, 0, 0, 0, 0, 0, 1, existing, size, 0, diverge, context};
  return file;
}

int PosixHandleHoldsExisting(HANDLE handle) {
  const PosixFile *file = (const PosixFile *)handle;
  return file->Comparing && file->Matched == file->ExistingSize;
}

namespace {

PosixFile *ComparingFile(HANDLE handle) {
  if (!handle || handle == INVALID_HANDLE_VALUE || handle == &StandardInput || handle == &StandardOutput) return nullptr;
  PosixFile *file = (PosixFile *)handle;
  return file->Comparing ? file : nullptr;
}

}  // namespace

int PosixComparingPlace(HANDLE handle, unsigned long long *place) {
  const PosixFile *file = ComparingFile(handle);
  if (!file) return 0;
  *place = file->Matched;
  return 1;
}

int PosixExistingHolds(HANDLE handle, unsigned long long offset, const void *bytes, size_t length) {
  // The existing file's descriptor and size stay as they are until the
  // handle closes, whatever the writes do meanwhile.
  const PosixFile *file = (const PosixFile *)handle;
  if (!file || handle == INVALID_HANDLE_VALUE || file->Existing < 0) return 0;
  if (offset > file->ExistingSize || length > file->ExistingSize - offset) return 0;
  char block[65536];
  const char *text = (const char *)bytes;
  size_t done = 0;
  while (done < length) {
    const size_t want = length - done < sizeof block ? length - done : sizeof block;
    const ssize_t got = pread(file->Existing, block, want, (off_t)(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || memcmp(block, text + done, (size_t)got) != 0) return 0;
    done += (size_t)got;
  }
  return 1;
}

int PosixTakeHeldBytes(HANDLE handle, unsigned long long offset, size_t length) {
  PosixFile *file = ComparingFile(handle);
  if (!file || file->Matched != offset || length > file->ExistingSize - file->Matched) return 0;
  file->Matched += length;
  return 1;
}

BOOL PosixDivergeHandle(HANDLE handle) {
  PosixFile *file = (PosixFile *)handle;
  return file->Comparing ? DivergeFile(file) : TRUE;
}

void PosixWriteBehind(HANDLE handle) {
  PosixFile *file = (PosixFile *)handle;
  if (!file || handle == INVALID_HANDLE_VALUE || handle == &StandardInput || handle == &StandardOutput) return;
  file->WritesBehind = 1;
}

DWORD GetFileType(HANDLE handle) {
  PosixFile *file = (PosixFile *)handle;
  struct stat info;
  if (!file || handle == INVALID_HANDLE_VALUE || fstat(file->Descriptor, &info) != 0) return FILE_TYPE_UNKNOWN;
  if (S_ISREG(info.st_mode)) return FILE_TYPE_DISK;
  if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) return FILE_TYPE_PIPE;
  if (S_ISCHR(info.st_mode)) return FILE_TYPE_CHAR;
  return FILE_TYPE_UNKNOWN;
}

HANDLE GetStdHandle(DWORD which) {
  if (which == STD_INPUT_HANDLE) return &StandardInput;
  if (which == STD_OUTPUT_HANDLE) return &StandardOutput;
  return INVALID_HANDLE_VALUE;
}

HANDLE CreateFileMappingA(HANDLE handle, void *, DWORD, DWORD, DWORD, LPCSTR) {
  PosixFile *file = (PosixFile *)handle;
  struct stat info;
  if (!file || handle == INVALID_HANDLE_VALUE || fstat(file->Descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    SetLayerError(6, EBADF);  // ERROR_INVALID_HANDLE
    return nullptr;
  }
  // As on Windows, an empty file cannot be mapped.
  if (info.st_size == 0) {
    SetLayerError(1006, EINVAL);  // ERROR_FILE_INVALID
    return nullptr;
  }
  int fd = fcntl(file->Descriptor, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    LastError = ErrorFromErrno(errno);
    return nullptr;
  }
  PosixFile *mapping = (PosixFile *)malloc(sizeof(PosixFile));
  if (!mapping) {
    close(fd);
    SetLayerError(8, ENOMEM);
    return nullptr;
  }
  *mapping = PosixFile{fd, 1, (unsigned long long)info.st_size, 0, 0, 0, 0, 0, -1, 0, 0, nullptr, nullptr};
  return mapping;
}

LPVOID MapViewOfFile(HANDLE handle, DWORD, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes) {
  PosixFile *mapping = (PosixFile *)handle;
  if (!mapping || !mapping->IsMapping || offsetHigh || offsetLow || bytes > mapping->MappingSize) {
    SetLayerError(87, EINVAL);  // ERROR_INVALID_PARAMETER
    return nullptr;
  }
  size_t size = bytes ? bytes : (size_t)mapping->MappingSize;
  void *view = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, mapping->Descriptor, 0);
  if (view == MAP_FAILED) {
    SetLayerError(8, ENOMEM);
    return nullptr;
  }
  std::lock_guard<std::mutex> hold(ViewSizesLock);
  ViewSizes[view] = size;
  return view;
}

BOOL UnmapViewOfFile(LPCVOID view) {
  size_t size = 0;
  {
    std::lock_guard<std::mutex> hold(ViewSizesLock);
    auto found = ViewSizes.find(view);
    if (found == ViewSizes.end()) return FALSE;
    size = found->second;
    ViewSizes.erase(found);
  }
  return munmap(const_cast<void *>(view), size) == 0;
}

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  if (GlobalAllocLimit && bytes > GlobalAllocLimit) {
    SetLayerError(8, ENOMEM);
    return nullptr;
  }
  void *block = (flags & GMEM_ZEROINIT) ? calloc(bytes ? bytes : 1, 1) : malloc(bytes ? bytes : 1);
  if (!block) {
    SetLayerError(8, ENOMEM);
    return nullptr;
  }
  std::lock_guard<std::mutex> hold(GlobalSizesLock);
  GlobalSizes[block] = bytes;
  return block;
}

HGLOBAL GlobalFree(HGLOBAL block) {
  if (block) {
    std::lock_guard<std::mutex> hold(GlobalSizesLock);
    GlobalSizes.erase(block);
  }
  free(block);
  return nullptr;
}

HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags) {
  if (!block || !(flags & GMEM_MOVEABLE) || (GlobalAllocLimit && bytes > GlobalAllocLimit)) {
    SetLayerError(8, ENOMEM);
    return nullptr;
  }
  std::lock_guard<std::mutex> hold(GlobalSizesLock);
  auto found = GlobalSizes.find(block);
  if (found == GlobalSizes.end()) {
    SetLayerError(6, EBADF);
    return nullptr;
  }
  SIZE_T old = found->second;
  void *moved = malloc(bytes ? bytes : 1);
  if (!moved) {
    SetLayerError(8, ENOMEM);
    return nullptr;
  }
  memcpy(moved, block, old < bytes ? old : bytes);
  GlobalSizes.erase(found);
  free(block);
  GlobalSizes[moved] = bytes;
  if ((flags & GMEM_ZEROINIT) && bytes > old) memset((char *)moved + old, 0, bytes - old);
  return moved;
}

SIZE_T GlobalSize(HGLOBAL block) {
  std::lock_guard<std::mutex> hold(GlobalSizesLock);
  auto found = GlobalSizes.find(block);
  return found == GlobalSizes.end() ? 0 : found->second;
}

LPSTR PathFindFileNameA(LPCSTR path) {
  const char *name = path;
  for (const char *p = path; *p; ++p) {
    if (*p == '/' && p[1] != '\0') name = p + 1;
  }
  return (LPSTR)name;
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
  if (!window) return FALSE;
  snprintf(window->Title, sizeof window->Title, "%s", text ? text : "");
  return TRUE;
}

int GetWindowTextA(HWND window, LPSTR text, int capacity) {
  if (!window || capacity <= 0) return 0;
  snprintf(text, (size_t)capacity, "%s", window->Title);
  return (int)strlen(text);
}

HWND PosixCreateWindow(void) { return (HWND)calloc(1, sizeof(PosixWindow)); }

void PosixDestroyWindow(HWND window) { free(window); }

void PosixSetGlobalAllocLimit(SIZE_T bytes) { GlobalAllocLimit = bytes; }
