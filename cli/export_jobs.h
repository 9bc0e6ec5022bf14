// The files of the c and wav commands saved: the C file with its header and
// decoder header, or the WAV file, each through the safe save, to a file or
// to standard output.
#ifndef QUENDREL_CLI_EXPORT_JOBS_H
#define QUENDREL_CLI_EXPORT_JOBS_H

#include <stdio.h>

#include "cli_options.h"
#include "encoded_sound.h"
#include "sound_data.h"
#include "sound_loop.h"
#include "streamed_wave.h"

// Writes the sound (the mix, or the converted section over its record) as
// the command's output, with the header beside a C file.
// A loop (when given and not empty) goes into the target's descriptor and
// macros, and into a WAV file as a smpl chunk after the data.
int WriteOutputs(const CliOptions *options, SoundData *sound, const EncodedSound *encoded, FILE *err,
                 const StreamedWave *streamedWave = nullptr, const SoundLoop *loop = nullptr);

#endif
