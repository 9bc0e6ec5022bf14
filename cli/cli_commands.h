// quendrel-cli as a function: parses the command line, reads the file with
// the program's reader, mixes it with the program's mixer and writes it with
// the program's writers. Messages go to err as "quendrel-cli: FILE: text".
#ifndef QUENDREL_CLI_CLI_COMMANDS_H
#define QUENDREL_CLI_CLI_COMMANDS_H

#include <stdio.h>

#include "cli_errors.h"

// sourceDateEpoch is the value of SOURCE_DATE_EPOCH, null when it is not set.
int RunCli(int argc, char **argv, const char *sourceDateEpoch, FILE *out, FILE *err);

#endif
