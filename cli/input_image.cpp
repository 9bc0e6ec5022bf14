#include "input_image.h"

#include <string.h>

#include "file_names.h"
#include "process_guards.h"
#include "riff_id.h"
#include "safe_save.h"

namespace {

// A file is mapped up to RIFF's own limit (its size, + 1, still fits a
// DWORD): a 64-bit process has room for any of them, a 32-bit one for what
// its address space leaves.
constexpr DWORD kLargestInput = 0xFFFFFFFEu;
// A stream is read into a global block, which LoadFileImage's limit bounds:
// every offset into it fits the reader's signed cursor.
constexpr DWORD kLargestStream = 0x7FFFFFFEu;
// The reasons of the files that cannot be had whole.
const char kLargerThanRiff[] = "the file is larger than a WAV file can be (4 GiB)";
const char kTooLargeFor32Bits[] = "the file is too large for a 32-bit program";
// A stream is read in steps of this many bytes at first; the block doubles.
constexpr DWORD kFirstStreamBlock = 1u << 20;
// The head of a RIFF/WAVE file: "RIFF", its size, "WAVE".
constexpr DWORD kStreamHead = 12;

// The stream's reason when it is larger than an image can be.
const char kStreamTooLarge[] = "the stream is larger than 2 GiB (name the file itself: up to 4 GiB)";

// 1 when the first bytes of a stream (all of them when fewer than the head)
// may still be a RIFF/WAVE file.
int MayBeWave(const BYTE *bytes, DWORD count) {
  if (count >= 4 && !SameRiffId((const char *)bytes, "RIFF")) return 0;
  if (count >= kStreamHead && !SameRiffId((const char *)bytes + 8, "WAVE")) return 0;
  return 1;
}

// A pipe whose writer has gone reports its end as a failed read
// (ERROR_BROKEN_PIPE, or ERROR_HANDLE_EOF); any other failure is one.
int IsStreamEnd(DWORD code) { return code == 109 || code == 38; }

void SetText(char *reason, const char *text) {
  strncpy(reason, text, ERROR_TEXT_CAPACITY - 1);
  reason[ERROR_TEXT_CAPACITY - 1] = '\0';
}

// Reads the stream to its end into one global block; the head first, so that
// a stream of something else is refused without waiting for its end.
int ReadStream(HANDLE stream, InputImage *image, char *reason) {
  DWORD capacity = kFirstStreamBlock, used = 0;
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, capacity);
  if (!block) {
    LastErrorReason(reason);
    return 0;
  }
  for (;;) {
    if (used == capacity) {
      if (capacity > kLargestStream) {
        GlobalFree(block);
        SetText(reason, kStreamTooLarge);
        return 0;
      }
      DWORD larger = capacity > kLargestStream / 2 ? kLargestStream + 1 : capacity * 2;
      HGLOBAL grown = GlobalReAlloc(block, larger, GMEM_MOVEABLE);
      if (!grown) {
        LastErrorReason(reason);
        GlobalFree(block);
        return 0;
      }
      block = grown;
      capacity = larger;
    }
    DWORD read = 0;
    DWORD wanted = used < kStreamHead ? kStreamHead - used : capacity - used;
    BOOL ok = ReadFile(stream, (BYTE *)block + used, wanted, &read, nullptr);
    if (!ok && !IsStreamEnd(GetLastError())) {
      LastErrorReason(reason);
      GlobalFree(block);
      return 0;
    }
    if (!ok || read == 0) break;
    used += read;
    if (used <= kStreamHead && !MayBeWave((const BYTE *)block, used)) break;
  }
  if (used > kLargestStream) {
    GlobalFree(block);
    SetText(reason, kStreamTooLarge);
    return 0;
  }
  image->Block = block;
  image->Bytes = (BYTE *)block;
  image->Length = used;
  return 1;
}

// Maps the regular file whole; 0 when it cannot be mapped. Another program
// may still cut the file short while it is read: the guard turns the fault
// of a vanished page into a message.
int MapFile(HANDLE file, DWORD size, const char *path, InputImage *image) {
#ifdef _WIN32
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
#else
  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
#endif
  if (!mapping) return 0;
  LPVOID view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  CloseHandle(mapping);  // the view keeps the mapping alive
  if (!view) return 0;
  image->View = view;
  image->Bytes = (BYTE *)view;
  image->Length = size;
  GuardMappedInput(view, size, path);
  return 1;
}

// Reads the regular file whole, for when it cannot be mapped (an empty file,
// or no room in the address space for the view).
int ReadFileWhole(HANDLE file, DWORD size, InputImage *image, char *reason) {
  // A 32-bit process that could map no view of the file has no room for a
  // copy of it either: say so, rather than that memory ran out.
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, (SIZE_T)size + 1);
  if (!block) {
    if (sizeof(void *) < 8 && size > kLargestStream / 4) SetText(reason, kTooLargeFor32Bits);
    else LastErrorReason(reason);
    return 0;
  }
  DWORD read = 0;
  if (!ReadFile(file, block, size, &read, nullptr)) {
    LastErrorReason(reason);
    GlobalFree(block);
    return 0;
  }
  image->Block = block;
  image->Bytes = (BYTE *)block;
  image->Length = read;
  return 1;
}

}  // namespace

int OpenInputImage(const char *path, InputImage *image, char *reason) {
  memset(image, 0, sizeof *image);
  reason[0] = '\0';
  if (strcmp(path, "-") == 0) return ReadStream(GetStdHandle(STD_INPUT_HANDLE), image, reason);
  HANDLE file = CreateFileUtf8(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (file == INVALID_HANDLE_VALUE) {
    LastErrorReason(reason);
    return 0;
  }
  int ok = 0;
  if (GetFileType(file) != FILE_TYPE_DISK) {
    ok = ReadStream(file, image, reason);
  } else {
    DWORD sizeHigh = 0;
    DWORD size = GetFileSize(file, &sizeHigh);
    if (size == INVALID_FILE_SIZE && sizeHigh == 0) LastErrorReason(reason);
    else if (sizeHigh != 0 || size > kLargestInput) SetText(reason, kLargerThanRiff);
    else ok = (size > 0 && MapFile(file, size, path, image)) || ReadFileWhole(file, size, image, reason);
  }
  CloseHandle(file);
  if (!ok) memset(image, 0, sizeof *image);
  return ok;
}

void CloseInputImage(InputImage *image) {
  if (image->View) {
    UnguardMappedInput(image->View);
    UnmapViewOfFile(image->View);
  }
  if (image->Block) GlobalFree(image->Block);
  memset(image, 0, sizeof *image);
}
