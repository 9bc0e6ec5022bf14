// The loop of a WAV file: the first loop of its smpl chunk, which samplers,
// trackers and sound editors write before or after the data chunk. Its start
// and end are frames, the end inclusive.
#ifndef QUENDREL_SOUND_SAMPLE_LOOP_H
#define QUENDREL_SOUND_SAMPLE_LOOP_H

#include "sound_data.h"

// Bytes of a smpl chunk's body with one loop: the sampler's nine fields and
// the loop's six.
constexpr DWORD SAMPLE_LOOP_CHUNK_BODY = 60;

// Looks through every chunk of the length bytes of image for the last smpl
// chunk and, when its first loop's start is not after its end, sets the
// record's LoopFound, LoopFirst and LoopLast (they are 0 otherwise). A smpl
// chunk too short for the loops and sampler data it states, or with no
// loop, holds no loop: it is passed over as any other malformed optional
// chunk is. The walk reads nothing beyond length bytes and stops at a chunk
// that runs past them.
void ReadSampleLoop(SoundData *sound, const BYTE *image, DWORD length);

// Bytes of such a chunk, its header included.
constexpr DWORD SAMPLE_LOOP_CHUNK_BYTES = 8 + SAMPLE_LOOP_CHUNK_BODY;

// The body of a smpl chunk that states one forward loop of frames first to
// last (inclusive) for a sound at rate, into body (SAMPLE_LOOP_CHUNK_BODY
// bytes).
void MakeSampleLoopBody(BYTE *body, DWORD rate, DWORD first, DWORD last);
// The whole chunk, its id and size first (SAMPLE_LOOP_CHUNK_BYTES bytes).
void MakeSampleLoopChunk(BYTE *chunk, DWORD rate, DWORD first, DWORD last);

#endif
