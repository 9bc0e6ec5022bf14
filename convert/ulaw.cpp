#include "ulaw.h"

namespace {

// The bias that makes every segment's steps start on a power of two, in the
// 14-bit scale of the standard.
constexpr int kBias = 33;
constexpr int kClip = 8159;

}  // namespace

uint8_t UlawEncode(int16_t sample) {
  // An arithmetic shift: -1 to -4 keep a magnitude of 1, as in the
  // standard's 14-bit input, so that no negative sample codes as +0.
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
