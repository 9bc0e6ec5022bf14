#include "ulaw.h"

namespace {

// The bias that makes every segment's steps start on a power of two, in the
// 14-bit scale of G.711's tables.
constexpr int kBias = 33;
constexpr int kClip = 8159;

}  // namespace

uint8_t UlawEncode(int16_t sample) {
  // The common Sun-style encoder: the top 14 bits by an arithmetic shift,
  // so that -1 to -4 become -1 and code as 0x7E, the smallest negative
  // step, where ITU-T G.191's reference (which takes the magnitude before it
  // drops the low bits) codes them as 0x7F, -0. Either decodes within 8 of
  // 32768 of the sample, every decoder reads both, and the bytes stay those
  // quendrel has always written.
  int value = sample >> 2;
  int mask = 0xFF;
  if (value < 0) {
    value = -value;
    mask = 0x7F;
  }
  if (value > kClip) value = kClip;
  value += kBias;
  int segment = 0;
  for (int top = value >> 6; top != 0; top >>= 1) ++segment;
  // The clipped top magnitude lies past the last segment: the largest code.
  const int code = segment > 7 ? 0x7F : (segment << 4) | ((value >> (segment + 1)) & 0x0F);
  return (uint8_t)(code ^ mask);
}

int16_t UlawDecode(uint8_t code) {
  const int inverted = ~code & 0xFF;
  int magnitude = (((inverted & 0x0F) << 3) + (kBias << 2)) << ((inverted >> 4) & 0x07);
  magnitude -= kBias << 2;
  return (int16_t)((inverted & 0x80) ? -magnitude : magnitude);
}
