// Saving quendrel-cli's outputs.
#include "cli_outputs.h"

namespace {

// Both savers take one path: the text travels by address through the untyped context, and this
// callback turns it back into a string.
int WriteText(HANDLE file, LPCSTR, void *context) {
  const std::string *text = (const std::string *)context;
  DWORD written = 0;
  // Empty text succeeds without a write; a short write counts as failure.
  return text->empty() || (WriteFile(file, text->data(), (DWORD)text->size(), &written, nullptr) &&
                           written == (DWORD)text->size());
}

}  // namespace

int SaveOutput(LPCSTR path, SaveWriter writer, void *context, char *reason) {
  return SaveFileIfChanged(path, writer, context, reason, nullptr);
}

int SaveTextIfChanged(LPCSTR path, const std::string &text, char *reason) {
  return SaveOutput(path, WriteText, (void *)&text, reason);
}
