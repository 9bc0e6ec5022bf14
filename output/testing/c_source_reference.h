// The C source file written the plain way, one fprintf per fragment: what the
// buffered writer is checked against and measured beside.
#ifndef QUENDREL_OUTPUT_TESTING_C_SOURCE_REFERENCE_H
#define QUENDREL_OUTPUT_TESTING_C_SOURCE_REFERENCE_H

#include <stdio.h>

#include "c_source_writer.h"

// Writes the whole file for the given name and date text; 1 when every
// fprintf succeeded.
int ReferenceWriteCSource(FILE *file, const char *fileName, const char *dateText,
                          const SoundData *sound, const ExportOptions *options);

#endif
