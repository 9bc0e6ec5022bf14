// Helpers of the command-line tests.
#include "cli_test_files.h"

#include <stdio.h>
#include <stdlib.h>

#include "cli_commands.h"
#include "sample_loop.h"
#include "wav_reader.h"
#include "wav_test_files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// Gives the command-line tests their scratch folders, their WAV files and a way to run the command
// inside the test process. Samples8 and Samples16 turn numbers into sample bytes, PcmWave and
// ExtensibleWave wrap these into a file image, and WriteBytes puts it on disk. RunQuendrelCli
// passes RunCli two files as its output streams and reads them back. If a scratch folder or a file
// to write cannot be made, the process aborts.
void PutU16(std::string &s, unsigned v) {
  s += (char)(v & 0xFF);
  s += (char)((v >> 8) & 0xFF);
}

// A canonical file: the fmt chunk, then the data chunk.
std::string WaveAround(const Bytes &fmtBody, const std::string &data) {
  Bytes file = RiffFile(Concat({Chunk("fmt ", fmtBody), Chunk("data", Bytes(data.begin(), data.end()))}));
  return std::string(file.begin(), file.end());
}

// Takes over the stream and closes it, so the caller must not use it afterwards. The rewind is
// needed because writing left the position at the end, and C requires a repositioning between
// writing and reading.
std::string ReadStream(FILE *stream) {
  std::string text;
  rewind(stream);
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, stream)) > 0) text.append(buffer, n);
  fclose(stream);
  return text;
}

}  // namespace

std::string MakeScratchFolder() {
#ifdef _WIN32
  char base[MAX_PATH];
  GetTempPathA(sizeof base, base);
  static unsigned counter = 0;
  for (;;) {
    char folder[MAX_PATH];
    snprintf(folder, sizeof folder, "%sqcli-test-%lu-%u", base, (unsigned long)GetCurrentProcessId(),
             counter++);
    if (CreateDirectoryA(folder, NULL)) return folder;
    // A name already taken only moves the loop on to the next counter value; any other error would
    // repeat forever, so it ends the process.
    if (GetLastError() != ERROR_ALREADY_EXISTS) abort();
  }
#else
  const char *base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/qcli-test-XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs a writable copy with a closing null.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) abort();
  return buffer.data();
#endif
}

void RemoveScratchFolder(const std::string &folder) {
  // The files go first because only an empty folder can be removed; the folder is expected to hold
  // no filled subfolders.
  for (const std::string &name : ListFolder(folder)) remove(JoinPath(folder, name).c_str());
#ifdef _WIN32
  RemoveDirectoryA(folder.c_str());
#else
  rmdir(folder.c_str());
#endif
}

void WriteBytes(const std::string &path, const std::string &bytes) {
  FILE *file = fopen(path.c_str(), "wb");
  if (!file) abort();
  fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);
}

std::string ReadBytes(const std::string &path) {
  FILE *file = fopen(path.c_str(), "rb");
  // A marker instead of an abort lets a comparison fail with a readable text, and keeps a missing
  // file apart from an empty one.
  if (!file) return "<missing>";
  return ReadStream(file);
}

std::string PcmWave(int channels, int rate, int bits, const std::string &data) {
  return WaveAround(FormatBody(WAVE_FORMAT_PCM_TAG, (unsigned)channels, (DWORD)rate, (unsigned)bits), data);
}

std::string ExtensibleWave(int channels, int rate, int bits, int validBits, bool pcm,
                           const std::string &data) {
  return WaveAround(ExtensibleBody((unsigned)channels, (DWORD)rate, (unsigned)bits, (unsigned)validBits,
                                   pcm ? 1 : 3),
                    data);
}

std::string WithLoop(const std::string &wave, unsigned long first, unsigned long last, bool before) {
  BYTE body[SAMPLE_LOOP_CHUNK_BODY];
  MakeSampleLoopBody(body, 8000, (DWORD)first, (DWORD)last);
  const Bytes chunk = Chunk("smpl", Bytes(body, body + sizeof body));
  std::string file = wave;
  const size_t data = before ? file.find("data") : file.size();
  file.insert(data, std::string(chunk.begin(), chunk.end()));
  const DWORD riffSize = (DWORD)(file.size() - 8);
  // The RIFF size leaves out the first 8 bytes and is stored low byte first: a file of 500 bytes
  // gets 492, or EC 01 00 00.
  for (int i = 0; i < 4; ++i) file[4 + i] = (char)(riffSize >> (8 * i));
  return file;
}

std::string Samples8(const std::vector<int> &values) {
  std::string bytes;
  for (int v : values) bytes += (char)(v & 0xFF);
  return bytes;
}

std::string Samples16(const std::vector<int> &values) {
  std::string bytes;
  // Negative samples become two's complement: -2 is FFFE, stored as FE FF.
  for (int v : values) PutU16(bytes, (unsigned)v & 0xFFFF);
  return bytes;
}

CliRun RunQuendrelCli(const std::vector<std::string> &args, const char *sourceDateEpoch) {
  std::vector<std::string> words;
  words.push_back("quendrel-cli");
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char *> argv;
  for (std::string &word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  // Files of a folder of the run's own: under Wine, tmpfile() names can
  // meet those of another test process running at the same time.
  const std::string folder = MakeScratchFolder();
  FILE *out = fopen(JoinPath(folder, "out.txt").c_str(), "w+b");
  FILE *err = fopen(JoinPath(folder, "err.txt").c_str(), "w+b");
  if (!out || !err) abort();
  CliRun run;
  run.Code = RunCli((int)words.size(), argv.data(), sourceDateEpoch, out, err);
  // Reading also closes both files, which Windows needs before the folder can be removed.
  run.Out = ReadStream(out);
  run.Err = ReadStream(err);
  RemoveScratchFolder(folder);
  return run;
}

std::vector<std::string> TemporaryFiles(const std::string &folder) {
  std::vector<std::string> left;
  for (const std::string &name : ListFolder(folder))
    if (name.find(".quendrel-") != std::string::npos) left.push_back(name);
  return left;
}

#ifndef _WIN32
// Options already set are kept, with a colon added only then. Leak detection is off because
// LeakSanitizer cannot work under ptrace, which strace uses.
const char kTraced[] = "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 strace -f ";

int CanTrace(std::string *why) {
  std::string output;
  if (!HaveTool("strace")) {
    *why = "strace is not installed";
    return 0;
  }
  // An installed strace may still be denied tracing, as in some containers, so a trial run
  // decides.
  if (RunShell("strace -f -o /dev/null true", &output) != 0) {
    *why = "strace cannot trace here: " + output;
    return 0;
  }
  return 1;
}
#endif
