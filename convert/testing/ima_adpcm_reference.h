// Tests only: the IMA ADPCM encoder's search written the plain way, as the
// twin the program's encoder is held to byte for byte. At every frame it
// makes every candidate of every path (each nibble of the sign of the move,
// both signs on the path's own level), works out each one's key in full and
// keeps the cheapest by sorting them all: no bound, no pruning, no vectors.
#ifndef QUENDREL_CONVERT_TESTING_IMA_ADPCM_REFERENCE_H
#define QUENDREL_CONVERT_TESTING_IMA_ADPCM_REFERENCE_H

#include <stddef.h>
#include <stdint.h>

#include <functional>

#include "ima_adpcm.h"

// ImaAdpcmEncodeWithEffort's bytes, on the calling thread: a block's opening
// keeps for every step index the path of least key that reaches it (sorted
// by key at its last frame), every later frame the Width paths of least key,
// each state once; the best path's end is its first slot.
void ImaAdpcmReferenceEncode(const int16_t *samples, size_t frames, int channels, int blockBytes,
                             ImaAdpcmEffort effort, uint8_t *out);

// One channel of a block searched: the frames at own, channels apart, count
// of them (1 .. per block), into channel channel of the block at block.
typedef std::function<void(const int16_t *own, size_t count, int channels, int channel, uint8_t *block)>
    ImaAdpcmChannelSearch;

// ImaAdpcmEncodeWithEffort's layout, on the calling thread, every channel of
// every block from search: the blocks in order, the last one padded the
// plain way.
void ImaAdpcmEncodeBlocksWith(const int16_t *samples, size_t frames, int channels, int blockBytes,
                              const ImaAdpcmChannelSearch &search, uint8_t *out);

#endif
