// Tests only: the files of the public WAV corpus in the order of its index,
// each with the result the reader's rules give it (testdata/corpus_expected.tsv).
#ifndef QUENDREL_SOUND_TESTING_CORPUS_TABLE_H
#define QUENDREL_SOUND_TESTING_CORPUS_TABLE_H

#include <string>
#include <vector>

#include "sound_data.h"

struct CorpusFile {
  std::string Name;  // path inside the corpus, as the index gives it
  std::string Path;  // the file as this build opens it
  long Size;         // its length in bytes, from the index
  int Code;          // the reader's result code (WAVREAD_...), -1 when the table has none
  LONG Frames;       // frames read where the code is WAVREAD_OK, else -1
  std::string Why;   // the table's note: channels, bits, the format tag that is refused
};

// The lines of a tab-separated text file split at tabs; lines that start
// with # and empty lines are left out.
std::vector<std::vector<std::string>> ReadTable(const std::string &path);

// The reader's result code (WAVREAD_...) a table names; -1 for any other name.
int ReadResultCode(const std::string &name);

// Every file of the index joined with its expected result; empty when either
// table cannot be read.
std::vector<CorpusFile> LoadCorpus();

// What OpenCorpusSound found of one file.
enum CorpusOpening {
  CORPUS_UNREADABLE,  // the file could not be loaded (sound left zeroed)
  CORPUS_REFUSED,     // the reader refused it or it holds no valid sound (freed, zeroed)
  CORPUS_ACCEPTED,    // sound holds it, for the caller to free
};

// Loads and reads file into sound as the window opens a file.
CorpusOpening OpenCorpusSound(const CorpusFile &file, SoundData *sound);

#endif
