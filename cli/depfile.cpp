// Writing --depfile.
#include "depfile.h"

#include <string.h>
#ifndef _WIN32
#include <glob.h>
#endif

#include "cli_errors.h"
#include "cli_outputs.h"
#include "message_text.h"

namespace {

// A drive's colon, "C:\" or "C:/": written as it is, as Windows's make,
// Ninja and CMake read it and compilers write it. Elsewhere "C:" is a
// folder's name like any other.
bool IsDriveColon(const std::string &path, size_t at) {
#ifdef _WIN32
  const char letter = path[0];
  return at == 1 && ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')) && path.size() > 2 &&
         (path[2] == '\\' || path[2] == '/');
#else
  (void)path;
  (void)at;
  return false;
#endif
}

// Make expands a word with '[' as a pattern of file names wherever it
// matches a file: "take[1].wav" beside "take1.wav" would name the latter
// (Ninja reads no escape for it). 1 when another file matches.
bool IsMatchedByOtherFiles(const std::string &path) {
#ifdef _WIN32
  (void)path;
  return false;
#else
  if (path.find('[') == std::string::npos) return false;
  glob_t found;
  bool other = false;
  if (glob(path.c_str(), GLOB_NOESCAPE | GLOB_NOSORT, nullptr, &found) == 0) {
    for (size_t i = 0; i < found.gl_pathc; ++i) other = other || path != found.gl_pathv[i];
  }
  globfree(&found);
  return other;
#endif
}

}  // namespace

std::string DepfileWord(const std::string &path) {
  std::string word;
  size_t backslashes = 0;  // the run of backslashes just before
  for (size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    if (c == ' ' || c == '\t') {
      // As GCC does: the backslashes before a blank are doubled, so that
      // they stay backslashes, and the blank is escaped.
      word.append(backslashes + 1, '\\');
    } else if (c == '#' || (c == ':' && !IsDriveColon(path, i))) {
      word += '\\';
    } else if (c == '$') {
      word += '$';
    }
    backslashes = c == '\\' ? backslashes + 1 : 0;
    word += c;
  }
  return word;
}

const char *DepfileRefusal(const std::string &path, bool target) {
  if (path.empty()) return "an empty name";
  for (size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = (unsigned char)path[i];
    if (c == '\n' || c == '\r') return "a line end";
    // Ninja reads no escape for a tab, nor for any other control character.
    if (c < 0x20 || c == 0x7f) return "a control character";
    // Ninja's depfile parser ends a name at each of these; ';' would also
    // start a recipe for Make, and '|' its order-only files.
    static const char kUnreadable[] = "\"&'*;<>?^`|";
    static const char *const kUnreadableNames[] = {"'\"'", "'&'", "\"'\"", "'*'", "';'", "'<'",
                                                   "'>'",  "'?'", "'^'",    "'`'", "'|'"};
    if (const char *at = strchr(kUnreadable, c)) return kUnreadableNames[at - kUnreadable];
    // "NAME=VALUE" after a target's colon sets a variable for Make.
    if (c == '=') return "'='";
    if (c == '\\' && (i + 1 == path.size() || path[i + 1] == '#' || path[i + 1] == ':'))
      return i + 1 == path.size() ? "a backslash at its end" : "a backslash before '#' or ':'";
  }
  if (path[0] == '~') return "'~' at its start";
  if (path.back() == ')' && path.find('(') != std::string::npos) return "'(...)' at its end";
  if (target && path.find('%') != std::string::npos) return "'%'";
  return nullptr;
}

std::string DepfileText(const std::string &output, const std::vector<std::string> &inputs) {
  std::string text = DepfileWord(output) + ":";
  for (const std::string &input : inputs) text += " \\\n  " + DepfileWord(input);
  return text + "\n";
}

int CheckDepfileNames(const std::string &target, const std::vector<std::string> &inputs, FILE *err) {
  const char *why = DepfileRefusal(target, true);
  const std::string *named = &target;
  bool pattern = false;
  for (size_t i = 0; !why && !pattern && i < inputs.size(); ++i) {
    why = DepfileRefusal(inputs[i], false);
    pattern = !why && IsMatchedByOtherFiles(inputs[i]);
    named = &inputs[i];
  }
  if (!why && !pattern) return CLI_EXIT_OK;
  // The name with its control characters named, so that the message stays
  // one line.
  const std::string shown = ShortenedText(VisibleText(*named));
  const std::string reason = why ? std::string("it holds ") + why + ", which Make or Ninja cannot read in a file name"
                                 : std::string("Make would read its '[' as a pattern that other files match");
  const std::string text =
      "--depfile: the dependency file cannot name " + shown + ": " + reason + "; rename it or leave --depfile out";
  return UsageError(err, text.c_str());
}

namespace {

int WriteNothing(HANDLE, LPCSTR, void *) { return 1; }

}  // namespace

int SaveStamp(const char *path, FILE *err) {
  char reason[ERROR_TEXT_CAPACITY];
  if (SaveFileSafely(path, WriteNothing, nullptr, reason)) return CLI_EXIT_OK;
  return WriteError(err, path, reason);
}
