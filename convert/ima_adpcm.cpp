#include "ima_adpcm.h"

#include <vector>

#include "parallel_work.h"
#include "sound_codec.h"

namespace {

const int kSteps[IMA_ADPCM_LAST_INDEX + 1] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

const int kIndexMoves[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

inline int Clip16(int value) { return value < -32768 ? -32768 : value > 32767 ? 32767 : value; }
inline int ClipIndex(int index) { return index < 0 ? 0 : index > IMA_ADPCM_LAST_INDEX ? IMA_ADPCM_LAST_INDEX : index; }

inline int Difference(int step, int magnitude) {
  int d = step >> 3;
  if (magnitude & 4) d += step;
  if (magnitude & 2) d += step >> 1;
  if (magnitude & 1) d += step >> 2;
  return d;
}

// One channel's decoder: its predictor and step index.
struct Channel {
  int Predictor;
  int Index;
};

inline int Reconstructed(const Channel &channel, int nibble) {
  int d = Difference(kSteps[channel.Index], nibble & 7);
  return Clip16(nibble & 8 ? channel.Predictor - d : channel.Predictor + d);
}

inline void Apply(Channel *channel, int nibble) {
  channel->Predictor = Reconstructed(*channel, nibble);
  channel->Index = ClipIndex(channel->Index + kIndexMoves[nibble & 7]);
}

inline long long Squared(int value) { return (long long)value * value; }

// The differences each nibble's magnitude moves the predictor by, per
// index: the decoder's sums of the step's parts, worked out once.
struct DifferenceTable {
  int Values[IMA_ADPCM_LAST_INDEX + 1][8];
  DifferenceTable() {
    for (int index = 0; index <= IMA_ADPCM_LAST_INDEX; ++index) {
      for (int magnitude = 0; magnitude < 8; ++magnitude) Values[index][magnitude] = Difference(kSteps[index], magnitude);
    }
  }
};
const DifferenceTable kDifferences;

// A path through the block the search keeps: the decoder's state after it
// and the squared error it has collected.
struct Path {
  int Predictor;
  int Index;
  long long Cost;
};

// The search keeps the paths of least error at each frame (8 of them)
// (two that reach the same state are one), and tries from each the nibbles
// of the sign of the move: a nibble of the other sign changes the index
// alike and lands farther away (but where the predictor is on the target).
// It starts from all 89 step indexes and over a block's first
// frames (8 of them) keeps, for every step index, the cheapest path that
// reaches it, so that the header's index is chosen once the sound has shown
// what it needs. Measured on tones, sweeps, drums and a buzz: of what
// keeping a path for every state gains over the nearest nibble alone, 8
// paths get four fifths and more, in about a twentieth of its time; trying
// both signs everywhere gains nothing. The opening by step index follows
// the sound closer than one of the 89 cheapest states did (up to 0.6 dB on
// those sounds and 0.1 dB on music in blocks of 256 bytes), in a fraction
// of its time.
// The fast effort keeps 2 paths and opens over 4 frames: on the benchmark's
// music at 8 kHz, 3.4 times as fast, 0.84 dB below the best search (still
// above SoX's and ffmpeg's encoders).
struct SearchEffort {
  int Width;          // the paths kept at each frame
  int OpeningFrames;  // the frames of a block's opening
};
const SearchEffort kBest = {8, 8};
const SearchEffort kFast = {2, 4};
const int kMaxWidth = IMA_ADPCM_LAST_INDEX + 1;
// A candidate's sort key: its error, then (for the same error) the larger
// step index first, as it can follow what comes more quickly, then its
// place (the slot of the path it continues and its nibble), so that the
// choice never depends on the order the candidates are looked at in. The
// error is held to 45 bits (2^32 a frame, 2^48 a block at most): paths that
// bad are never kept over better ones.
const int kPlaceBits = 11;  // 89 x 16 places
const int kIndexBits = 7;
const int kCostShift = kIndexBits + kPlaceBits;
const uint64_t kLargestCost = (1ull << 45) - 1;
inline uint64_t CostPart(long long cost) { return (uint64_t)cost < kLargestCost ? (uint64_t)cost : kLargestCost; }
inline uint64_t Key(long long cost, int index, int place) {
  return CostPart(cost) << kCostShift | (uint64_t)(IMA_ADPCM_LAST_INDEX - index) << kPlaceBits | (uint64_t)place;
}

// The cheapest candidates of one frame, at most Width of them, sorted by
// their keys as they come: most candidates fall at the first comparison. A
// candidate is its key, whose place says how it is reached, and its state
// (predictor and index, 16 + 7 bits). Two of one state are both held and
// leave it a path short for a frame (Distinct drops the second), which
// measures no worse than holding more.
struct Cheapest {
  uint64_t Keys[kMaxWidth];
  uint32_t States[kMaxWidth];
  int Count;
  int Width;
  uint64_t Limit;  // the key a candidate must be below to be held
  void Start(int width) {
    Count = 0;
    Width = width;
    Limit = ~0ull;
  }
  // The error a candidate must not pass to be held.
  uint64_t Bound() const { return Limit >> kCostShift; }
  void Offer(uint64_t key, uint32_t state) {
    if (key >= Limit) return;
    int at = Count < Width ? Count++ : Count - 1;
    while (at > 0 && Keys[at - 1] > key) {
      Keys[at] = Keys[at - 1];
      States[at] = States[at - 1];
      --at;
    }
    Keys[at] = key;
    States[at] = state;
    if (Count == Width) Limit = Keys[Count - 1];
  }
  // Each state once, its cheapest.
  void Distinct() {
    int kept = 0;
    for (int i = 0; i < Count; ++i) {
      int seen = 0;
      for (int j = 0; j < kept; ++j) seen |= States[j] == States[i];
      if (seen) continue;
      Keys[kept] = Keys[i];
      States[kept++] = States[i];
    }
    Count = kept;
  }
};

// The decoder's state after the nibble of magnitude magnitude and sign sign
// (8: down), as the search follows it: through the table of differences.
inline Channel SearchMove(int predictor, int index, int sign, int magnitude) {
  const int d = kDifferences.Values[index][magnitude];
  return Channel{Clip16(sign ? predictor - d : predictor + d), ClipIndex(index + kIndexMoves[magnitude])};
}

// The nibble of magnitude magnitude and sign sign from path from (in slot
// slot) towards target, offered; returns its error.
inline long long OfferNibble(Cheapest *cheapest, const Path &from, int slot, int sign, int magnitude, int target) {
  const Channel next = SearchMove(from.Predictor, from.Index, sign, magnitude);
  const long long cost = from.Cost + Squared(target - next.Predictor);
  if (CostPart(cost) <= cheapest->Bound()) {
    cheapest->Offer(Key(cost, next.Index, slot * 16 + (sign | magnitude)),
                    (uint32_t)(next.Predictor + 32768) << 7 | (uint32_t)next.Index);
  }
  return cost;
}

// The magnitude whose move lies nearest distance (0 or more) at a step of
// the differences given.
inline int NearestMagnitude(const int *differences, int distance) {
  int m = differences[4] <= distance ? 4 : 0;
  if (differences[m + 2] <= distance) m += 2;
  if (differences[m + 1] <= distance) m += 1;
  if (m < 7 && differences[m + 1] - distance < distance - differences[m]) ++m;
  return m;
}

inline void PutNibble(uint8_t *group, int position, int nibble) {
  uint8_t *byte = group + (position >> 1);
  *byte = position & 1 ? (uint8_t)((*byte & 0x0F) | (nibble << 4)) : (uint8_t)((*byte & 0xF0) | nibble);
}

// The encoder's scratch, kept from block to block: per frame of a block, the
// kept paths' nibbles and the slots of their parents.
struct Search {
  std::vector<uint8_t> Nibbles;
  std::vector<uint8_t> Parents;
  std::vector<int> Targets;
};

// A frame of a block's opening: from every path, every nibble of the sign
// of the move, and for each step index the cheapest path that reaches it,
// so that no index the header might need is lost while the sound shows
// which it is. Into cheapest, sorted by their keys when sorted is nonzero
// (the opening's frames take their paths in any order).
void OpenFrame(const Path *current, int currentCount, int target, int sorted, Cheapest *cheapest) {
  uint64_t keys[kMaxWidth];
  uint32_t states[kMaxWidth];
  for (int index = 0; index < kMaxWidth; ++index) keys[index] = ~0ull;
  for (int p = 0; p < currentCount; ++p) {
    const Path &from = current[p];
    const int firstSign = target < from.Predictor ? 8 : 0;
    const int lastSign = target == from.Predictor ? 8 : firstSign;
    for (int sign = firstSign; sign <= lastSign; sign += 8) {
      for (int m = 0; m < 8; ++m) {
        const Channel next = SearchMove(from.Predictor, from.Index, sign, m);
        const uint64_t key = Key(from.Cost + Squared(target - next.Predictor), next.Index, p * 16 + (sign | m));
        if (key < keys[next.Index]) {
          keys[next.Index] = key;
          states[next.Index] = (uint32_t)(next.Predictor + 32768) << 7 | (uint32_t)next.Index;
        }
      }
    }
  }
  cheapest->Start(kMaxWidth);
  for (int index = 0; index < kMaxWidth; ++index) {
    if (keys[index] == ~0ull) continue;
    cheapest->Keys[cheapest->Count] = keys[index];
    cheapest->States[cheapest->Count++] = states[index];
  }
  // Sorted by key, the states along.
  for (int i = 1; sorted && i < cheapest->Count; ++i) {
    const uint64_t key = cheapest->Keys[i];
    const uint32_t state = cheapest->States[i];
    int at = i;
    while (at > 0 && cheapest->Keys[at - 1] > key) {
      cheapest->Keys[at] = cheapest->Keys[at - 1];
      cheapest->States[at] = cheapest->States[at - 1];
      --at;
    }
    cheapest->Keys[at] = key;
    cheapest->States[at] = state;
  }
}

// One channel of a block: the frames at own, stride apart, count of them
// (1 .. per block), into the block at out. The header's sample is the first
// frame; the search starts from all 89 step indexes and follows the paths of
// least squared error to the end of the last group, whose padding after the
// last frame aims at the last sample.
void EncodeChannel(const int16_t *own, size_t count, int channels, int channel, const SearchEffort &effort,
                   uint8_t *out, Search *search) {
  const size_t steps = (count - 1 + 7) / 8 * 8;
  const int stride = kMaxWidth;
  search->Targets.resize(steps + 1);
  for (size_t k = 0; k <= steps; ++k) search->Targets[k] = own[(k < count ? k : count - 1) * (size_t)channels];
  search->Nibbles.resize((steps + 1) * (size_t)stride);
  search->Parents.resize((steps + 1) * (size_t)stride);

  Path current[kMaxWidth];
  int currentCount = kMaxWidth;
  for (int index = 0; index <= IMA_ADPCM_LAST_INDEX; ++index) current[index] = Path{own[0], index, 0};
  Cheapest cheapest;
  int nearest[kMaxWidth][2];
  for (size_t k = 1; k <= steps; ++k) {
    const int target = search->Targets[k];
    if (k <= (size_t)effort.OpeningFrames) {
      OpenFrame(current, currentCount, target, k == (size_t)effort.OpeningFrames, &cheapest);
    } else {
      cheapest.Start(effort.Width);
      // The paths come cheapest first, and a nibble's error grows with its
      // distance from the nearest one's on either side: first the nearest
      // nibble of each path, then the others about it, each run stopping where
      // nothing further can be held.
      int tried = 0;
      for (; tried < currentCount && CostPart(current[tried].Cost) <= cheapest.Bound(); ++tried) {
        const Path &from = current[tried];
        // On the sound's level both signs are tried: at the end of the range
        // the nibble that pushes past it is held there, and lets the step grow.
        const int firstSign = target < from.Predictor ? 8 : 0;
        const int lastSign = target == from.Predictor ? 8 : firstSign;
        for (int sign = firstSign; sign <= lastSign; sign += 8) {
          const int distance = sign ? from.Predictor - target : target - from.Predictor;
          const int m = NearestMagnitude(kDifferences.Values[from.Index], distance);
          nearest[tried][sign >> 3] = m;
          OfferNibble(&cheapest, from, tried, sign, m, target);
        }
      }
      for (int p = 0; p < tried && CostPart(current[p].Cost) <= cheapest.Bound(); ++p) {
        const Path &from = current[p];
        const int firstSign = target < from.Predictor ? 8 : 0;
        const int lastSign = target == from.Predictor ? 8 : firstSign;
        for (int sign = firstSign; sign <= lastSign; sign += 8) {
          const int m = nearest[p][sign >> 3];
          for (int magnitude = m - 1; magnitude >= 0; --magnitude)
            if (CostPart(OfferNibble(&cheapest, from, p, sign, magnitude, target)) > cheapest.Bound()) break;
          for (int magnitude = m + 1; magnitude < 8; ++magnitude)
            if (CostPart(OfferNibble(&cheapest, from, p, sign, magnitude, target)) > cheapest.Bound()) break;
        }
      }
      cheapest.Distinct();
    }
    uint8_t *nibbles = &search->Nibbles[k * (size_t)stride];
    uint8_t *parents = &search->Parents[k * (size_t)stride];
    // The paths kept, from the places of their keys.
    Path next[kMaxWidth];
    for (int j = 0; j < cheapest.Count; ++j) {
      const int place = (int)(cheapest.Keys[j] & ((1u << kPlaceBits) - 1));
      const uint32_t state = cheapest.States[j];
      const Path &from = current[place >> 4];
      const int predictor = (int)(state >> 7) - 32768;
      next[j] = Path{predictor, (int)(state & 127), from.Cost + Squared(target - predictor)};
      nibbles[j] = (uint8_t)(place & 15);
      parents[j] = (uint8_t)(place >> 4);
    }
    currentCount = cheapest.Count;
    for (int j = 0; j < currentCount; ++j) current[j] = next[j];
  }

  // Back from the best path's end: its nibbles and the index it started at.
  int slot = 0;
  for (size_t k = steps; k >= 1; --k) {
    const size_t frame = k - 1;
    uint8_t *group = out + 4 * channels + (frame / 8 * (size_t)channels + (size_t)channel) * 4;
    PutNibble(group, (int)(frame % 8), search->Nibbles[k * (size_t)stride + (size_t)slot]);
    slot = search->Parents[k * (size_t)stride + (size_t)slot];
  }
  // With no frame after the header the index does not matter: 0.
  uint8_t *header = out + 4 * channel;
  header[0] = (uint8_t)(own[0] & 0xFF);
  header[1] = (uint8_t)((own[0] >> 8) & 0xFF);
  header[2] = (uint8_t)(steps ? slot : 0);
  header[3] = 0;
}

// One block of frames frames (1 .. per block) at out.
void EncodeBlock(const int16_t *samples, size_t frames, int channels, const SearchEffort &effort, uint8_t *out,
                 Search *search) {
  for (int c = 0; c < channels; ++c) EncodeChannel(samples + c, frames, channels, c, effort, out, search);
}

// The blocks a thread takes at a time: enough that a piece costs far more
// than handing it over, few enough that a short sound still spreads.
const size_t kBlocksPerPiece = 16;

inline int LoadS16(const uint8_t *p) { return (int16_t)(uint16_t)(p[0] | (p[1] << 8)); }

// The rest of the last block, from byte used (its headers and the groups
// that hold its frames) to blockBytes: nibbles that keep each channel's
// decoder nearest its last decoded sample, so that a decoder that plays the
// whole block holds the sound's last sample there.
void FillBlock(uint8_t *block, size_t used, int channels, int blockBytes) {
  const size_t group = 4 * (size_t)channels;
  const size_t usedGroups = (used - group) / group, groups = ((size_t)blockBytes - group) / group;
  for (int c = 0; c < channels; ++c) {
    Channel channel = {LoadS16(block + 4 * c), ClipIndex(block[4 * c + 2])};
    for (size_t g = 0; g < usedGroups; ++g) {
      const uint8_t *bytes = block + group + (g * (size_t)channels + (size_t)c) * 4;
      for (int position = 0; position < 8; ++position) Apply(&channel, (bytes[position / 2] >> (4 * (position & 1))) & 15);
    }
    // The nibbles that stay nearest the last sample decoded.
    const int held = channel.Predictor;
    for (size_t g = usedGroups; g < groups; ++g) {
      uint8_t *bytes = block + group + (g * (size_t)channels + (size_t)c) * 4;
      for (int position = 0; position < 8; ++position) {
        int best = 0;
        long long bestError = -1;
        for (int nibble = 0; nibble < 16; ++nibble) {
          long long e = Squared(held - Reconstructed(channel, nibble));
          if (bestError < 0 || e < bestError) {
            bestError = e;
            best = nibble;
          }
        }
        Apply(&channel, best);
        PutNibble(bytes, position, best);
      }
    }
  }
}

}  // namespace

int ImaAdpcmStep(int index) { return kSteps[ClipIndex(index)]; }

int ImaAdpcmDecodeNibble(int nibble, int *predictor, int *index) {
  Channel channel = {Clip16(*predictor), ClipIndex(*index)};
  Apply(&channel, nibble & 15);
  *predictor = channel.Predictor;
  *index = channel.Index;
  return channel.Predictor;
}

int ImaAdpcmSearchStep(int nibble, int *predictor, int *index) {
  const Channel next = SearchMove(Clip16(*predictor), ClipIndex(*index), nibble & 8, nibble & 7);
  *predictor = next.Predictor;
  *index = next.Index;
  return next.Predictor;
}

void ImaAdpcmEncode(const int16_t *samples, size_t frames, int channels, int blockBytes, uint8_t *out) {
  ImaAdpcmEncodeWithEffort(samples, frames, channels, blockBytes, IMA_ADPCM_EFFORT_BEST, out);
}

void ImaAdpcmEncodeWithEffort(const int16_t *samples, size_t frames, int channels, int blockBytes,
                              ImaAdpcmEffort effort, uint8_t *out) {
  const SearchEffort &search = effort == IMA_ADPCM_EFFORT_FAST ? kFast : kBest;
  const size_t perBlock = ImaAdpcmFramesPerBlock(channels, blockBytes);
  if (perBlock == 0 || frames == 0) return;
  // Every block is searched from its own header, so blocks are encoded
  // apart, a run of them a piece, each into its own bytes: the same bytes
  // on any number of threads.
  const size_t blocks = (frames + perBlock - 1) / perBlock;
  const size_t pieces = (blocks + kBlocksPerPiece - 1) / kBlocksPerPiece;
  RunPieces(pieces, [&](size_t piece) {
    Search scratch;
    const size_t firstBlock = piece * kBlocksPerPiece;
    const size_t endBlock = firstBlock + kBlocksPerPiece < blocks ? firstBlock + kBlocksPerPiece : blocks;
    for (size_t b = firstBlock; b < endBlock; ++b) {
      const size_t first = b * perBlock;
      const size_t count = frames - first < perBlock ? frames - first : perBlock;
      uint8_t *block = out + b * (size_t)blockBytes;
      EncodeBlock(samples + first * (size_t)channels, count, channels, search, block, &scratch);
      // The last block is whole too: padded from the group of its last
      // frame to its end.
      if (count < perBlock) FillBlock(block, (size_t)(4 * channels) * (1 + (count - 1 + 7) / 8), channels, blockBytes);
    }
  });
}

size_t ImaAdpcmFramesInData(size_t bytes, int channels, int blockBytes) {
  const size_t perBlock = ImaAdpcmFramesPerBlock(channels, blockBytes);
  if (perBlock == 0) return 0;
  const size_t headers = 4 * (size_t)channels;
  size_t frames = bytes / (size_t)blockBytes * perBlock;
  size_t rest = bytes % (size_t)blockBytes;
  if (rest >= headers) frames += 1 + (rest - headers) / headers * 8;
  return frames;
}

size_t ImaAdpcmDecode(const uint8_t *data, size_t bytes, int channels, int blockBytes, size_t frames,
                      size_t first, size_t count, int16_t *out) {
  const size_t perBlock = ImaAdpcmFramesPerBlock(channels, blockBytes);
  if (perBlock == 0 || (!data && bytes)) return 0;
  size_t available = ImaAdpcmFramesInData(bytes, channels, blockBytes);
  if (available > frames) available = frames;
  if (first >= available) return 0;
  if (count > available - first) count = available - first;
  const size_t end = first + count;
  for (size_t blockFirst = first - first % perBlock; blockFirst < end; blockFirst += perBlock) {
    const uint8_t *block = data + blockFirst / perBlock * (size_t)blockBytes;
    // The frames of this block that are asked for: from..to - 1 of it.
    size_t from = blockFirst < first ? first - blockFirst : 0;
    size_t to = end - blockFirst < perBlock ? end - blockFirst : perBlock;
    for (int c = 0; c < channels; ++c) {
      int predictor = LoadS16(block + 4 * c);
      int index = block[4 * c + 2];
      int16_t *sample = out + (blockFirst + from - first) * (size_t)channels + c;
      if (from == 0) {
        *sample = (int16_t)predictor;
        sample += channels;
      }
      for (size_t frame = 1; frame < to; ++frame) {
        const size_t g = (frame - 1) / 8, position = (frame - 1) % 8;
        const uint8_t byte = block[4 * channels + (g * (size_t)channels + (size_t)c) * 4 + position / 2];
        int value = ImaAdpcmDecodeNibble(position & 1 ? byte >> 4 : byte & 15, &predictor, &index);
        if (frame >= from) {
          *sample = (int16_t)value;
          sample += channels;
        }
      }
    }
  }
  return count;
}
