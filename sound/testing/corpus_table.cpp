/*
 * Joins the corpus index with the table of expected results, and opens the files it names.
 * LoadCorpus reads both tables through ReadTable, looks up each index row by file name and turns
 * the result's name into a code with ReadResultCode; -1 stands for what the tables leave out.
 * OpenCorpusSound then loads one entry, and only an accepted sound leaves memory for the caller to
 * free.
 */
#include "corpus_table.h"

#include <stdlib.h>
#include <string.h>

#include <map>

#include "wav_reader.h"
#include "wav_test_files.h"

int ReadResultCode(const std::string &name) {
  // A name's position is the code returned, so the order must follow the values of the reader's
  // WAVREAD_ codes.
  static const char *names[] = {"WAVREAD_NOT_RIFF",    "WAVREAD_OK",      "WAVREAD_NOT_WAVE",
                                "WAVREAD_NO_FORMAT",   "WAVREAD_UNSUPPORTED", "WAVREAD_NO_DATA",
                                "WAVREAD_TOO_MANY_CHANNELS"};
  for (int code = 0; code < 7; ++code) {
    if (name == names[code]) return code;
  }
  return -1;
}

std::vector<std::vector<std::string>> ReadTable(const std::string &path) {
  std::vector<std::vector<std::string>> rows;
  Bytes bytes = ReadFileBytes(path);
  std::string text(bytes.begin(), bytes.end());
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    size_t from = 0;
    // Empty fields are kept, so columns never shift: two tabs in a row give an empty field between
    // them. Each row has at least one field.
    for (;;) {
      size_t tab = line.find('\t', from);
      fields.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
      if (tab == std::string::npos) break;
      from = tab + 1;
    }
    rows.push_back(fields);
  }
  return rows;
}

std::vector<CorpusFile> LoadCorpus() {
  std::map<std::string, std::vector<std::string>> expected;
  for (const auto &row : ReadTable(HostPath(QUENDREL_SOUND_TESTDATA "/corpus_expected.tsv")))
    if (!row.empty()) expected[row[0]] = row;
  std::vector<CorpusFile> files;
  std::vector<std::vector<std::string>> index = ReadTable(HostPath(QUENDREL_CORPUS_DIR "/INDEX.tsv"));
  for (size_t i = 1; i < index.size(); ++i) {  // row 0 is the heading
    CorpusFile file;
    file.Name = index[i][0];
    file.Path = HostPath((std::string(QUENDREL_CORPUS_DIR) + "/" + file.Name).c_str());
    file.Size = index[i].size() > 1 ? atol(index[i][1].c_str()) : -1;
    file.Code = -1;
    file.Frames = -1;
    auto found = expected.find(file.Name);
    // Name, result and frames are all needed; a shorter row leaves Code and Frames at -1. The note
    // is optional.
    if (found != expected.end() && found->second.size() >= 3) {
      file.Code = ReadResultCode(found->second[1]);
      if (found->second[2] != "-") file.Frames = atol(found->second[2].c_str());
      if (found->second.size() >= 4) file.Why = found->second[3];
    }
    files.push_back(file);
  }
  return files;
}

CorpusOpening OpenCorpusSound(const CorpusFile &file, SoundData *sound) {
  memset(sound, 0, sizeof *sound);
  DWORD length = 0;
  sound->FileImage = LoadFileImage(nullptr, file.Path.c_str(), &length);
  if (sound->FileImage == nullptr) return CORPUS_UNREADABLE;
  if (ParseWave(sound, length) != WAVREAD_OK || !IsSoundValid(sound)) {
    // FreeSoundData clears only the two pointers; the memset after it wipes the header fields the
    // reader had filled in.
    FreeSoundData(sound);
    memset(sound, 0, sizeof *sound);
    return CORPUS_REFUSED;
  }
  return CORPUS_ACCEPTED;
}
