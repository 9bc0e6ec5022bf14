// The inputs that quendrel-cli converts beyond what the window mixes: 32-bit
// integer PCM, 32- and 64-bit IEEE float (format 3, or extensible with the
// float sub-format) and PCM of fewer bits than its 16- or 24-bit container
// (12 or 20 bits, say). The window's reader refuses float files and reads
// the others as silence; here float files are read by a walk of their own,
// and every wide original is widened into a 24-bit record for the mixer.
#ifndef QUENDREL_CLI_WIDE_INPUT_H
#define QUENDREL_CLI_WIDE_INPUT_H

#include <stddef.h>

#include "sound_data.h"

#define WAVE_FORMAT_IEEE_FLOAT_TAG 3

// Fills the zeroed sound (FileImage set to the image of length bytes) from a
// float file: its format fields, data chunk and frames, as ParseWave fills a
// PCM file. 1 when the image is a float file of 32- or 64-bit samples and 1
// to 8 channels with a data chunk; 0 otherwise (the sound is then to be
// zeroed and parsed by ParseWave as before).
int ParseFloatWave(SoundData *sound, DWORD length);

// 1 when the original, as read, is one of the wide inputs above.
int IsWideInput(const SoundData *original);

// What the widening did to the samples' level.
typedef struct WideningResult {
  double Gain;     // the gain the samples were widened with: 1, or below it for a normalised float with overs
  size_t Clipped;  // float samples beyond full scale (overs) held at it
} WideningResult;

// Makes widened (zeroed by the caller) a 24-bit PCM record of the wide
// original's frames, in a global block of its own that FreeSoundData
// releases: 32-bit integers keep their top 24 bits, floats are scaled by
// 2^23 and held to full scale (NaN is silence); a sample in a wider
// container is read as the container's width (its low bits are padding).
// With normalize, a float original with overs (samples beyond 1.0 or -1.0)
// is scaled instead so that its peak takes the top of the range, and no
// sample is clipped: the chain's gain is to come, and a clipped over it
// could not take back. The markers span the sound. 0 when the block cannot
// be had.
int WidenOriginal(const SoundData *original, SoundData *widened, int normalize, WideningResult *result);

#endif
