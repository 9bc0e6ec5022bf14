// SaveFileSafely and IsSameFile on Linux: a temporary file beside the
// target, fsync, rename.
#include "safe_save.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "save_temp_files.h"

namespace {

// Links followed before giving up, as the kernel does (ELOOP).
constexpr int kMostLinks = 40;
// The target's name is cut to this many bytes in the temporary name, which
// must stay within the file system's 255.
constexpr size_t kTempNameStem = 200;
constexpr int kTempNameAttempts = 100;

void SetReason(char *reason, int error) {
  if (reason) snprintf(reason, ERROR_TEXT_CAPACITY, "%s", error ? strerror(error) : "");
}

std::string FolderOf(const std::string &path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string &path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path of the file a chain of symbolic links ends at (which need not
// exist yet: a link may point to a file still to be made). 0 with errno set
// when the chain is too long or a link cannot be read.
int FollowLinks(const char *path, std::string *resolved) {
  std::string current = path;
  for (int hops = 0; hops <= kMostLinks; ++hops) {
    struct stat info;
    if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      *resolved = current;
      return 1;
    }
    char target[PATH_MAX];
    ssize_t length = readlink(current.c_str(), target, sizeof target - 1);
    if (length < 0) return 0;
    target[length] = '\0';
    if (target[0] == '/') current = target;
    else current = FolderOf(current) + "/" + target;
  }
  errno = ELOOP;
  return 0;
}

// Creates a new, empty file beside the target, named after it, and puts it
// on the list of pending files. The mode 0666 lets the umask and the
// folder's default permissions decide, as for any new file. Its descriptor,
// or -1 with errno set; *slot is its place on the list.
int CreateTempFile(const std::string &target, std::string *tempPath, int *slot) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  const unsigned long long seed = ((unsigned long long)getpid() << 40) ^ (unsigned long long)now.tv_nsec ^
                                  ((unsigned long long)now.tv_sec << 20);
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    char path[SAVE_TEMP_PATH_CAPACITY];
    if (!MakeSaveTempName(path, sizeof path, target.c_str(), kTempNameStem, seed)) {
      errno = ENAMETOOLONG;
      return -1;
    }
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      // Held only once it is ours: an interruption must never remove
      // another's file.
      *tempPath = path;
      *slot = HoldSaveTempFile(path);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// Makes the rename itself lasting: the folder's entry is flushed too. A
// folder that cannot be flushed does not undo a save that took place.
void FlushFolder(const std::string &folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Writes straight into what is already there (a device, a FIFO): opening it
// for writing neither creates nor truncates. 1 when written, -1 when the path
// turned out to hold a regular file after all (replaced meanwhile), 0 when
// the write failed.
int WriteThrough(LPCSTR path, SaveWriter writer, void *context, char *reason) {
  int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    SetReason(reason, errno);
    return 0;
  }
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    close(fd);
    return -1;
  }
  HANDLE file = PosixAdoptDescriptor(fd);
  if (file == INVALID_HANDLE_VALUE) {
    close(fd);
    SetReason(reason, ENOMEM);
    return 0;
  }
  SetLastError(0);
  int written = writer(file, path, context);
  if (!written) SetReason(reason, PosixLastErrno());
  if (!CloseHandle(file) && written) {
    SetReason(reason, PosixLastErrno());
    written = 0;
  }
  return written;
}

// Gives the new file the old one's owner and permission bits. The owner
// goes first, as changing it may clear the set-id bits the mode then
// restores. Either may be refused (only root gives a file away, a member of
// a group may give it that group; some file systems hold no modes): the new
// file then keeps what it was created with, and the save goes on.
void KeepOwnerAndMode(int fd, const struct stat &old) {
  if (fchown(fd, old.st_uid, old.st_gid) != 0 && fchown(fd, (uid_t)-1, old.st_gid) != 0) {
    // Neither: the file stays the saving user's.
  }
  if (fchmod(fd, old.st_mode & 07777) != 0) {
    // A file system without modes.
  }
}

int Fail(char *reason, int error) {
  SetReason(reason, error);
  return 0;
}

// The saves of a chain under way on this thread (each inside the next of
// the one before), and the folders whose renames are still to be flushed:
// they are flushed once the chain's last rename is done, so that no flush
// comes between two renames.
thread_local int tChainDepth = 0;
thread_local std::vector<std::string> tFoldersToFlush;

int CallNext(SaveNext next, void *context) {
  ++tChainDepth;
  const int going = next(context);
  --tChainDepth;
  return going;
}

void FlushFolderOfRename(const std::string &folder) {
  if (tChainDepth > 0) tFoldersToFlush.push_back(folder);
  else FlushFolder(folder);
}

// Once a save returns outside any chain: the folders its chain left.
void FlushWaitingFolders() {
  if (tChainDepth > 0) return;
  for (size_t i = 0; i < tFoldersToFlush.size(); ++i) {
    bool flushed = false;
    for (size_t j = 0; j < i; ++j) flushed = flushed || tFoldersToFlush[j] == tFoldersToFlush[i];
    if (!flushed) FlushFolder(tFoldersToFlush[i]);
  }
  tFoldersToFlush.clear();
}

}  // namespace

namespace {

// The temporary file of a save that compares first, made at the first byte
// that differs from the file it would replace.
struct LateTempFile {
  const std::string *Target;  // the file the save replaces
  const struct stat *Old;     // its owner and mode
  std::string Path;           // the temporary file, once made
  int Slot;                   // its place on the list of pending files, once made
  int Made;                   // 1 once it is made
};

int MakeLateTempFile(void *context) {
  LateTempFile *temp = (LateTempFile *)context;
  const int fd = CreateTempFile(*temp->Target, &temp->Path, &temp->Slot);
  if (fd < 0) return -1;
  temp->Made = 1;
  KeepOwnerAndMode(fd, *temp->Old);
  return fd;
}

// The save of a file that may be unchanged, for a regular file that exists:
// the writer's bytes are held against the file there as they come, and a
// temporary file is started only at the first that differs (holding the
// bytes before it, copied from the file there), so that a save that would
// write the same bytes writes nothing and flushes nothing, and the file
// keeps its inode and time stamp. -1 when the file there cannot be read
// (the save then goes the usual way); else as SaveFile.
int SaveFileComparing(LPCSTR path, const std::string &target, const struct stat &old, SaveWriter writer,
                      void *context, char *reason, int *unchanged, SaveNext next, void *nextContext) {
  const int existing = open(target.c_str(), O_RDONLY | O_CLOEXEC);
  if (existing < 0) return -1;
  LateTempFile temp = {&target, &old, std::string(), -1, 0};
  HANDLE file = PosixComparingHandle(existing, (unsigned long long)old.st_size, MakeLateTempFile, &temp);
  if (file == INVALID_HANDLE_VALUE) {
    close(existing);
    return Fail(reason, ENOMEM);
  }
  PosixWriteBehind(file);
  SetLastError(0);
  int written = writer(file, path, context);
  const int same = written && PosixHandleHoldsExisting(file);
  // Shorter than the file there: the new file is what was written.
  if (written && !same) written = PosixDivergeHandle(file) && FlushFileBuffers(file);
  int error = written ? 0 : PosixLastErrno();
  if (!CloseHandle(file) && written) {
    error = PosixLastErrno();
    written = 0;
  }
  if (same) {
    if (next && !CallNext(next, nextContext)) return Fail(reason, 0);
    *unchanged = 1;
    return 1;
  }
  if (written && next && !CallNext(next, nextContext)) {
    written = 0;
    error = 0;
  }
  if (written && rename(temp.Path.c_str(), target.c_str()) != 0) {
    error = errno;
    written = 0;
  }
  if (temp.Made) {
    if (!written) unlink(temp.Path.c_str());
    ReleaseSaveTempFile(temp.Slot);
  }
  if (!written) return Fail(reason, error);
  FlushFolderOfRename(FolderOf(target));
  return 1;
}

// The save; unchanged is null for SaveFileSafely, next null but for
// SaveFileBeforeNext.
int SaveFile(LPCSTR path, SaveWriter writer, void *context, char *reason, int *unchanged, SaveNext next,
             void *nextContext) {
  SetReason(reason, 0);
  if (!path || !*path) return Fail(reason, ENOENT);
  struct stat old;
  int exists = stat(path, &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) return Fail(reason, EISDIR);
  if (exists && !S_ISREG(old.st_mode)) {
    int through = WriteThrough(path, writer, context, reason);
    // A device or FIFO is written as it goes: the next save follows it.
    if (through > 0 && next && !CallNext(next, nextContext)) return Fail(reason, 0);
    if (through >= 0) return through;
    if (stat(path, &old) != 0) return Fail(reason, errno);
  }

  std::string target;
  if (!FollowLinks(path, &target)) return Fail(reason, errno);
  const std::string name = NameOf(target);
  if (name.empty() || name == "." || name == "..") return Fail(reason, EISDIR);
  const std::string folder = FolderOf(target);
  if (unchanged && exists) {
    const int compared = SaveFileComparing(path, target, old, writer, context, reason, unchanged, next, nextContext);
    if (compared >= 0) return compared;
  }
  std::string tempPath;
  int slot = -1;
  int fd = CreateTempFile(target, &tempPath, &slot);
  if (fd < 0) return Fail(reason, errno);
  if (exists) KeepOwnerAndMode(fd, old);
  HANDLE file = PosixAdoptDescriptor(fd);
  if (file == INVALID_HANDLE_VALUE) {
    close(fd);
    unlink(tempPath.c_str());
    ReleaseSaveTempFile(slot);
    return Fail(reason, ENOMEM);
  }
  PosixWriteBehind(file);
  SetLastError(0);
  int written = writer(file, path, context) && FlushFileBuffers(file);
  int error = written ? 0 : PosixLastErrno();
  if (!CloseHandle(file) && written) {
    error = PosixLastErrno();
    written = 0;
  }
  if (written && unchanged && exists && SaveFilesHoldSameBytes(tempPath.c_str(), target.c_str())) {
    unlink(tempPath.c_str());
    ReleaseSaveTempFile(slot);
    if (next && !CallNext(next, nextContext)) return Fail(reason, 0);
    *unchanged = 1;
    return 1;
  }
  if (written && next && !CallNext(next, nextContext)) {
    written = 0;
    error = 0;
  }
  if (written && rename(tempPath.c_str(), target.c_str()) != 0) {
    error = errno;
    written = 0;
  }
  if (!written) unlink(tempPath.c_str());
  ReleaseSaveTempFile(slot);
  if (!written) return Fail(reason, error);
  FlushFolderOfRename(folder);
  return 1;
}

}  // namespace

int SaveFileSafely(LPCSTR path, SaveWriter writer, void *context, char *reason) {
  const int saved = SaveFile(path, writer, context, reason, nullptr, nullptr, nullptr);
  FlushWaitingFolders();
  return saved;
}

int SaveFileSafelyBeforeNext(LPCSTR path, SaveWriter writer, void *context, SaveNext next, void *nextContext,
                             char *reason) {
  const int saved = SaveFile(path, writer, context, reason, nullptr, next, nextContext);
  FlushWaitingFolders();
  return saved;
}

int SaveFileIfChanged(LPCSTR path, SaveWriter writer, void *context, char *reason, int *unchanged) {
  return SaveFileBeforeNext(path, writer, context, nullptr, nullptr, reason, unchanged);
}

int SaveFileBeforeNext(LPCSTR path, SaveWriter writer, void *context, SaveNext next, void *nextContext,
                       char *reason, int *unchanged) {
  int kept = 0;
  int saved = SaveFile(path, writer, context, reason, &kept, next, nextContext);
  FlushWaitingFolders();
  if (unchanged) *unchanged = kept;
  return saved;
}

void LastErrorReason(char *reason) { SetReason(reason, PosixLastErrno()); }

int IsSameFile(LPCSTR first, LPCSTR second) {
  struct stat a, b;
  if (!first || !second || stat(first, &a) != 0 || stat(second, &b) != 0) return 0;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

namespace {

// Where a save of path puts its file: the links followed and the folder
// made absolute. 0 when the folder cannot be found.
int SaveTargetOf(LPCSTR path, std::string *where) {
  std::string target;
  if (!FollowLinks(path, &target)) return 0;
  char folder[PATH_MAX];
  if (!realpath(FolderOf(target).c_str(), folder)) return 0;
  *where = std::string(folder) + "/" + NameOf(target);
  return 1;
}

}  // namespace

int IsSameSaveTarget(LPCSTR first, LPCSTR second) {
  if (!first || !second) return 0;
  if (IsSameFile(first, second)) return 1;
  std::string a, b;
  return SaveTargetOf(first, &a) && SaveTargetOf(second, &b) && a == b;
}

int IsStandardInputFile(LPCSTR path) {
  struct stat input, file;
  if (!path || fstat(STDIN_FILENO, &input) != 0 || !S_ISREG(input.st_mode) || stat(path, &file) != 0) return 0;
  return input.st_dev == file.st_dev && input.st_ino == file.st_ino;
}
