/*
 * Builds WAV files in memory for the tests and does their file and folder work. The Append
 * functions write little-endian fields, the body and chunk functions assemble them, and the
 * RiffFile pair adds the file header; ids and some sizes are taken as given, so malformed files
 * can be made as well. ParseBytes hands such bytes straight to the reader, while WriteFileBytes
 * stores them, for instance under a ScratchPath name. The first use of ScratchPath creates the
 * process's folder and registers its removal at exit.
 */
#include "wav_test_files.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "file_names.h"
#include "wav_reader.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

void AppendU16(Bytes *bytes, unsigned value) {
  bytes->push_back((BYTE)value);
  bytes->push_back((BYTE)(value >> 8));
}

void AppendU32(Bytes *bytes, DWORD value) {
  for (int i = 0; i < 4; ++i) bytes->push_back((BYTE)(value >> (8 * i)));
}

void AppendText(Bytes *bytes, const char *text) {
  bytes->insert(bytes->end(), text, text + strlen(text));
}

// The stated size is written as given, whatever the body's length. The pad byte follows the stated
// size too: 5 stated over 4 bytes gets one, 4 stated over 5 bytes gets none.
Bytes ChunkWithSize(const char *id, DWORD statedSize, const Bytes &body, bool pad) {
  Bytes chunk;
  AppendText(&chunk, id);
  AppendU32(&chunk, statedSize);
  chunk.insert(chunk.end(), body.begin(), body.end());
  if (pad && (statedSize & 1u)) chunk.push_back(0);
  return chunk;
}

Bytes Chunk(const char *id, const Bytes &body, bool pad) {
  return ChunkWithSize(id, (DWORD)body.size(), body, pad);
}

Bytes FormatBody(unsigned tag, unsigned channels, DWORD rate, unsigned bits, unsigned blockAlign) {
  Bytes body;
  // A blockAlign of 0 asks for the derived one: 2 channels of 16 bits give 4. Since bits / 8
  // rounds down, 12-bit samples held in 2 bytes need theirs passed in. The byte rate follows
  // whichever is used.
  const unsigned align = blockAlign ? blockAlign : channels * (bits / 8);
  AppendU16(&body, tag);
  AppendU16(&body, channels);
  AppendU32(&body, rate);
  AppendU32(&body, rate * align);
  AppendU16(&body, align);
  AppendU16(&body, bits);
  return body;
}

Bytes ExtensibleBody(unsigned channels, DWORD rate, unsigned bits, unsigned validBits,
                     DWORD subFormatData1) {
  // The last eight bytes of the sub-format GUID; subFormatData1 is its first field, the part a
  // caller can vary.
  static const BYTE tail[8] = {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  Bytes body = FormatBody(WAVE_FORMAT_EXTENSIBLE_TAG, channels, rate, bits);
  // The extension's size: 2 bytes of valid bits, 4 of channel mask and 16 of GUID.
  AppendU16(&body, 22);
  AppendU16(&body, validBits);
  // Front centre for one channel, front left and right for every other count.
  AppendU32(&body, channels == 1 ? 4u : 3u);
  AppendU32(&body, subFormatData1);
  AppendU16(&body, 0);
  AppendU16(&body, 0x0010);
  body.insert(body.end(), tail, tail + 8);
  return body;
}

Bytes ExtensibleBody(unsigned channels, unsigned bits, DWORD subFormatData1) {
  return ExtensibleBody(channels, 44100, bits, bits, subFormatData1);
}

Bytes RiffFileWithSize(DWORD statedSize, const Bytes &chunks, const char *riffId) {
  Bytes file;
  AppendText(&file, riffId);
  AppendU32(&file, statedSize);
  AppendText(&file, "WAVE");
  file.insert(file.end(), chunks.begin(), chunks.end());
  return file;
}

Bytes RiffFile(const Bytes &chunks, const char *riffId, const char *waveId) {
  Bytes file;
  AppendText(&file, riffId);
  // The RIFF size leaves out the id and the size field itself: 36 bytes of chunks state 40 in a
  // file of 48.
  AppendU32(&file, (DWORD)(4 + chunks.size()));
  AppendText(&file, waveId);
  file.insert(file.end(), chunks.begin(), chunks.end());
  return file;
}

Bytes Concat(const std::vector<Bytes> &parts) {
  Bytes all;
  for (const Bytes &part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The image gets one zero byte more than the data, as a loaded file does. The record owns it
// whatever the reader returns, so the caller releases it with FreeSoundData. -1 means no memory
// and is none of the reader's codes.
int ParseBytes(const Bytes &bytes, SoundData *sound) {
  memset(sound, 0, sizeof *sound);
  BYTE *image = (BYTE *)GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes.size() + 1);
  if (!image) return -1;
  // An empty vector may give a null data pointer, which memcpy must not be passed even for 0
  // bytes.
  if (!bytes.empty()) memcpy(image, bytes.data(), bytes.size());
  sound->FileImage = image;
  return ParseWave(sound, (DWORD)bytes.size());
}

std::string HostPath(const char *unixPath) {
#ifdef _WIN32
  // The paths handed in are Unix paths, which the Windows build reaches through drive Z: as in
  // Z:/a/b.
  return std::string("Z:") + unixPath;
#else
  return unixPath;
#endif
}

// The scratch folder of this process; the tests remove their files, and the
// folder goes when the process ends.
static std::string ScratchFolderPath;

static void RemoveScratchFolder() {
  if (!ScratchFolderPath.empty()) RemoveFolder(ScratchFolderPath);
}

#ifdef _WIN32

static std::string ScratchFolder() {
  std::string &folder = ScratchFolderPath;
  if (folder.empty()) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    char name[64];
    snprintf(name, sizeof name, "quendrel-sound-%lu", (unsigned long)GetCurrentProcessId());
    // GetTempPathA ends its path with a backslash, so none is added.
    folder = std::string(temp) + name;
    CreateDirectoryA(folder.c_str(), nullptr);
    atexit(RemoveScratchFolder);
  }
  return folder;
}

std::string ScratchPath(const char *name) { return ScratchFolder() + "\\" + name; }
int MakeFolder(const std::string &path) { return CreateDirectoryUtf8(path.c_str()) != 0; }
void RemoveFolder(const std::string &path) { RemoveDirectoryUtf8(path.c_str()); }
void RemoveFile(const std::string &path) { DeleteFileUtf8(path.c_str()); }

int MakeSparseFile(const std::string &path, unsigned long long size) {
  HANDLE file = CreateFileUtf8(path.c_str(), GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
  if (file == INVALID_HANDLE_VALUE) return 0;
  // The size goes in as two halves: 5 GiB is high 1 and low 0x40000000.
  LONG high = (LONG)(size >> 32);
  DWORD low = SetFilePointer(file, (LONG)(DWORD)size, &high, FILE_BEGIN);
  // 0xFFFFFFFF can also be the low half of a valid position, so it means failure only together
  // with an error code.
  int done = !(low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) && SetEndOfFile(file);
  CloseHandle(file);
  return done;
}

#else

static std::string ScratchFolder() {
  std::string &folder = ScratchFolderPath;
  if (folder.empty()) {
    const char *temp = getenv("TMPDIR");
    std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/quendrel-sound-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable, terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data())) {
      folder = name.data();
      atexit(RemoveScratchFolder);
    }
  }
  return folder;
}

std::string ScratchPath(const char *name) { return ScratchFolder() + "/" + name; }
int MakeFolder(const std::string &path) { return mkdir(path.c_str(), 0755) == 0; }
// rmdir takes only an empty folder, so a test has to remove its files first.
void RemoveFolder(const std::string &path) { rmdir(path.c_str()); }
void RemoveFile(const std::string &path) { DeleteFileUtf8(path.c_str()); }

int MakeSparseFile(const std::string &path, unsigned long long size) {
  FILE *file = fopen(path.c_str(), "wb");
  if (!file) return 0;
  fclose(file);
  // Growing the empty file writes no data; the new length reads as zeros.
  return truncate(path.c_str(), (off_t)size) == 0;
}

#endif

int WriteFileBytes(const std::string &path, const Bytes &bytes) {
  HANDLE file = CreateFileUtf8(path.c_str(), GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
  if (file == INVALID_HANDLE_VALUE) return 0;
  DWORD written = 0;
  // A short write counts as a failure too.
  int done = WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, nullptr) &&
             written == bytes.size();
  CloseHandle(file);
  return done;
}

// An unreadable file and an empty one both give no bytes; FileExists tells them apart.
Bytes ReadFileBytes(const std::string &path) {
  Bytes bytes;
  HANDLE file = CreateFileUtf8(path.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  DWORD size = GetFileSize(file, nullptr);
  if (size != INVALID_FILE_SIZE) {
    bytes.resize(size);
    DWORD read = 0;
    if (!size || !ReadFile(file, bytes.data(), size, &read, nullptr)) read = 0;
    // Cut to what was really read, so a failed read leaves nothing rather than zeros.
    bytes.resize(read);
  }
  CloseHandle(file);
  return bytes;
}

// Exists here means that it can be opened for reading.
int FileExists(const std::string &path) {
  HANDLE file = CreateFileUtf8(path.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (file == INVALID_HANDLE_VALUE) return 0;
  CloseHandle(file);
  return 1;
}

std::vector<std::string> ListFolder(const std::string &folder) {
  std::vector<std::string> names;
#ifdef _WIN32
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(SystemPath((folder + "\\*").c_str()).c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::string name = Utf8Text(found.cFileName);
      if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
#else
  DIR *dir = opendir(folder.c_str());
  if (dir) {
    while (struct dirent *entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
#endif
  // The system lists names in no fixed order; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

std::string JoinPath(const std::string &folder, const std::string &name) {
#ifdef _WIN32
  return folder + "\\" + name;
#else
  return folder + "/" + name;
#endif
}

// The separator is dropped: /tmp/a.wav gives /tmp. A path without one comes back whole, since
// substr then runs to the end.
std::string FolderOf(const std::string &path) { return path.substr(0, path.find_last_of("/\\")); }

std::string FileText(const std::string &path) {
  Bytes bytes = ReadFileBytes(path);
  // The marker keeps a missing file distinct from an empty one, whose text is empty.
  return FileExists(path) ? std::string(bytes.begin(), bytes.end()) : "<missing>";
}
