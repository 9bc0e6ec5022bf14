#include "ima_adpcm_search.h"

#include <math.h>
#include <string.h>

#include "ima_adpcm_search_build.h"
#include "ima_adpcm_steps.h"

namespace {

// A decoder's state: its predictor and step index.
struct Channel {
  int Predictor;
  int Index;
};

inline long long Squared(int value) { return (long long)value * value; }

// The differences each nibble's magnitude moves the predictor by, per
// index: the decoder's sums of the step's parts, worked out once.
struct DifferenceTable {
  int Values[IMA_ADPCM_LAST_INDEX + 1][8];
  DifferenceTable() {
    for (int index = 0; index <= IMA_ADPCM_LAST_INDEX; ++index) {
      for (int magnitude = 0; magnitude < 8; ++magnitude)
        Values[index][magnitude] = ImaAdpcmDifference(IMA_ADPCM_STEPS[index], magnitude);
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
constexpr SearchEffort kBest = {8, 8};
constexpr SearchEffort kFast = {2, 4};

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
  return Channel{ImaAdpcmClip16(sign ? predictor - d : predictor + d),
                 ImaAdpcmClipIndex(index + IMA_ADPCM_INDEX_MOVES[magnitude])};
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

// The frames after the opening, where the search holds width paths (more
// than half of kLanes, and kLanes at most: the best effort's 8, not the
// fast one's 2) whose costs lie far below the 45 bits of a key: the
// distance from the target of every nibble's move from all paths at once,
// in vector lanes of 16 bits (a path a lane, a vector a magnitude), with no
// branch; then a bound that the width-th cheapest candidate cannot pass (the
// costliest of the paths' nearest nibbles), and only the nibbles within it
// keyed and ranked. Its result is the search's own: the width candidates of
// least key, as Cheapest holds them.
constexpr int kLanes = 8;
const long long kLaneCostLimit = 1ll << 44;
typedef uint16_t Lanes __attribute__((vector_size(16)));


// Bit 8 m + p set where lane p of within[m] is set.
inline uint64_t LaneBits(const Lanes within[8]) {
  uint64_t bits = 0;
#if defined(__SSE2__)
  typedef short Shorts __attribute__((vector_size(16)));
  typedef char Bytes __attribute__((vector_size(16)));
  for (int m = 0; m < 8; m += 2) {
    const Bytes packed = (Bytes)__builtin_ia32_packsswb128((Shorts)within[m], (Shorts)within[m + 1]);
    bits |= (uint64_t)(unsigned)__builtin_ia32_pmovmskb128(packed) << (8 * m);
  }
#else
  for (int m = 0; m < 8; ++m)
    for (int p = 0; p < kLanes; ++p) bits |= (uint64_t)(within[m][p] & 1) << (8 * m + p);
#endif
  return bits;
}

// The whole square root of value, 0 .. 65535^2: the double's square root is
// correctly rounded, and below 2^52 no root of a whole number lies within
// rounding of the next whole number above it; held to it all the same, for
// a library whose root is not.
inline int FloorSqrt(long long value) {
  long long root = (long long)sqrt((double)value);
  if (root * root > value) --root;
  if ((root + 1) * (root + 1) <= value) ++root;
  return (int)root;
}

// The keys of a frame's candidates that can be held, at most 2 x 8 x
// kLanes of them.
struct FrameCandidates {
  uint64_t Keys[2 * 8 * kLanes];
  int Count;
};

void FindCandidates(const Path *current, int count, int target, FrameCandidates *found) {
  Lanes distance, room, step, active = {0, 0, 0, 0, 0, 0, 0, 0};
  int place[kLanes], index[kLanes];
  long long cost[kLanes];
  for (int p = 0; p < kLanes; ++p) {
    const Path &from = current[p < count ? p : 0];
    const int difference = target - from.Predictor;
    place[p] = p * 16 + (difference < 0 ? 8 : 0);
    index[p] = from.Index;
    cost[p] = from.Cost;
    distance[p] = (uint16_t)(difference < 0 ? -difference : difference);
    room[p] = (uint16_t)(difference < 0 ? from.Predictor + 32768 : 32767 - from.Predictor);
    step[p] = (uint16_t)IMA_ADPCM_STEPS[from.Index];
    active[p] = p < count ? 0xFFFF : 0;
  }
  // The move of each magnitude toward the target, held at the end of the
  // range (the decoder's sums of the step's parts, below 2^16), and its
  // distance from the target.
  const Lanes eighth = step >> 3, quarter = step >> 2, half = step >> 1;
  Lanes error[8];
  for (int m = 0; m < 8; ++m) {
    Lanes d = eighth;
    if (m & 4) d += step;
    if (m & 2) d += half;
    if (m & 1) d += quarter;
    const Lanes move = d < room ? d : room;
    error[m] = distance > move ? distance - move : move - distance;
  }
  Lanes nearest = error[0];
  for (int m = 1; m < 8; ++m) nearest = error[m] < nearest ? error[m] : nearest;
  long long bound = 0;
  for (int p = 0; p < count; ++p) {
    const long long c = cost[p] + Squared(nearest[p]);
    bound = c > bound ? c : bound;
  }
  // The farthest each path's nibble may land from the target.
  Lanes reach = {0, 0, 0, 0, 0, 0, 0, 0};
  for (int p = 0; p < count; ++p) {
    const long long spare = bound - cost[p];
    reach[p] = (uint16_t)FloorSqrt(spare < 65535ll * 65535 ? spare : 65535ll * 65535);
  }
  Lanes within[8];
  for (int m = 0; m < 8; ++m) within[m] = (Lanes)(error[m] <= reach) & active;
  int n = 0;
  for (uint64_t bits = LaneBits(within); bits; bits &= bits - 1) {
    const int at = __builtin_ctzll(bits), m = at >> 3, p = at & 7;
    const int to = ImaAdpcmClipIndex(index[p] + IMA_ADPCM_INDEX_MOVES[m]);
    found->Keys[n++] = (uint64_t)(cost[p] + Squared(error[m][p])) << kCostShift |
                       (uint64_t)(IMA_ADPCM_LAST_INDEX - to) << kPlaceBits | (uint64_t)(place[p] + m);
  }
  // On a path's own level the nibbles down are tried too.
  const Lanes level = (Lanes)(distance == 0) & active;
  uint64_t halves[2];
  memcpy(halves, &level, sizeof halves);
  for (int p = 0; (halves[0] | halves[1]) && p < count; ++p) {
    if (distance[p] != 0) continue;
    const int roomDown = current[p].Predictor + 32768;
    for (int m = 0; m < 8; ++m) {
      const int d = kDifferences.Values[index[p]][m];
      const int moved = d < roomDown ? d : roomDown;
      if (moved <= reach[p])
        found->Keys[n++] = Key(cost[p] + Squared(moved), ImaAdpcmClipIndex(index[p] + IMA_ADPCM_INDEX_MOVES[m]),
                               p * 16 + (8 | m));
    }
  }
  found->Count = n;
}

// Eight keys sorted by a network of 19 exchanges, in registers and with no
// branch.
inline void Exchange(uint64_t &a, uint64_t &b) {
  const uint64_t low = a < b ? a : b;
  b = a < b ? b : a;
  a = low;
}

void SortEight(uint64_t *keys) {
  uint64_t k0 = keys[0], k1 = keys[1], k2 = keys[2], k3 = keys[3], k4 = keys[4], k5 = keys[5], k6 = keys[6],
           k7 = keys[7];
  Exchange(k0, k2), Exchange(k1, k3), Exchange(k4, k6), Exchange(k5, k7);
  Exchange(k0, k4), Exchange(k1, k5), Exchange(k2, k6), Exchange(k3, k7);
  Exchange(k0, k1), Exchange(k2, k3), Exchange(k4, k5), Exchange(k6, k7);
  Exchange(k2, k4), Exchange(k3, k5);
  Exchange(k1, k4), Exchange(k3, k6);
  Exchange(k1, k2), Exchange(k3, k4), Exchange(k5, k6);
  keys[0] = k0, keys[1] = k1, keys[2] = k2, keys[3] = k3, keys[4] = k4, keys[5] = k5, keys[6] = k6, keys[7] = k7;
}

// The frame's paths when the lanes can take it, into next (the cheapest
// width candidates by key, each state once, in order), with their nibbles
// and the slots of their parents; their count, or 0 when the lanes cannot
// take the frame.
int SearchFrameInLanes(const Path *current, int count, int width, int target, Path *next, uint8_t *nibbles,
                       uint8_t *parents) {
  // A narrow search fills too few lanes to gain on the plain one.
  if (!kImaAdpcmSearchInLanes || count != width || count > kLanes || 2 * count <= kLanes) return 0;
  if (current[count - 1].Cost >= kLaneCostLimit) return 0;
  FrameCandidates found;
  FindCandidates(current, count, target, &found);
  // Every path's nearest nibble is among them: at least width.
  uint64_t keys[kLanes + 1];
  if (found.Count > 3 * kLanes) {
    Cheapest cheapest;
    cheapest.Start(width);
    for (int i = 0; i < found.Count; ++i) cheapest.Offer(found.Keys[i], 0);
    for (int i = 0; i < width; ++i) keys[i] = cheapest.Keys[i];
  } else if (found.Count == kLanes) {
    SortEight(found.Keys);
    for (int i = 0; i < width; ++i) keys[i] = found.Keys[i];
  } else {
    // Each candidate's rank among them (the keys are distinct): the first
    // width ranks are held, in order; the rest fall in the slot past them.
    for (int i = 0; i < found.Count; ++i) {
      int rank = 0;
      for (int j = 0; j < found.Count; ++j) rank += found.Keys[j] < found.Keys[i];
      keys[rank < width ? rank : width] = found.Keys[i];
    }
  }
  // The paths from the places of their keys; a state held twice is kept
  // once, its cheapest.
  uint32_t states[kLanes];
  int kept = 0;
  for (int i = 0; i < width; ++i) {
    const int place = (int)(keys[i] & ((1u << kPlaceBits) - 1));
    const Path &from = current[place >> 4];
    const Channel moved = SearchMove(from.Predictor, from.Index, place & 8, place & 7);
    states[i] = (uint32_t)(moved.Predictor + 32768) << 7 | (uint32_t)moved.Index;
    int seen = 0;
    for (int j = 0; j < i; ++j) seen |= states[j] == states[i];
    next[kept] = Path{moved.Predictor, moved.Index, (long long)(keys[i] >> kCostShift)};
    nibbles[kept] = (uint8_t)(place & 15);
    parents[kept] = (uint8_t)(place >> 4);
    kept += !seen;
  }
  return kept;
}

// The candidates sorted by key, the states along, when sorted.
void SortByKey(Cheapest *cheapest, int sorted) {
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

// A frame of a block's opening: from every path, every nibble of the sign
// of the move, and for each step index the cheapest path that reaches it,
// so that no index the header might need is lost while the sound shows
// which it is. Into cheapest, in the order of the step indexes, or sorted
// by their keys when sorted is nonzero. current holds a path for every step
// index in their order (each index is reached again at every frame: from
// the one above by a small nibble, and the top one by a large one).
//
// All paths at once, a step index a lane: each candidate's error, its place
// and its predictor make one number, the error above the place (as in a
// key, for the same step index) above the predictor, so that the cheapest
// for a step index is the least of the numbers of the candidates that reach
// it, each a fixed distance away in the table of a magnitude. The error of
// the opening's frames (8 at most) stays below 2^35, which the number holds
// above its 27 bits of place and predictor.
constexpr int kOpeningLanes = 96;  // the 89 step indexes, and room to spare
constexpr int kOpeningMargin = 8;  // lanes of no candidate each side: the farthest a magnitude moves the index
static_assert(kBest.OpeningFrames <= 8 && kFast.OpeningFrames <= 8, "the opening's error fits its numbers");
const int kOpeningPlaceShift = 16, kOpeningCostShift = 27;

// The differences, a magnitude a row, for the opening's lanes.
struct DifferenceRows {
  int Values[8][kOpeningLanes];
  DifferenceRows() {
    for (int m = 0; m < 8; ++m)
      for (int s = 0; s < kOpeningLanes; ++s) Values[m][s] = kDifferences.Values[s <= IMA_ADPCM_LAST_INDEX ? s : 0][m];
  }
};
const DifferenceRows kDifferenceRows;

QUENDREL_SEARCH_CLONES void OpenFrame(const Path *current, int target, int sorted, Cheapest *cheapest) {
  int predictor[kOpeningLanes], distance[kOpeningLanes], room[kOpeningLanes], down[kOpeningLanes];
  long long cost[kOpeningLanes];
  int level = 0;
  for (int s = 0; s < kOpeningLanes; ++s) {
    const Path &from = current[s <= IMA_ADPCM_LAST_INDEX ? s : IMA_ADPCM_LAST_INDEX];
    const int difference = target - from.Predictor;
    predictor[s] = from.Predictor;
    cost[s] = from.Cost;
    down[s] = difference < 0;
    distance[s] = difference < 0 ? -difference : difference;
    room[s] = difference < 0 ? from.Predictor + 32768 : 32767 - from.Predictor;
    level |= difference == 0;
  }
  uint64_t numbers[8][kOpeningMargin + kOpeningLanes + kOpeningMargin];
  for (int m = 0; m < 8; ++m) {
    uint64_t *row = numbers[m] + kOpeningMargin;
    const int *differences = kDifferenceRows.Values[m];
    for (int s = 0; s < kOpeningLanes; ++s) {
      const int move = differences[s] < room[s] ? differences[s] : room[s];
      const int e = distance[s] - move;
      const uint32_t error = (uint32_t)(e < 0 ? -e : e);
      const int next = down[s] ? predictor[s] - move : predictor[s] + move;
      row[s] = (uint64_t)(cost[s] + (long long)((uint64_t)error * error)) << kOpeningCostShift |
               (uint64_t)(s * 16 + (down[s] << 3) + m) << kOpeningPlaceShift | (uint64_t)(next + 32768);
    }
  }
  // On a path's own level the nibbles down are tried too.
  for (int m = 0; level && m < 8; ++m) {
    uint64_t *row = numbers[m] + kOpeningMargin;
    const int *differences = kDifferenceRows.Values[m];
    for (int s = 0; s < kOpeningLanes; ++s) {
      const int move = differences[s] < predictor[s] + 32768 ? differences[s] : predictor[s] + 32768;
      const long long moved = cost[s] + (long long)((uint64_t)(uint32_t)move * (uint32_t)move);
      const uint64_t number = (uint64_t)moved << kOpeningCostShift | (uint64_t)(s * 16 + 8 + m) << kOpeningPlaceShift |
                              (uint64_t)(predictor[s] - move + 32768);
      row[s] = distance[s] == 0 && number < row[s] ? number : row[s];
    }
  }
  for (int m = 0; m < 8; ++m) {
    for (int s = 0; s < kOpeningMargin; ++s) numbers[m][s] = ~0ull;
    for (int s = kOpeningMargin + IMA_ADPCM_LAST_INDEX + 1; s < kOpeningMargin + kOpeningLanes + kOpeningMargin; ++s)
      numbers[m][s] = ~0ull;
  }
  // Step index j is reached from j + 1 by the magnitudes 0 to 3 and from
  // j - 2, j - 4, j - 6 and j - 8 by 4 to 7; the ends of the range also
  // from the indexes that the clip holds there.
  uint64_t least[IMA_ADPCM_LAST_INDEX + 1];
  for (int j = 0; j <= IMA_ADPCM_LAST_INDEX; ++j) {
    const int s = kOpeningMargin + j;
    uint64_t a = numbers[0][s + 1] < numbers[1][s + 1] ? numbers[0][s + 1] : numbers[1][s + 1];
    uint64_t b = numbers[2][s + 1] < numbers[3][s + 1] ? numbers[2][s + 1] : numbers[3][s + 1];
    uint64_t c = numbers[4][s - 2] < numbers[5][s - 4] ? numbers[4][s - 2] : numbers[5][s - 4];
    uint64_t d = numbers[6][s - 6] < numbers[7][s - 8] ? numbers[6][s - 6] : numbers[7][s - 8];
    a = a < b ? a : b;
    c = c < d ? c : d;
    least[j] = a < c ? a : c;
  }
  for (int m = 0; m < 4; ++m)
    least[0] = numbers[m][kOpeningMargin] < least[0] ? numbers[m][kOpeningMargin] : least[0];
  for (int m = 4; m < 8; ++m) {
    for (int s = IMA_ADPCM_LAST_INDEX - 2 * (m - 3) + 1; s <= IMA_ADPCM_LAST_INDEX; ++s) {
      const uint64_t number = numbers[m][kOpeningMargin + s];
      least[IMA_ADPCM_LAST_INDEX] = number < least[IMA_ADPCM_LAST_INDEX] ? number : least[IMA_ADPCM_LAST_INDEX];
    }
  }
  cheapest->Start(kMaxWidth);
  for (int j = 0; j <= IMA_ADPCM_LAST_INDEX; ++j) {
    const uint64_t number = least[j];
    const int place = (int)(number >> kOpeningPlaceShift) & ((1 << kPlaceBits) - 1);
    cheapest->Keys[j] = Key((long long)(number >> kOpeningCostShift), j, place);
    cheapest->States[j] = (uint32_t)(number & 0xFFFF) << 7 | (uint32_t)j;
  }
  cheapest->Count = IMA_ADPCM_LAST_INDEX + 1;
  SortByKey(cheapest, sorted);
}

// A frame of the opening the plain way, path by path: the same paths as
// OpenFrame's, for the builds whose lanes would be done one by one.
void OpenFramePlain(const Path *current, int target, int sorted, Cheapest *cheapest) {
  uint64_t keys[kMaxWidth];
  uint32_t states[kMaxWidth];
  for (int index = 0; index < kMaxWidth; ++index) keys[index] = ~0ull;
  for (int p = 0; p < kMaxWidth; ++p) {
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
    cheapest->Keys[index] = keys[index];
    cheapest->States[index] = states[index];
  }
  cheapest->Count = kMaxWidth;
  SortByKey(cheapest, sorted);
}

// One channel of a block: the frames at own, stride apart, count of them
// (1 .. per block), into the block at out. The header's sample is the first
// frame; the search starts from all 89 step indexes and follows the paths of
// least squared error to the end of the last group, whose padding after the
// last frame aims at the last sample.
void EncodeChannel(const int16_t *own, size_t count, int channels, int channel, const SearchEffort &effort,
                   uint8_t *out, ImaAdpcmSearchScratch *search) {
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
  Path next[kMaxWidth];
  for (size_t k = 1; k <= steps; ++k) {
    const int target = search->Targets[k];
    uint8_t *nibbles = &search->Nibbles[k * (size_t)stride];
    uint8_t *parents = &search->Parents[k * (size_t)stride];
    int laneCount = 0;
    if (k <= (size_t)effort.OpeningFrames) {
      if (kImaAdpcmSearchInLanes) OpenFrame(current, target, k == (size_t)effort.OpeningFrames, &cheapest);
      else OpenFramePlain(current, target, k == (size_t)effort.OpeningFrames, &cheapest);
    } else if ((laneCount = SearchFrameInLanes(current, currentCount, effort.Width, target, next, nibbles, parents))) {
      currentCount = laneCount;
      for (int j = 0; j < currentCount; ++j) current[j] = next[j];
      continue;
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
    // The paths kept, from the places of their keys.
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
    ImaAdpcmPutNibble(group, (int)(frame % 8), search->Nibbles[k * (size_t)stride + (size_t)slot]);
    slot = search->Parents[k * (size_t)stride + (size_t)slot];
  }
  // With no frame after the header the index does not matter: 0.
  uint8_t *header = out + 4 * channel;
  header[0] = (uint8_t)(own[0] & 0xFF);
  header[1] = (uint8_t)((own[0] >> 8) & 0xFF);
  header[2] = (uint8_t)(steps ? slot : 0);
  header[3] = 0;
}

}  // namespace

#if defined(QUENDREL_SEARCH_NAMESPACE)
namespace QUENDREL_SEARCH_NAMESPACE {
#endif

void ImaAdpcmSearchChannel(const int16_t *own, size_t count, int channels, int channel, ImaAdpcmEffort effort,
                           uint8_t *out, ImaAdpcmSearchScratch *scratch) {
  EncodeChannel(own, count, channels, channel, effort == IMA_ADPCM_EFFORT_FAST ? kFast : kBest, out, scratch);
}

int ImaAdpcmSearchStep(int nibble, int *predictor, int *index) {
  const Channel next = SearchMove(ImaAdpcmClip16(*predictor), ImaAdpcmClipIndex(*index), nibble & 8, nibble & 7);
  *predictor = next.Predictor;
  *index = next.Index;
  return next.Predictor;
}

#if defined(QUENDREL_SEARCH_NAMESPACE)
}  // namespace QUENDREL_SEARCH_NAMESPACE
#endif
