// How quendrel-cli saves its files: through the safe save, and an output
// whose new bytes are the ones the file already holds is left as it is, its
// time stamp too, so that a build does not redo what depends on it.
#ifndef QUENDREL_CLI_CLI_OUTPUTS_H
#define QUENDREL_CLI_CLI_OUTPUTS_H

#include <string>

#include "safe_save.h"

// SaveFileSafely, leaving a file whose bytes would not change untouched
// (SaveFileIfChanged).
int SaveOutput(LPCSTR path, SaveWriter writer, void *context, char *reason);

// Saves text as the whole file at path, as SaveOutput does.
int SaveTextIfChanged(LPCSTR path, const std::string &text, char *reason);

#endif
