// The info command's lines: the format fields that the file information
// window prints for the original, one per line, in the window's order
// (first column, then second column) and with its texts.
#ifndef QUENDREL_CLI_INFO_TEXT_H
#define QUENDREL_CLI_INFO_TEXT_H

#include <stdio.h>

#include "sound_data.h"

void PrintSoundInfo(FILE *out, const SoundData *sound);

#endif
