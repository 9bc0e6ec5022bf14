// Helpers of the sound tests: WAV images built in memory, parsed the way the
// Open command parses a file, and scratch files that work on both builds.
#ifndef QUENDREL_SOUND_TESTING_WAV_TEST_FILES_H
#define QUENDREL_SOUND_TESTING_WAV_TEST_FILES_H

#include <string>
#include <vector>

#include "sound_data.h"

typedef std::vector<BYTE> Bytes;

void AppendU16(Bytes *bytes, unsigned value);
void AppendU32(Bytes *bytes, DWORD value);
void AppendText(Bytes *bytes, const char *text);  // the characters, no terminator

// One chunk: id, the size as stated (the body's length unless given) and the
// body, followed by a zero pad byte when the stated size is odd and pad is set.
Bytes Chunk(const char *id, const Bytes &body, bool pad = true);
Bytes ChunkWithSize(const char *id, DWORD statedSize, const Bytes &body, bool pad = true);
// A 16-byte PCM fmt body (tag given, byte rate derived; block align derived
// as channels x whole bytes a sample unless given).
Bytes FormatBody(unsigned tag, unsigned channels, DWORD rate, unsigned bits, unsigned blockAlign = 0);
// A 40-byte extensible fmt body with cbSize 22; the PCM sub-format unless
// subFormatData1 says otherwise. The short form: 44100 frames a second, all
// of the container's bits valid.
Bytes ExtensibleBody(unsigned channels, DWORD rate, unsigned bits, unsigned validBits,
                     DWORD subFormatData1);
Bytes ExtensibleBody(unsigned channels, unsigned bits, DWORD subFormatData1 = 1);
// "RIFF", the size of what follows (unless stated), "WAVE" and the chunks.
Bytes RiffFile(const Bytes &chunks, const char *riffId = "RIFF", const char *waveId = "WAVE");
Bytes RiffFileWithSize(DWORD statedSize, const Bytes &chunks, const char *riffId = "RIFF");
Bytes Concat(const std::vector<Bytes> &parts);

// Copies the bytes into a global block of their size + 1 (as LoadFileImage
// gives it), zeroes the record, sets its FileImage and runs ParseWave.
int ParseBytes(const Bytes &bytes, SoundData *sound);

// A path in this process's scratch folder; the folder is made on first use.
std::string ScratchPath(const char *name);
// The Windows build sees the machine's files through drive Z:.
std::string HostPath(const char *unixPath);
int WriteFileBytes(const std::string &path, const Bytes &bytes);
Bytes ReadFileBytes(const std::string &path);
int FileExists(const std::string &path);
void RemoveFile(const std::string &path);
int MakeFolder(const std::string &path);
void RemoveFolder(const std::string &path);
// The names in a folder, without "." and "..", sorted.
std::vector<std::string> ListFolder(const std::string &folder);
// folder + the platform's separator + name.
std::string JoinPath(const std::string &folder, const std::string &name);
// The folder part of a path (up to its last / or \).
std::string FolderOf(const std::string &path);
// The file's bytes as text; "<missing>" when there is no such file.
std::string FileText(const std::string &path);
// Makes a file of the given size without writing its bytes (sparse).
int MakeSparseFile(const std::string &path, unsigned long long size);

#endif
