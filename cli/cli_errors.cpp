// quendrel-cli's messages on standard error.
#include "cli_errors.h"

#include "cli_options.h"
#include "console_text.h"
#include "message_text.h"

int UsageError(FILE *err, const char *text) {
  PrintText(err, "%s: %s\nTry '%s --help' for more information.\n", CLI_PROGRAM_NAME, text, CLI_PROGRAM_NAME);
  return CLI_EXIT_USAGE;
}

int FileError(FILE *err, const char *path, const char *text) {
  FileWarning(err, path, text);
  return CLI_EXIT_FILE;
}

void FileWarning(FILE *err, const char *path, const char *text) {
  PrintText(err, "%s: %s: %s\n", CLI_PROGRAM_NAME, ShortenedText(path).c_str(), text);
}

// "could not write PATH: reason", the reason left out where the system gave
// none.
int WriteError(FILE *err, const char *path, const char *reason) {
  const std::string shown = ShortenedText(path);
  if (reason[0]) PrintText(err, "%s: could not write %s: %s\n", CLI_PROGRAM_NAME, shown.c_str(), reason);
  else PrintText(err, "%s: could not write %s\n", CLI_PROGRAM_NAME, shown.c_str());
  return CLI_EXIT_FILE;
}
