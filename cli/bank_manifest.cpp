// Reading a bank's manifest.
#include "bank_manifest.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "file_names.h"
#include "message_text.h"

namespace {

// The line's own text in the message is made visible: a name spelt with a
// zero-width space is otherwise refused for no reason the user can see.
int LineError(std::string *error, const char *manifestPath, int line, const char *text) {
  *error = std::string(manifestPath) + ":" + std::to_string(line) + ": " + VisibleText(text);
  return BANK_MANIFEST_USAGE;
}

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// Splits one line into words: blanks between them, quotes around a word
// with blanks, "#" at the start of a word ending the line (inside a word it
// is a character of it, as in C#4.wav, a sample library's name of a note). 0 with the reason in
// problem when a quote is not closed.
int SplitWords(const std::string &line, std::vector<std::string> *words, const char **problem) {
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    if (c == '#') break;
    std::string word;
    // A word is joined from plain and quoted pieces until a blank outside quotes, so ab"c d"e
    // becomes the one word abc de.
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
      const char q = line[i];
      if (q == '"' || q == '\'') {
        // Only the same kind of quote closes the piece, which lets "it's" keep its apostrophe.
        const size_t close = line.find(q, i + 1);
        if (close == std::string::npos) {
          *problem = q == '"' ? "a double quote is not closed" : "a single quote is not closed";
          return 0;
        }
        word.append(line, i + 1, close - i - 1);
        i = close + 1;
      } else {
        word += q;
        ++i;
      }
    }
    // Pushed even when empty: a bare pair of quotes counts as a word.
    words->push_back(word);
  }
  return 1;
}

int IsAbsolute(const std::string &path) {
#ifdef _WIN32
  // A drive letter is enough: C:kick.wav also counts as absolute, since a folder put before it
  // would make no valid path.
  if (path.size() >= 2 && path[1] == ':') return 1;
  if (!path.empty() && path[0] == '\\') return 1;
#endif
  return !path.empty() && path[0] == '/';
}

// The manifest's folder with its separator, "" when it has none.
std::string FolderOf(const char *manifestPath) {
  const char *end = strrchr(manifestPath, '/');
#ifdef _WIN32
  const char *back = strrchr(manifestPath, '\\');
  // Both separators are legal here, so the later one ends the folder: a\b/bank.txt gives a\b/.
  if (back && (!end || back > end)) end = back;
  // With a drive but no separator the colon ends the folder, and C:bank.txt gives C:.
  if (!end && manifestPath[0] && manifestPath[1] == ':') end = manifestPath + 1;
#endif
  return end ? std::string(manifestPath, (size_t)(end - manifestPath) + 1) : std::string();
}

// Changes ASCII letters only, whatever the locale; the result serves for comparing names and is
// never stored.
std::string UpperName(const std::string &name) {
  std::string upper = name;
  for (char &c : upper)
    if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
  return upper;
}

// The options a sound's line may not give: the bank's own.
const char *BankOnlyOption(const std::string &word) {
  static const char *const kBankOptions[] = {"--output", "--header", "--decoder", "--name",  "--depfile",
                                             "--prefix", "--no-date", "--help",   "--version"};
  // Two characters decide, which also catches a value joined to the option, as in -oout.c.
  if (word.size() >= 2 && word[0] == '-' && word[1] == 'o') return "-o";
  if (word == "-h") return "-h";
  // Cuts --name=kick to --name; without an equals sign find gives npos and the whole word is
  // compared.
  const std::string name = word.substr(0, word.find('='));
  for (const char *option : kBankOptions)
    if (name == option) return option;
  return nullptr;
}

int ParseLine(const std::string &line, int number, const char *manifestPath, const std::string &folder,
              const char *outputPath, BankManifest *manifest, std::string *error) {
  std::vector<std::string> words;
  const char *problem = nullptr;
  if (!SplitWords(line, &words, &problem)) return LineError(error, manifestPath, number, problem);
  if (words.empty()) return BANK_MANIFEST_OK;
  if (words.size() < 2) return LineError(error, manifestPath, number, "expected NAME FILE [options]");
  char text[ERROR_TEXT_CAPACITY];
  for (size_t i = 2; i < words.size(); ++i) {
    if (const char *option = BankOnlyOption(words[i])) {
      snprintf(text, sizeof text, "%s is an option of the bank, not of one sound", option);
      return LineError(error, manifestPath, number, text);
    }
  }
  std::unique_ptr<BankSound> sound(new BankSound());
  sound->Line = number;
  sound->Name = words[0];
  sound->File = words[1];
  sound->Path = IsAbsolute(words[1]) ? words[1] : folder + words[1];
  // As c would be run for it alone.
  sound->Words.push_back(CLI_PROGRAM_NAME);
  sound->Words.push_back("c");
  sound->Words.push_back(sound->Path);
  sound->Words.push_back("--output");
  sound->Words.push_back(outputPath);
  sound->Words.push_back("--name");
  sound->Words.push_back(sound->Name);
  sound->Words.insert(sound->Words.end(), words.begin() + 2, words.end());
  for (std::string &word : sound->Words) sound->Argv.push_back(&word[0]);
  sound->Argv.push_back(nullptr);
  if (sound->Path.empty()) return LineError(error, manifestPath, number, "the file name is empty");
  if (ParseCliOptions((int)sound->Words.size(), sound->Argv.data(), &sound->Options, text) != CLI_PARSE_RUN) {
    // NAME is given as the line's first word, not as --name.
    const char *nameOption = "--name: ";
    if (strncmp(text, nameOption, strlen(nameOption)) == 0) {
      std::string named = std::string("NAME: ") + (text + strlen(nameOption));
      snprintf(text, sizeof text, "%s", named.c_str());
    }
    return LineError(error, manifestPath, number, text);
  }
  if (sound->Options.Separate)
    return LineError(error, manifestPath, number,
                     "--separate does not apply to a sound of a bank (one array of the encoded bytes)");
  if (sound->Options.CountCode)
    return LineError(error, manifestPath, number,
                     "--count-code does not apply to a sound of a bank (its sounds share one decoder)");
  for (const std::unique_ptr<BankSound> &other : *manifest) {
    if (UpperName(other->Name) == UpperName(sound->Name)) {
      snprintf(text, sizeof text, "the name %s is taken by line %d (names differ in more than case)",
               sound->Name.c_str(), other->Line);
      return LineError(error, manifestPath, number, text);
    }
  }
  manifest->push_back(std::move(sound));
  return BANK_MANIFEST_OK;
}

}  // namespace

int ParseBankManifest(const char *text, size_t length, const char *manifestPath, const char *outputPath,
                      BankManifest *manifest, std::string *error) {
  manifest->clear();
  error->clear();
  const std::string folder = FolderOf(manifestPath);
  size_t at = 0;
  for (int number = 1; at < length; ++number) {
    const char *newline = (const char *)memchr(text + at, '\n', length - at);
    size_t end = newline ? (size_t)(newline - text) : length;
    std::string line(text + at, end - at);
    at = newline ? end + 1 : length;
    if (!line.empty() && line[line.size() - 1] == '\r') line.erase(line.size() - 1);
    // A UTF-8 mark opens the file, and opens a line where manifests saved
    // with one were joined by cat.
    while (line.compare(0, 3, kByteOrderMark) == 0) line.erase(0, 3);
    int result = line.find('\0') != std::string::npos
                     ? LineError(error, manifestPath, number, "a NUL character: the manifest must be text")
                     : ParseLine(line, number, manifestPath, folder, outputPath, manifest, error);
    if (result != BANK_MANIFEST_OK) {
      manifest->clear();
      return result;
    }
  }
  if (manifest->empty()) {
    *error = std::string(manifestPath) + ": the manifest lists no sound (NAME FILE [options] a line)";
    return BANK_MANIFEST_USAGE;
  }
  return BANK_MANIFEST_OK;
}

int ReadBankManifest(const char *manifestPath, const char *outputPath, BankManifest *manifest, std::string *error) {
  manifest->clear();
  FILE *file = OpenFileUtf8(manifestPath, "rb");
  if (!file) {
    *error = std::string("Could not open the file: ") + strerror(errno);
    return BANK_MANIFEST_UNREADABLE;
  }
  std::string text;
  char block[65536];
  size_t got = 0;
  while ((got = fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
  const int failed = ferror(file);
  const int saved = errno;
  fclose(file);
  if (failed) {
    *error = std::string("Could not read the file: ") + strerror(saved);
    return BANK_MANIFEST_UNREADABLE;
  }
  return ParseBankManifest(text.data(), text.size(), manifestPath, outputPath, manifest, error);
}
