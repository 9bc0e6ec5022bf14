/*
 * Encodes 16-bit sound into IMA ADPCM blocks by a search that lists its candidates outright and
 * sorts them. ImaAdpcmEncodeBlocksWith cuts the input into blocks and calls a search once per
 * channel; ImaAdpcmReferenceEncode gives it EncodeChannel, which carries a list of paths forward
 * frame by frame, then follows the parent slots back to write the nibbles and the starting step
 * index. A short last block goes to FillBlock after its searches, because it decodes what they
 * wrote to learn where each channel ended.
 */
#include "ima_adpcm_reference.h"

#include <algorithm>
#include <vector>

#include "sound_codec.h"

namespace {

// A path: the decoder's state after it and its squared error.
struct Path {
  int Predictor;
  int Index;
  long long Cost;
};

// A candidate's key: its error (held to 45 bits), the larger step index
// first, then the slot of its path and its nibble.
uint64_t Key(long long cost, int index, int place) {
  // The place takes the low 11 bits, the reversed step index the next 7 and the cost the rest:
  // cost 3, index 88 and place 5 give 3 * 262144 + 5 = 786437. Places differ within a frame, so no
  // two keys are equal and the unstable std::sort still gives one order.
  const uint64_t largest = (1ull << 45) - 1;
  const uint64_t part = (uint64_t)cost < largest ? (uint64_t)cost : largest;
  return part << 18 | (uint64_t)(IMA_ADPCM_LAST_INDEX - index) << 11 | (uint64_t)place;
}

struct Candidate {
  uint64_t Key;
  // A slot in the previous frame's kept list; at the first frame it is the starting step index.
  int Parent;
  int Nibble;
  int Predictor;
  int Index;
  long long Cost;
};

// Every nibble of the sign of the move from every path (both signs on the
// path's own level).
std::vector<Candidate> Candidates(const std::vector<Path> &paths, int target) {
  std::vector<Candidate> all;
  for (size_t p = 0; p < paths.size(); ++p) {
    for (int nibble = 0; nibble < 16; ++nibble) {
      // Bit 8 is the sign, so a path gives 8 candidates, or 16 when the target equals its
      // predictor.
      const int down = nibble & 8;
      if (target > paths[p].Predictor && down) continue;
      if (target < paths[p].Predictor && !down) continue;
      int predictor = paths[p].Predictor, index = paths[p].Index;
      ImaAdpcmSearchStep(nibble, &predictor, &index);
      // Two 16-bit values can lie 65535 apart, whose square overflows int, so the difference is
      // widened before it is multiplied.
      const long long error = (long long)(target - predictor) * (target - predictor);
      const long long cost = paths[p].Cost + error;
      all.push_back(Candidate{Key(cost, index, (int)p * 16 + nibble), (int)p, nibble, predictor, index, cost});
    }
  }
  return all;
}

// Even positions are the low half of a byte and odd ones the high half: position 5 is the high
// half of byte 2. The other half is kept, so the nibbles can be written last to first.
void PutNibble(uint8_t *group, int position, int nibble) {
  uint8_t *byte = group + (position >> 1);
  *byte = position & 1 ? (uint8_t)((*byte & 0x0F) | (nibble << 4)) : (uint8_t)((*byte & 0xF0) | nibble);
}

void EncodeChannel(const int16_t *own, size_t count, int channels, int channel, int width, int opening,
                   uint8_t *out) {
  // The first frame goes into the header and the rest are rounded up to whole groups of 8: 10
  // frames leave 9, hence 16 steps.
  const size_t steps = (count - 1 + 7) / 8 * 8;
  std::vector<Path> paths;
  // Every starting index is open at no cost, and each path's slot equals its index; the header's
  // index relies on that.
  for (int index = 0; index <= IMA_ADPCM_LAST_INDEX; ++index) paths.push_back(Path{own[0], index, 0});
  // Per frame, the kept paths' parents (slots in the frame before) and nibbles.
  std::vector<std::vector<Candidate>> kept(steps + 1);
  for (size_t k = 1; k <= steps; ++k) {
    // Steps past the last frame aim at the last sample again.
    const int target = own[(k < count ? k : count - 1) * (size_t)channels];
    std::vector<Candidate> all = Candidates(paths, target);
    if (k <= (size_t)opening) {
      // The cheapest for every step index, in the order of the indexes.
      std::vector<const Candidate *> least(IMA_ADPCM_LAST_INDEX + 1, nullptr);
      for (const Candidate &c : all)
        if (!least[c.Index] || c.Key < least[c.Index]->Key) least[c.Index] = &c;
      for (const Candidate *c : least)
        if (c) kept[k].push_back(*c);
      // An opening as long as the whole search ends here, so slot 0 must already hold the least
      // key for the walk back.
      if (k == (size_t)opening)
        std::sort(kept[k].begin(), kept[k].end(), [](const Candidate &a, const Candidate &b) { return a.Key < b.Key; });
    } else {
      std::sort(all.begin(), all.end(), [](const Candidate &a, const Candidate &b) { return a.Key < b.Key; });
      for (size_t i = 0; i < all.size() && i < (size_t)width; ++i) {
        bool seen = false;
        // The candidates come in key order, so the one kept for a state is its cheapest.
        for (const Candidate &c : kept[k]) seen |= c.Predictor == all[i].Predictor && c.Index == all[i].Index;
        if (!seen) kept[k].push_back(all[i]);
      }
    }
    std::vector<Path> next;
    for (const Candidate &c : kept[k]) next.push_back(Path{c.Predictor, c.Index, c.Cost});
    paths.swap(next);
  }
  // Back from the first path's end; with no frame after the header the
  // index is 0.
  int slot = 0;
  for (size_t k = steps; k >= 1; --k) {
    const size_t frame = k - 1;
    // Groups of 4 bytes alternate between channels after the headers: for channel 1 of 2, frame 9
    // lies in the group at 8 + (1 * 2 + 1) * 4 = 20.
    uint8_t *group = out + 4 * channels + (frame / 8 * (size_t)channels + (size_t)channel) * 4;
    PutNibble(group, (int)(frame % 8), kept[k][slot].Nibble);
    slot = kept[k][slot].Parent;
  }
  uint8_t *header = out + 4 * channel;
  header[0] = (uint8_t)(own[0] & 0xFF);
  header[1] = (uint8_t)((own[0] >> 8) & 0xFF);
  header[2] = (uint8_t)(steps ? slot : 0);
  header[3] = 0;
}

// The last block's rest after the groups of its frames: each channel's
// nibbles nearest its last decoded sample.
void FillBlock(uint8_t *block, size_t used, int channels, int blockBytes) {
  const size_t group = 4 * (size_t)channels;
  const size_t usedGroups = (used - group) / group, groups = ((size_t)blockBytes - group) / group;
  for (int c = 0; c < channels; ++c) {
    int predictor = (int16_t)(uint16_t)(block[4 * c] | block[4 * c + 1] << 8);
    int index = block[4 * c + 2];
    for (size_t g = 0; g < usedGroups; ++g) {
      const uint8_t *bytes = block + group + (g * (size_t)channels + (size_t)c) * 4;
      for (int position = 0; position < 8; ++position)
        ImaAdpcmDecodeNibble((bytes[position / 2] >> (4 * (position & 1))) & 15, &predictor, &index);
    }
    // The target stays fixed while the predictor moves, so the errors of the filling do not add up
    // to a drift.
    const int held = predictor;
    for (size_t g = usedGroups; g < groups; ++g) {
      uint8_t *bytes = block + group + (g * (size_t)channels + (size_t)c) * 4;
      for (int position = 0; position < 8; ++position) {
        int best = 0;
        long long bestError = -1;
        for (int nibble = 0; nibble < 16; ++nibble) {
          int p = predictor, i = index;
          const int decoded = ImaAdpcmDecodeNibble(nibble, &p, &i);
          const long long e = (long long)(held - decoded) * (held - decoded);
          // The strict comparison leaves a tie to the lower nibble; -1 marks that none has been
          // tried.
          if (bestError < 0 || e < bestError) {
            bestError = e;
            best = nibble;
          }
        }
        ImaAdpcmDecodeNibble(best, &predictor, &index);
        PutNibble(bytes, position, best);
      }
    }
  }
}

}  // namespace

void ImaAdpcmEncodeBlocksWith(const int16_t *samples, size_t frames, int channels, int blockBytes,
                              const ImaAdpcmChannelSearch &search, uint8_t *out) {
  const size_t perBlock = ImaAdpcmFramesPerBlock(channels, blockBytes);
  if (perBlock == 0) return;
  for (size_t first = 0; first < frames; first += perBlock) {
    const size_t count = frames - first < perBlock ? frames - first : perBlock;
    uint8_t *block = out + first / perBlock * (size_t)blockBytes;
    for (int c = 0; c < channels; ++c) search(samples + first * (size_t)channels + c, count, channels, c, block);
    // The used size counts the headers and the whole groups EncodeChannel wrote, so its rounding
    // must match the one there: 10 mono frames use 4 * (1 + 2) = 12 bytes.
    if (count < perBlock) FillBlock(block, (size_t)(4 * channels) * (1 + (count - 1 + 7) / 8), channels, blockBytes);
  }
}

void ImaAdpcmReferenceEncode(const int16_t *samples, size_t frames, int channels, int blockBytes,
                             ImaAdpcmEffort effort, uint8_t *out) {
  const int width = effort == IMA_ADPCM_EFFORT_FAST ? 2 : 8;
  const int opening = effort == IMA_ADPCM_EFFORT_FAST ? 4 : 8;
  ImaAdpcmEncodeBlocksWith(samples, frames, channels, blockBytes,
                           [&](const int16_t *own, size_t count, int stride, int channel, uint8_t *block) {
                             EncodeChannel(own, count, stride, channel, width, opening, block);
                           },
                           out);
}
