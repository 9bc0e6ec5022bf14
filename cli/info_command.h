// The info command.
#ifndef QUENDREL_CLI_INFO_COMMAND_H
#define QUENDREL_CLI_INFO_COMMAND_H

#include <stdio.h>

#include "cli_options.h"

// The info lines of the file, and with output options the output's: its
// frames, rate, channels, bits, codec and bytes of data after the section,
// the trim and the rate, counted without encoding anything.
int RunInfo(const CliOptions *options, FILE *out, FILE *err);

#endif
