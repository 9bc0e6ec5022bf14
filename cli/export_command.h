// The c and wav commands.
#ifndef QUENDREL_CLI_EXPORT_COMMAND_H
#define QUENDREL_CLI_EXPORT_COMMAND_H

#include <stdio.h>

#include "cli_options.h"

// Reads the file, mixes the section (or the whole sound, for wav), takes it
// through the conversion chain when an option asks for it, and writes the
// command's files.
int RunExport(const CliOptions *options, FILE *err);

#endif
