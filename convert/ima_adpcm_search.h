// The IMA ADPCM encoder's search (convert/ only): the nibbles of one channel
// of a block and the step index of its header, from a search over the paths
// the decoder can take through the block, kept to those of least squared
// error (ima_adpcm.h says what it finds; the search's notes say how).
#ifndef QUENDREL_CONVERT_IMA_ADPCM_SEARCH_H
#define QUENDREL_CONVERT_IMA_ADPCM_SEARCH_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "ima_adpcm.h"

// The search's scratch, kept from block to block: per frame of a block, the
// kept paths' nibbles and the slots of their parents, and the targets.
struct ImaAdpcmSearchScratch {
  std::vector<uint8_t> Nibbles;
  std::vector<uint8_t> Parents;
  std::vector<int> Targets;
};

// Channel channel of a block: the frames at own, channels apart, count of
// them (1 .. per block), searched at effort into the header and the groups
// of the block at out. The header's sample is the first frame; the search
// follows the sound to the end of the last group, whose padding after the
// last frame aims at the last sample.
void ImaAdpcmSearchChannel(const int16_t *own, size_t count, int channels, int channel, ImaAdpcmEffort effort,
                           uint8_t *out, ImaAdpcmSearchScratch *scratch);

#endif
