// The temporary files' names and the list of those being written.
#include "save_temp_files.h"

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>

#include "file_names.h"
#include "kernel.h"
#include "safe_save.h"

namespace {

// A C file and its header are written at the same time: two slots would do.
constexpr int kPendingSlots = 4;

// A slot's path is complete before its flag is set, and the flag is cleared
// before the path changes, so that a signal handler or a console handler's
// thread only ever sees whole paths.
struct PendingFile {
  char Path[SAVE_TEMP_PATH_CAPACITY];  // the temporary file
  volatile sig_atomic_t Set;           // 1 while Path is being written
};
PendingFile PendingFiles[kPendingSlots];

// Calls in this process so far, so that two names of one run never repeat.
unsigned long long NameCount = 0;

const char kNameAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

}  // namespace

int MakeSaveTempName(char *path, size_t capacity, const char *target, size_t nameLimit,
                     unsigned long long seed) {
  // splitmix64's finaliser, so that neighbouring seeds and counts give
  // unrelated names.
  unsigned long long x = seed ^ (++NameCount * 0x9E3779B97F4A7C15ull);
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 31;
  char unique[7];
  for (int i = 0; i < 6; ++i, x /= 62) unique[i] = kNameAlphabet[x % 62];
  unique[6] = '\0';

  const char *name = target;
  for (const char *p = target; *p; ++p)
#ifdef _WIN32
    if (*p == '/' || *p == '\\' || *p == ':') name = p + 1;
#else
    if (*p == '/') name = p + 1;
#endif
  const int folderLength = (int)(name - target);
  int nameLength = (int)strlen(name);
  if ((size_t)nameLength > nameLimit) nameLength = (int)nameLimit;
  int length = snprintf(path, capacity, "%.*s%.*s.quendrel-%s.tmp", folderLength, target, nameLength, name, unique);
  return length > 0 && (size_t)length < capacity;
}

int HoldSaveTempFile(const char *path) {
  size_t length = strlen(path);
  if (length >= SAVE_TEMP_PATH_CAPACITY) return -1;
  for (int i = 0; i < kPendingSlots; ++i) {
    if (PendingFiles[i].Set) continue;
    memcpy(PendingFiles[i].Path, path, length + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    PendingFiles[i].Set = 1;
    return i;
  }
  return -1;
}

void ReleaseSaveTempFile(int slot) {
  if (slot >= 0 && slot < kPendingSlots) PendingFiles[slot].Set = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void RemovePendingSaveFiles(void) {
  for (PendingFile &pending : PendingFiles)
    if (pending.Set) DeleteFileUtf8(pending.Path);
}

int SaveFilesHoldSameBytes(const char *first, const char *second) {
  FILE *a = OpenFileUtf8(first, "rb");
  if (!a) return 0;
  FILE *b = OpenFileUtf8(second, "rb");
  if (!b) {
    fclose(a);
    return 0;
  }
  static const size_t kBlock = 65536;
  char *blocks = (char *)malloc(2 * kBlock);
  int same = blocks != nullptr;
  while (same) {
    const size_t gotA = fread(blocks, 1, kBlock, a);
    const size_t gotB = fread(blocks + kBlock, 1, kBlock, b);
    if (gotA != gotB || memcmp(blocks, blocks + kBlock, gotA) != 0) same = 0;
    else if (gotA < kBlock) break;  // both at their end, or one failed
  }
  if (ferror(a) || ferror(b)) same = 0;
  free(blocks);
  fclose(a);
  fclose(b);
  return same;
}
