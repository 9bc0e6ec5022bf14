// The warnings of quendrel-cli's steps that change the sound in a way the
// user did not ask for: a step that clipped samples, each count said as SoX
// says it, and a rate above the sound's own. Each is a line
// "quendrel-cli: PATH: Warning: ..." on standard error; the output is
// written all the same and the exit code stays 0.
#ifndef QUENDREL_CLI_CLIP_WARNINGS_H
#define QUENDREL_CLI_CLIP_WARNINGS_H

#include <stddef.h>
#include <stdio.h>

// The steps that can clip.
enum ClipStep {
  CLIP_FLOAT_INPUT,  // floats beyond full scale, read without --normalize
  CLIP_MIX,          // channels summed beyond full scale
  CLIP_RATE,         // the resampler's overs between the samples
  CLIP_DITHER        // the dither's noise at 8 bits' ends
};

// Says that step clipped count samples of the input at path; nothing when
// count is 0.
void WarnClipped(FILE *err, const char *path, ClipStep step, size_t count);

// Says that rate, which --rate asks for, is above the sound's own.
void WarnUpsampled(FILE *err, const char *path, unsigned rate, unsigned ownRate);

#endif
