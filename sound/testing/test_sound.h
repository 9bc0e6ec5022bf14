// Tests only: a SoundData record made for a test, in place of one filled in
// by hand. It is a valid PCM sound as the mixer leaves a mix: the RIFF, WAVE,
// fmt and data ids found, a 16-byte fmt, block align and byte rate derived
// from the format, sample data at offset 44, the whole sound marked, and
// DataSize frames x channels x bytes per sample.
#ifndef QUENDREL_SOUND_TESTING_TEST_SOUND_H
#define QUENDREL_SOUND_TESTING_TEST_SOUND_H

#include "sound_data.h"
#include "wav_test_files.h"

constexpr DWORD TestSoundRate = 22050;

// The record owns a copy of sampleBytes (padded to DataSize with zeros, plus
// one zero byte, as the mixer allocates its block); FreeSoundData releases it.
SoundData MakeTestSound(int bits, int channels, int frames, const Bytes &sampleBytes,
                        DWORD rate = TestSoundRate);
// The record points at the caller's samples, which must outlive it; it owns
// nothing, so it must not be handed to FreeSoundData.
SoundData TestSoundOver(int bits, int channels, int frames, BYTE *samples,
                        DWORD rate = TestSoundRate);

#endif
