// info --compare: the output's sound in every codec and width, side by side.
#ifndef QUENDREL_CLI_COMPARE_TABLE_H
#define QUENDREL_CLI_COMPARE_TABLE_H

#include <stdio.h>

#include "cli_options.h"

// The file's lines, the output's frames, rate and channels, then one row
// per codec and width (pcm8, pcm16, ulaw, ima-adpcm, qoa): its name as the
// options spell it, its bytes of data, bits a sample and the SNR in dB of
// its decoded sound against the converted 16-bit sound. Each codec is
// encoded in full to measure it.
int RunCompare(const CliOptions *options, FILE *out, FILE *err);

#endif
