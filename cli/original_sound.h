// The input sound as the c, wav and info commands read it: the original
// over the input's image, as the window's Open reads it, then made ready
// for the mix the command line asks for.
#ifndef QUENDREL_CLI_ORIGINAL_SOUND_H
#define QUENDREL_CLI_ORIGINAL_SOUND_H

#include <stdio.h>

#include "cli_options.h"
#include "input_image.h"
#include "mix_settings.h"
#include "sound_data.h"

// The original's samples lie in the input's image, which the original does
// not own: it is released here, never by FreeSoundData. A widened original
// (no image) owns its block.
void ReleaseOriginal(SoundData *original, InputImage *input);

// Reads the file into the zeroed original as the Open command does, over the
// input's image. 0 when it cannot be read or is refused, with the message
// already printed.
int ReadOriginal(const char *path, SoundData *original, InputImage *input, FILE *err);

// The read original made ready for the mix: decoded when it is mu-law or
// IMA ADPCM, widened when it is a wide input, its width checked, the mix settings and the section chosen; chain
// is 1 when the conversion chain is to be used. 0 with the message printed,
// and the original released, when the file does not allow it.
int PrepareOriginal(const CliOptions *options, SoundData *original, InputImage *input, MixSettings *settings,
                    int *first, int *last, int *chain, FILE *err);

// The original cut to frames first to last: a record whose samples and
// frame count are the section's alone, so that mixing it costs what the
// section costs. Its mix is the section of the whole file's mix.
SoundData SectionOf(const SoundData *original, int first, int last);

#endif
