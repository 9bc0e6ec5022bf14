// The files a c or wav command line names, checked against each other.
#ifndef QUENDREL_CLI_DISTINCT_OUTPUTS_H
#define QUENDREL_CLI_DISTINCT_OUTPUTS_H

#include <stdio.h>

#include "cli_options.h"

// An output that is the input file, or the C file and its header that are
// (or would be) one file, however they are named, is refused before anything
// is read or written. 1 when the files are distinct.
int OutputsAreOtherFiles(const CliOptions *options, FILE *err);

#endif
