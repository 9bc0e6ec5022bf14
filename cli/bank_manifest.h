// The manifest of a sound bank: a text file of one sound a line,
//   NAME FILE [options of c]
// NAME a C identifier, FILE a WAV file (relative to the manifest's folder
// unless absolute), then the mix, section, conversion, codec and target
// options of that sound alone. A word holding spaces is quoted, in double or
// single quotes, taken as it is up to the closing quote (a backslash is a
// character like any other, for Windows paths). "#" at the start of a word
// outside quotes starts a comment to the end of the line (inside a word, as
// in C#4.wav, it is part of the word, as in a shell); blank lines are
// skipped. A UTF-8 byte-order mark at the start of a line is skipped.
#ifndef QUENDREL_CLI_BANK_MANIFEST_H
#define QUENDREL_CLI_BANK_MANIFEST_H

#include <stddef.h>

#include <memory>
#include <string>
#include <vector>

#include "cli_options.h"

// Results of ReadBankManifest and ParseBankManifest.
#define BANK_MANIFEST_OK 0
#define BANK_MANIFEST_USAGE 1       // a wrong line: a usage error, the text names the line
#define BANK_MANIFEST_UNREADABLE 2  // the manifest could not be read: a file error

// One sound of the manifest. Its options point into Words: a sound is never
// copied or moved once parsed.
struct BankSound {
  int Line;                        // its line in the manifest, from 1
  std::string Name;                // NAME
  std::string File;                // FILE as the line gives it
  std::string Path;                // FILE, the manifest's folder put before a relative one
  std::vector<std::string> Words;  // the command line its options were parsed from
  std::vector<char *> Argv;        // pointers into Words
  CliOptions Options;              // as c --name NAME -o BANK FILE [options] gives them
};

typedef std::vector<std::unique_ptr<BankSound>> BankManifest;

// Parses the manifest's text; manifestPath names it in messages and gives
// the folder of relative paths; outputPath is the bank's C file, put in each
// sound's options as the output. On BANK_MANIFEST_USAGE error holds
// "MANIFEST:LINE: text".
int ParseBankManifest(const char *text, size_t length, const char *manifestPath, const char *outputPath,
                      BankManifest *manifest, std::string *error);

// Reads and parses the manifest file. On BANK_MANIFEST_UNREADABLE error holds
// the system's reason.
int ReadBankManifest(const char *manifestPath, const char *outputPath, BankManifest *manifest, std::string *error);

#endif
