// The IMA ADPCM format's tables and its decoder's step, for the encoder's
// search and the codec beside it (convert/ only).
#ifndef QUENDREL_CONVERT_IMA_ADPCM_STEPS_H
#define QUENDREL_CONVERT_IMA_ADPCM_STEPS_H

#include <stdint.h>

#include "ima_adpcm.h"

inline constexpr int IMA_ADPCM_STEPS[IMA_ADPCM_LAST_INDEX + 1] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// How a nibble's magnitude moves the step index.
inline constexpr int IMA_ADPCM_INDEX_MOVES[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

inline int ImaAdpcmClip16(int value) { return value < -32768 ? -32768 : value > 32767 ? 32767 : value; }
inline int ImaAdpcmClipIndex(int index) {
  return index < 0 ? 0 : index > IMA_ADPCM_LAST_INDEX ? IMA_ADPCM_LAST_INDEX : index;
}

// The decoder's move for a magnitude at a step: the sum of the step's parts.
inline int ImaAdpcmDifference(int step, int magnitude) {
  int d = step >> 3;
  if (magnitude & 4) d += step;
  if (magnitude & 2) d += step >> 1;
  if (magnitude & 1) d += step >> 2;
  return d;
}

// Nibble position (0 .. 7, low nibble first) of a 4-byte group set.
inline void ImaAdpcmPutNibble(uint8_t *group, int position, int nibble) {
  uint8_t *byte = group + (position >> 1);
  *byte = position & 1 ? (uint8_t)((*byte & 0x0F) | (nibble << 4)) : (uint8_t)((*byte & 0xF0) | nibble);
}

#endif
