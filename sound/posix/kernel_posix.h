// Linux stand-ins for the kernel calls of the sound core, on top of POSIX.
// Only what the core uses is here, with the meaning the Windows documentation
// gives it; handles are small records of our own. Paths follow the host's
// rules: only '/' separates; ':' and the backslash are ordinary characters
// of a name.
#ifndef QUENDREL_SOUND_POSIX_KERNEL_POSIX_H
#define QUENDREL_SOUND_POSIX_KERNEL_POSIX_H

#include <stddef.h>
#include <stdint.h>

#define WINAPI

typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef int BOOL;
typedef unsigned int UINT;
typedef char CHAR;
typedef const char *LPCSTR;
typedef char *LPSTR;
typedef void *LPVOID;
typedef const void *LPCVOID;
typedef DWORD *LPDWORD;
typedef size_t SIZE_T;
typedef void *HANDLE;
typedef void *HGLOBAL;
typedef struct PosixWindow *HWND;   // a window stand-in: it only holds a title

typedef struct _GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
} GUID;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u

#define FILE_TYPE_UNKNOWN 0x0000u
#define FILE_TYPE_DISK 0x0001u
#define FILE_TYPE_CHAR 0x0002u
#define FILE_TYPE_PIPE 0x0003u

#define STD_INPUT_HANDLE ((DWORD)-10)
#define STD_OUTPUT_HANDLE ((DWORD)-11)

#define PAGE_READONLY 0x02u
#define FILE_MAP_READ 0x0004u

#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD share, void *security,
                   DWORD disposition, DWORD attributes, HANDLE templateFile);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, void *overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, void *overlapped);
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
BOOL CloseHandle(HANDLE object);
BOOL DeleteFileA(LPCSTR path);
BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags);
#define MOVEFILE_REPLACE_EXISTING 0x1u
DWORD GetLastError(void);
void SetLastError(DWORD code);
// fsync: the file's bytes are on the disk when it returns TRUE.
BOOL FlushFileBuffers(HANDLE file);
// FILE_TYPE_DISK for a regular file, FILE_TYPE_PIPE for a pipe or FIFO,
// FILE_TYPE_CHAR for a terminal or another character device.
DWORD GetFileType(HANDLE file);
// Standard input and output; these handles are not to be closed.
HANDLE GetStdHandle(DWORD which);

// Read-only mappings of a whole file (PAGE_READONLY, FILE_MAP_READ, sizes 0).
// The mapping is closed with CloseHandle, the view with UnmapViewOfFile; the
// view stays valid after both the mapping and the file are closed.
HANDLE CreateFileMappingA(HANDLE file, void *security, DWORD protect, DWORD sizeHigh, DWORD sizeLow,
                          LPCSTR name);
LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes);
BOOL UnmapViewOfFile(LPCVOID view);

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
HGLOBAL GlobalFree(HGLOBAL block);
// A fixed block grown or shrunk to bytes, moved (GMEM_MOVEABLE) if need be;
// null, with the block left as it was, when it cannot be had.
HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags);
// The size asked for when the block was allocated; 0 for a null block.
SIZE_T GlobalSize(HGLOBAL block);

// The text after the last '/' that is not the path's last character.
LPSTR PathFindFileNameA(LPCSTR path);

BOOL SetWindowTextA(HWND window, LPCSTR text);
int GetWindowTextA(HWND window, LPSTR text, int capacity);

// Test hooks of the layer (no Windows counterpart).
// A window stand-in whose title SetWindowTextA keeps.
HWND PosixCreateWindow(void);
void PosixDestroyWindow(HWND window);
// The errno behind the code GetLastError returns; 0 after SetLastError.
int PosixLastErrno(void);
// A file handle around an open descriptor, which CloseHandle then closes;
// INVALID_HANDLE_VALUE (the descriptor left open) when memory runs out.
HANDLE PosixAdoptDescriptor(int descriptor);
// A handle whose writes are held against the existing file at descriptor
// existing (size bytes), which it then closes, and written nowhere while
// they match it from its start: at the first byte that differs (or past its
// end) diverge(context) opens the new file, the bytes that matched are
// copied into it from the existing file, and the writes go on there. A
// failure of either is a failed write. INVALID_HANDLE_VALUE (existing left
// open) when memory runs out.
HANDLE PosixComparingHandle(int existing, unsigned long long size, int (*diverge)(void *context), void *context);
// 1 while nothing has differed and every byte of the existing file has been
// written alike: the file that would be written is the one there.
int PosixHandleHoldsExisting(HANDLE file);
// For a comparing handle on which nothing has differed: 1, with the bytes
// written to it so far in *place; else 0.
int PosixComparingPlace(HANDLE file, unsigned long long *place);
// 1 when the existing file of a comparing handle holds length bytes at
// offset alike. Reads only: any thread may ask while the handle is open.
int PosixExistingHolds(HANDLE file, unsigned long long offset, const void *bytes, size_t length);
// Counts length bytes at offset, found alike by PosixExistingHolds, as
// written: 1 when offset is where the next write goes and nothing has
// differed, else 0 (nothing done).
int PosixTakeHeldBytes(HANDLE file, unsigned long long offset, size_t length);
// Opens the new file now for a handle that has not (writes that stop short
// of the existing file's end): its bytes so far copied in. TRUE when it was
// open already.
BOOL PosixDivergeHandle(HANDLE file);
// Makes the writes of a file handle start the disk's write-back as they go,
// block by block, so that the FlushFileBuffers that ends a save waits for
// little more than the last block (Linux's sync_file_range). What is written
// does not change.
void PosixWriteBehind(HANDLE file);
// GlobalAlloc refuses blocks larger than this many bytes (0: no limit), as a
// 32-bit process runs out of address space long before 4 GiB.
void PosixSetGlobalAllocLimit(SIZE_T bytes);

#endif
