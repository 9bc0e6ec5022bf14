// The bank command.
#ifndef QUENDREL_CLI_BANK_COMMAND_H
#define QUENDREL_CLI_BANK_COMMAND_H

#include <stdio.h>

#include "cli_options.h"

// The sounds of the manifest converted on threads threads (0: one for each
// processor) and written as one C unit.
int RunBank(const CliOptions *options, unsigned threads, FILE *err);

#endif
