// The files of the c and wav commands saved: the C file with its headers,
// or the WAV file, to a file or to standard output, with the dependency
// file, as one chain of safe saves.
#ifndef QUENDREL_CLI_EXPORT_JOBS_H
#define QUENDREL_CLI_EXPORT_JOBS_H

#include <stdio.h>

#include <string>
#include <vector>

#include "cli_options.h"
#include "encoded_sound.h"
#include "sound_data.h"
#include "sound_loop.h"
#include "streamed_wave.h"

// The rule of the command's dependency file: its target (the stamp, or the
// output) and the file it reads (none from standard input).
void ExportDepfileNames(const CliOptions *options, std::string *target, std::vector<std::string> *inputs);

// Writes the sound (the mix, or the converted section over its record) as
// the command's output, with the headers beside a C file and the
// dependency file: each written whole and flushed before any takes its
// place, the dependency file first, so that a file that cannot be written
// replaces none. Prints the message naming the file that failed.
// A loop (when given and not empty) goes into the target's descriptor and
// macros, and into a WAV file as a smpl chunk after the data.
// With produced (today's C file of the chain's PCM, one interleaved array),
// the C file's samples are produced->Produce's, made as they are written,
// and sound's samples are not read.
int WriteOutputs(const CliOptions *options, SoundData *sound, const EncodedSound *encoded, FILE *err,
                 const StreamedWave *streamedWave = nullptr, const SoundLoop *loop = nullptr,
                 const EncodedSound *produced = nullptr);

#endif
