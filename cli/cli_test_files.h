// Helpers of the command-line tests: a scratch folder, small WAV files built
// in memory, and runs of quendrel-cli with their output captured.
#ifndef QUENDREL_CLI_CLI_TEST_FILES_H
#define QUENDREL_CLI_CLI_TEST_FILES_H

#include <string>
#include <vector>

#include "shell_command.h"  // RunShell, HaveTool

// A new empty folder under the system's temporary folder.
std::string MakeScratchFolder();
// Removes the files in a scratch folder, then the folder.
void RemoveScratchFolder(const std::string &folder);
void WriteBytes(const std::string &path, const std::string &bytes);
// The file's bytes; "<missing>" when it cannot be opened.
std::string ReadBytes(const std::string &path);

// A canonical PCM WAV file around the given sample bytes.
std::string PcmWave(int channels, int rate, int bits, const std::string &data);
// A WAV file with the extensible format: the given container bits and valid
// bits, the PCM sub-format when pcm is true.
std::string ExtensibleWave(int channels, int rate, int bits, int validBits, bool pcm,
                           const std::string &data);
// The file with a smpl chunk of one loop of frames first to last
// (inclusive) added before its data chunk (before true) or at its end, the
// RIFF size grown to hold it.
std::string WithLoop(const std::string &wave, unsigned long first, unsigned long last, bool before = false);
// Little-endian sample bytes.
std::string Samples8(const std::vector<int> &values);
std::string Samples16(const std::vector<int> &values);

struct CliRun {
  int Code;         // exit code
  std::string Out;  // standard output
  std::string Err;  // standard error
};
// Runs quendrel-cli with these arguments (the program name is added) and the
// given SOURCE_DATE_EPOCH (null: not set).
CliRun RunQuendrelCli(const std::vector<std::string> &args, const char *sourceDateEpoch = nullptr);

// The files a folder holds that a save left under its temporary name.
std::vector<std::string> TemporaryFiles(const std::string &folder);

#ifndef _WIN32
// The start of a command line that runs the rest under strace -f; a
// sanitized build's LeakSanitizer is left out, as it cannot work under
// ptrace.
extern const char kTraced[];
// strace, where it may trace a child here: 0 when it is missing or refused
// (a container without ptrace), the reason in *why.
int CanTrace(std::string *why);
#endif

#endif
