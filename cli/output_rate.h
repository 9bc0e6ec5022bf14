// The rate the output is written at, and what --fit says of it.
#ifndef QUENDREL_CLI_OUTPUT_RATE_H
#define QUENDREL_CLI_OUTPUT_RATE_H

#include <stdio.h>

#include "cli_options.h"
#include "conversion_chain.h"

// The flash of the code --count-code counts for the options' target and
// codec: the decoder's, withPlayer 1 the player's as well (0 where the
// player does not take the codec).
unsigned long CountedCodeBytes(const CliOptions *options, int withPlayer);

// The rate of the output: --rate, the rate --fit finds (said on standard
// error), or the mix's. 0 with the message printed when --fit cannot fit or
// the mix's rate is one the resampler does not convert from.
int ChooseRate(const CliOptions *options, const ConvertedSound *converted, unsigned *rate, FILE *err);

#endif
