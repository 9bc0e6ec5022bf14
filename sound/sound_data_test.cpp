/*
 * Checks the sample arithmetic of SoundData and the byte cursor against small hand-made arrays.
 * Most tests lay a record over local bytes with SoundOver; such a record owns nothing and must not
 * reach FreeSoundData. The test of freeing builds its records on GlobalAlloc blocks instead, once
 * with the samples inside a file image and once with a block of their own.
 */
#include "sound_data.h"

#include <gtest/gtest.h>
#include <string.h>

#include "byte_cursor.h"

namespace {

// Zeroed first, so FileImage is null and the unset fields are 0. The bytes stay the caller's and
// must outlive the record.
SoundData SoundOver(BYTE *bytes, int bits, int channels, int frames) {
  SoundData sound;
  memset(&sound, 0, sizeof sound);
  sound.SampleData = bytes;
  sound.wBitsPerSample = (WORD)bits;
  sound.nChannels = (WORD)channels;
  sound.NumSamples = frames;
  sound.DataFound = 1;
  return sound;
}

// The ends of the signed ranges and -1 show up a missing sign extension: FF FF FF must give -1,
// not 16777215. Eight bits are unsigned, so 0x80 gives 128.
TEST(SoundData, DecodesEachWidth) {
  struct Case {
    int bits;
    BYTE bytes[3];
    int value;
  } cases[] = {
      {24, {0x00, 0x00, 0x80}, -8388608}, {24, {0xFF, 0xFF, 0x7F}, 8388607},
      {24, {0xFF, 0xFF, 0xFF}, -1},       {8, {0x80}, 128},
      {8, {0x00}, 0},                     {16, {0x00, 0x80}, -32768},
      {16, {0xFF, 0x7F}, 32767},          {16, {0xFF, 0xFF}, -1},
  };
  for (const Case &c : cases) {
    BYTE bytes[3];
    memcpy(bytes, c.bytes, 3);
    SoundData sound = SoundOver(bytes, c.bits, 1, 1);
    EXPECT_EQ(c.value, GetSample(&sound, 0, 0)) << c.bits << " bits";
  }
}

TEST(SoundData, PutSampleStoresLowBitsLittleEndian) {
  BYTE bytes[8] = {0};
  SoundData sound = SoundOver(bytes, 16, 2, 2);
  // Channel 1 of frame 1 starts at byte 2 * (1 + 1 * 2) = 6.
  PutSample(&sound, 1, 1, 0x12345);  // low 16 bits only, no clipping
  EXPECT_EQ(0x45, bytes[6]);
  EXPECT_EQ(0x23, bytes[7]);
  EXPECT_EQ(0x2345, GetSample(&sound, 1, 1));

  BYTE wide[6] = {0};
  SoundData sound24 = SoundOver(wide, 24, 1, 2);
  // -2 is FFFFFE in 24 bits, stored from byte 3 with its low byte first.
  PutSample(&sound24, 0, 1, -2);
  EXPECT_EQ(0xFE, wide[3]);
  EXPECT_EQ(0xFF, wide[4]);
  EXPECT_EQ(0xFF, wide[5]);
  EXPECT_EQ(-2, GetSample(&sound24, 0, 1));

  BYTE narrow[2] = {0};
  SoundData sound8 = SoundOver(narrow, 8, 1, 2);
  PutSample(&sound8, 0, 1, 300);
  // 300 - 256 = 44: the low byte is kept, not clamped to 255.
  EXPECT_EQ(44, narrow[1]);
}

TEST(SoundData, WidthsWithoutDecodingReadZeroAndStayUntouched) {
  BYTE bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  SoundData sound = SoundOver(bytes, 32, 1, 2);
  // 32 bits are whole bytes, so offsets still work out; only the decoding has no case for them.
  EXPECT_EQ(4, BytesPerSample(&sound));
  EXPECT_EQ(4u, SampleOffset(&sound, 0, 1));
  EXPECT_EQ(0, GetSample(&sound, 0, 1));
  PutSample(&sound, 0, 1, -1);
  EXPECT_EQ(5, bytes[4]);
  EXPECT_EQ(8, bytes[7]);
}

TEST(SoundData, SampleOffsetStepsByFrameAndChannel) {
  // Null samples will do here, since SampleOffset reads only the format fields.
  SoundData sound = SoundOver(nullptr, 16, 2, 20);
  EXPECT_EQ(42u, SampleOffset(&sound, 1, 10));
  SoundData sound24 = SoundOver(nullptr, 24, 3, 20);
  EXPECT_EQ(3u * (2 + 5 * 3), SampleOffset(&sound24, 2, 5));
  // The last sample of an hour of 8-channel 24-bit sound at 48 kHz, past
  // 4 GiB, where an int wrapped and the mix's count of clips read outside.
  SoundData hour = SoundOver(nullptr, 24, 8, 20);
  if (sizeof(size_t) > 4) {
    // 3600 s at 48000 frames end at index 172799999; the offset is 4147199997, more than a signed
    // 32-bit int holds.
    EXPECT_EQ((size_t)3 * (7 + (size_t)172799999 * 8), SampleOffset(&hour, 7, 172799999));
  }
}

TEST(SoundData, ValidityNeedsDataSamplesAndAUsableLayout) {
  BYTE bytes[4] = {0};
  SoundData sound = SoundOver(bytes, 16, 2, 1);
  EXPECT_EQ(1, IsSoundValid(&sound));

  SoundData nine = SoundOver(bytes, 16, 9, 1);
  EXPECT_EQ(0, IsSoundValid(&nine));
  SoundData none = SoundOver(bytes, 16, 0, 1);
  EXPECT_EQ(0, IsSoundValid(&none));
  // 4 bits round down to 0 bytes per sample.
  SoundData fourBits = SoundOver(bytes, 4, 1, 1);
  EXPECT_EQ(0, IsSoundValid(&fourBits));
  SoundData noData = SoundOver(bytes, 16, 2, 1);
  noData.DataFound = 0;
  EXPECT_EQ(0, IsSoundValid(&noData));
}

TEST(SoundData, FreeReleasesTheOneBlockAndMayBeRepeated) {
  SoundData original;
  memset(&original, 0, sizeof original);
  original.FileImage = (BYTE *)GlobalAlloc(GPTR, 64);
  original.SampleData = original.FileImage + 44;  // inside the image: not freed twice
  original.DataFound = 1;
  original.nChannels = 1;
  original.wBitsPerSample = 8;
  FreeSoundData(&original);
  EXPECT_EQ(nullptr, original.FileImage);
  EXPECT_EQ(nullptr, original.SampleData);
  EXPECT_EQ(1, original.DataFound);
  // DataFound is still 1, so it is the null SampleData that makes the record invalid.
  EXPECT_EQ(0, IsSoundValid(&original));
  FreeSoundData(&original);

  SoundData mix;
  memset(&mix, 0, sizeof mix);
  mix.SampleData = (BYTE *)GlobalAlloc(GPTR, 16);
  FreeSoundData(&mix);
  EXPECT_EQ(nullptr, mix.SampleData);
}

TEST(ByteCursor, ReadsAndWritesAdvanceTheCursor) {
  BYTE buffer[16] = {0};
  LONG cursor = 0;
  WriteU16(buffer, &cursor, 0xBEEF);
  WriteU24(buffer, &cursor, -1);
  WriteU32(buffer, &cursor, 0x80000001u);
  WriteBytes(buffer, &cursor, "ab", 2);
  // 2 + 3 + 4 + 2 bytes; the reads below must keep the same order, as each starts where the last
  // ended.
  EXPECT_EQ(11, cursor);

  cursor = 0;
  EXPECT_EQ(0xBEEFu, ReadU16(buffer, &cursor));
  EXPECT_EQ(-1, ReadS24(buffer, &cursor));
  EXPECT_EQ(0x80000001u, ReadU32(buffer, &cursor));
  char text[2];
  ReadBytes(buffer, &cursor, text, 2);
  EXPECT_EQ('a', text[0]);
  EXPECT_EQ('b', text[1]);
  EXPECT_EQ(11, cursor);
}

}  // namespace
