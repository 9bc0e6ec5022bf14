// Saving a mix as a canonical PCM WAV file (44-byte header, then the samples).
#ifndef QUENDREL_SOUND_WAV_WRITER_H
#define QUENDREL_SOUND_WAV_WRITER_H

#include "sound_data.h"

// Nonzero when the whole file was written, 0 otherwise.
int WriteWaveFile(LPCSTR path, const SoundData *sound);
// The same bytes into a file or stream that is open for writing (standard
// output, a pipe): the header, then the samples from where they lie, with no
// copy of them. The handle stays open. Nonzero when all were written.
int WriteWaveToHandle(HANDLE file, const SoundData *sound);

#endif
