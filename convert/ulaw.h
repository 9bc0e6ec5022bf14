// G.711 mu-law: a 16-bit sample in 8 bits, in the segment layout of the
// standard (sign, three bits of segment, four of mantissa, all inverted), as
// WAV format 7 and every telephone codec store it.
#ifndef QUENDREL_CONVERT_ULAW_H
#define QUENDREL_CONVERT_ULAW_H

#include <stdint.h>

// The code of a 16-bit sample: its top 14 bits (an arithmetic shift, as the
// common Sun-style encoder takes them, so -1 to -4 code as 0x7E), clipped to
// the largest magnitude the code holds (8159 of them), in the segment that
// holds it.
uint8_t UlawEncode(int16_t sample);
// The 16-bit value of a code: the middle of the code's step, times four.
int16_t UlawDecode(uint8_t code);

#endif
