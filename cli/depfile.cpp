// Writing --depfile.
#include "depfile.h"

#include "cli_errors.h"
#include "cli_outputs.h"

std::string DepfileWord(const std::string &path) {
  std::string word;
  size_t backslashes = 0;  // the run of backslashes just before
  for (char c : path) {
    if (c == ' ' || c == '\t') {
      // As GCC does: the backslashes before a blank are doubled, so that
      // they stay backslashes, and the blank is escaped.
      word.append(backslashes + 1, '\\');
    } else if (c == '#') {
      word += '\\';
    } else if (c == '$') {
      word += '$';
    }
    backslashes = c == '\\' ? backslashes + 1 : 0;
    word += c;
  }
  return word;
}

std::string DepfileText(const std::string &output, const std::vector<std::string> &inputs) {
  std::string text = DepfileWord(output) + ":";
  for (const std::string &input : inputs) text += " \\\n  " + DepfileWord(input);
  return text + "\n";
}

int SaveDepfile(const char *path, const std::string &output, const std::vector<std::string> &inputs, FILE *err) {
  const std::string text = DepfileText(output, inputs);
  char reason[SAVE_REASON_CAPACITY];
  if (SaveTextIfChanged(path, text, reason)) return CLI_EXIT_OK;
  return WriteError(err, path, reason);
}
