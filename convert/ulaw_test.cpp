#include "ulaw.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace {

// G.711's mu-law table on its 14-bit scale (the 16-bit sample's top 14
// bits): for each segment, its first and last decision interval with the
// code sent (the character before the inversion of all bits is undone,
// here as the byte on the line) and the value it decodes to.
TEST(Ulaw, FollowsTheStandardsTable) {
  struct Case {
    int input;  // 14-bit magnitude, positive
    uint8_t code;
    int decoded;  // 14-bit
  } cases[] = {
      {0, 0xFF, 0},       {1, 0xFE, 2},       {2, 0xFE, 2},       {3, 0xFD, 4},
      {28, 0xF1, 28},     {29, 0xF0, 30},     {31, 0xEF, 33},     {34, 0xEF, 33},
      {35, 0xEE, 37},     {94, 0xE0, 93},     {95, 0xDF, 99},     {222, 0xD0, 219},
      {223, 0xCF, 231},   {478, 0xC0, 471},   {479, 0xBF, 495},   {990, 0xB0, 975},
      {991, 0xAF, 1023},  {2014, 0xA0, 1983}, {2015, 0x9F, 2079}, {4062, 0x90, 3999},
      {4063, 0x8F, 4191}, {4318, 0x8F, 4191}, {4319, 0x8E, 4447}, {7902, 0x81, 7775},
      {7903, 0x80, 8031}, {8158, 0x80, 8031}, {8159, 0x80, 8031}, {8191, 0x80, 8031},
  };
  for (const Case &c : cases) {
    // Every 16-bit sample with those 14 bits codes alike.
    for (int low = 0; low < 4; ++low) {
      EXPECT_EQ(c.code, UlawEncode((int16_t)(c.input * 4 + low))) << c.input;
      // A negative magnitude has the sign bit clear; -1 in 14 bits is the
      // 16-bit samples -1 to -4 (0x7E, the Sun-style encoder's code, where
      // G.191's reference writes 0x7F).
      if (c.input > 0) {
        EXPECT_EQ(c.code & 0x7F, UlawEncode((int16_t)(-c.input * 4 + low))) << -c.input;
      }
    }
    EXPECT_EQ(c.decoded * 4, UlawDecode(c.code)) << c.input;
    EXPECT_EQ(-c.decoded * 4, UlawDecode(c.code & 0x7F)) << c.input;
  }
  EXPECT_EQ(0x00, UlawEncode(-32768));
  EXPECT_EQ(0x80, UlawEncode(32767));
}

TEST(Ulaw, EveryCodeComesBackAsItself) {
  int previous = 32767 + 1;
  for (int code = 0x80; code < 0x100; ++code) {
    int value = UlawDecode((uint8_t)code);
    EXPECT_LT(value, previous) << code;
    previous = value;
    EXPECT_EQ(code, UlawEncode((int16_t)value)) << code;
    // Negative zero (0x7F) decodes to 0, which codes as positive zero.
    EXPECT_EQ(code == 0xFF ? 0xFF : code & 0x7F, UlawEncode((int16_t)UlawDecode((uint8_t)(code & 0x7F)))) << code;
  }
  // Coding lands on the nearest value the code holds, within half a step.
  for (int sample = -32768; sample < 32768; sample += 7) {
    int decoded = UlawDecode(UlawEncode((int16_t)sample));
    int magnitude = sample < 0 ? -sample : sample;
    if (magnitude < 32000) {
      EXPECT_LE(abs(decoded - sample), magnitude / 16 + 8) << sample;
    }
  }
}

}  // namespace
