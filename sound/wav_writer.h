// Saving a mix as a canonical PCM WAV file (44-byte header, then the samples).
#ifndef QUENDREL_SOUND_WAV_WRITER_H
#define QUENDREL_SOUND_WAV_WRITER_H

#include "sound_data.h"

// Saves the file at path (through SaveFileSafely): nonzero when the whole
// file was written, 0 otherwise, with the file that was there untouched and
// reason (ERROR_TEXT_CAPACITY characters, when not null) holding the
// system's text for what failed, or "" when it gave none.
int WriteWaveFile(LPCSTR path, const SoundData *sound, char *reason = nullptr);
// The same bytes into a file or stream that is open for writing (standard
// output, a pipe): the header, then the samples from where they lie, with no
// copy of them. The handle stays open. Nonzero when all were written.
int WriteWaveToHandle(HANDLE file, const SoundData *sound);
// The same with chunks of afterBytes bytes (an even count: whole chunks,
// each padded) after the data chunk, the RIFF size counting them: a smpl
// chunk of the sound's loop.
int WriteWaveWithChunksToHandle(HANDLE file, const SoundData *sound, const BYTE *after, DWORD afterBytes);
// The 44 bytes WriteWaveToHandle starts with, for a writer that gives the
// samples (DataSize bytes, then a zero byte when DataSize is odd) itself,
// piece by piece. 0, with nothing written, for a record WriteWaveToHandle
// would refuse.
int WriteWaveHeaderToHandle(HANDLE file, const SoundData *sound);
// WriteWaveToHandle as a SaveWriter, its context the sound.
int WriteWaveSaved(HANDLE file, LPCSTR path, void *sound);

#endif
