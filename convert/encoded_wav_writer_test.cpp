/*
 * Compares saved WAV files byte for byte with expected ones put together without the encoded
 * writer. Samples pass through Encode, then Written saves the result to a scratch file and reads
 * it back. The PCM expectation comes from the mix's own WAV writer, while the mu-law and IMA ADPCM
 * ones start from Header. IMA ADPCM data is also decoded from the file's bytes, and the last test
 * checks that a refused record leaves an existing file alone.
 */
#include "encoded_wav_writer.h"

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>

#include <string>
#include <vector>

#include "mixer.h"
#include "sound_encoder.h"
#include "test_sound.h"
#include "wav_writer.h"

namespace {

// The record returned is the caller's to release with FreeEncodedSound. The vector's size has to
// be a multiple of channels, since the division drops any leftover samples.
EncodedSound Encode(std::vector<int16_t> &samples, int channels, unsigned rate, EncodeOptions options) {
  ConvertedSound sound = {samples.data(), samples.size() / (size_t)channels, channels, rate};
  EncodedSound encoded;
  EXPECT_EQ(1, EncodeSound(&sound, &options, &encoded, nullptr));
  return encoded;
}

Bytes Written(const EncodedSound &sound) {
  std::string path = ScratchPath("encoded.wav");
  EXPECT_EQ(1, WriteEncodedWaveFile(path.c_str(), &sound));
  Bytes bytes = ReadFileBytes(path);
  RemoveFile(path);
  return bytes;
}

// The header of a file of a non-PCM format: fmt with its extension, a fact
// chunk with the frames, the data chunk's header.
Bytes Header(unsigned tag, unsigned channels, DWORD rate, DWORD bytesPerSecond, unsigned blockAlign,
             unsigned bits, const Bytes &extension, DWORD frames, DWORD dataBytes) {
  Bytes fmt;
  AppendU16(&fmt, tag);
  AppendU16(&fmt, channels);
  AppendU32(&fmt, rate);
  AppendU32(&fmt, bytesPerSecond);
  AppendU16(&fmt, blockAlign);
  AppendU16(&fmt, bits);
  fmt.insert(fmt.end(), extension.begin(), extension.end());
  Bytes fact;
  AppendU32(&fact, frames);
  Bytes chunks = Concat({Chunk("fmt ", fmt), Chunk("fact", fact)});
  AppendText(&chunks, "data");
  AppendU32(&chunks, dataBytes);
  Bytes file;
  AppendText(&file, "RIFF");
  // The size counts everything after its own field: WAVE, the chunks, the data and its pad. For
  // three mu-law bytes that is 4 + 46 + 3 + 1 = 54.
  AppendU32(&file, (DWORD)(4 + chunks.size() + dataBytes + (dataBytes & 1)));
  AppendText(&file, "WAVE");
  return Concat({file, chunks});
}

// A chain that changes nothing writes the file the mix's WAV writer writes,
// whichever sign the PCM record holds; at 8 bits its samples are the 16-bit
// mix's rounded to their nearest step (the mixer truncates them).
TEST(EncodedWaveWriter, WritesPcmAsTheMixIsWritten) {
  Bytes original(2 * 2 * 1001);
  SoundData source = MakeTestSound(16, 2, 1001, original);
  // The left channel wraps through the whole 16-bit range, so both extremes of the rounding are
  // approached; the right stays between -29999 and 0, so swapped channels would show.
  for (int f = 0; f < 1001; ++f) {
    PutSample(&source, 0, f, (f * 997) % 65536 - 32768);
    PutSample(&source, 1, f, -((f * 131) % 30000));
  }
  MixStrip strips[MIX_STRIP_COUNT];
  for (int i = 0; i < MIX_STRIP_COUNT; ++i) strips[i] = MixStrip{100, i, i % 2};
  for (int channels : {1, 2}) {
    for (int bits : {8, 16}) {
      if (channels == 1) strips[1].FaderPos = 0;
      SoundData mix, wide;
      memset(&mix, 0, sizeof mix);
      memset(&wide, 0, sizeof wide);
      ASSERT_EQ(1, MixChannels(nullptr, &mix, &source, channels, bits, strips));
      // The encoder is fed the 16-bit mix at both depths, so at 8 bits it does the narrowing
      // itself.
      ASSERT_EQ(1, MixChannels(nullptr, &wide, &source, channels, 16, strips));
      std::string path = ScratchPath("mix.wav");
      ASSERT_EQ(1, WriteWaveFile(path.c_str(), &mix));
      Bytes expected = ReadFileBytes(path);
      RemoveFile(path);
      std::vector<int16_t> samples((size_t)wide.NumSamples * channels);
      memcpy(samples.data(), wide.SampleData, samples.size() * 2);
      // The samples start at byte 44, after the PCM header. A sample of 200 rounds to 1 and is
      // stored as 129, where truncation would give 128; 32767 rounds to 128 and has to be held at
      // 127, stored as 255.
      if (bits == 8) {
        for (size_t i = 0; i < samples.size(); ++i) {
          const int rounded = (samples[i] + 128) >> 8;
          expected[44 + i] = (uint8_t)((rounded > 127 ? 127 : rounded) + 128);
        }
      }
      // Both signs must give one file: the writer flips the top bits of signed 8-bit and unsigned
      // 16-bit data only.
      for (int isSigned : {0, 1}) {
        EncodedSound encoded = Encode(samples, channels, TestSoundRate, {SOUND_CODEC_PCM, bits, isSigned, 0, 0, 0});
        EXPECT_EQ(expected, Written(encoded)) << channels << " channels, " << bits << " bits, signed " << isSigned;
        FreeEncodedSound(&encoded);
      }
      FreeSoundData(&mix);
      FreeSoundData(&wide);
    }
  }
  FreeSoundData(&source);
}

TEST(EncodedWaveWriter, WritesMuLawAsFormat7) {
  std::vector<int16_t> samples = {0, 32767, -32768};
  EncodedSound encoded = Encode(samples, 1, 8000, {SOUND_CODEC_ULAW, 0, 0, 0, 0, 0});
  Bytes expected = Header(7, 1, 8000, 8000, 1, 8, {0, 0}, 3, 3);
  // Three data bytes are an odd count, so a zero pad follows them; the data size stays 3 and only
  // the RIFF size counts the pad.
  expected.insert(expected.end(), {0xFF, 0x80, 0x00, 0});
  EXPECT_EQ(expected, Written(encoded));
  FreeEncodedSound(&encoded);
}

// Whole blocks, as the system's decoders read them: the encoded data, whose
// last block is whole, as it is; the fact chunk says where the sound ends.
TEST(EncodedWaveWriter, WritesImaAdpcmAsFormat0x0011) {
  // A block holds one frame in its header and two samples a byte after it. Stereo blocks of 256
  // bytes give (256 - 8) + 1 = 249 frames, so 1000 frames need five blocks.
  struct Case {
    int channels, block;
    size_t frames;
    unsigned perBlock;
    DWORD dataBytes;
  } cases[] = {{2, 256, 1000, 249, 5 * 256}, {1, 256, 505, 505, 256}, {1, 1024, 3000, 2041, 2048},
               {2, 16, 0, 9, 0}, {1, 8, 10, 9, 16}};
  for (const Case &c : cases) {
    std::vector<int16_t> samples(c.frames * c.channels);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = (int16_t)(i * 37);
    EncodedSound encoded = Encode(samples, c.channels, 22050, {SOUND_CODEC_IMA_ADPCM, 0, 0, 0, c.block, 0});
    Bytes extension;
    AppendU16(&extension, 2);
    AppendU16(&extension, c.perBlock);
    Bytes expected = Header(0x0011, c.channels, 22050, (DWORD)(22050ull * c.block / c.perBlock), c.block, 4,
                            extension, (DWORD)c.frames, c.dataBytes);
    Bytes file = Written(encoded);
    // Stops here on a wrong size, as the iterators below would otherwise run past the file's end.
    // Every block size used is even, so no pad byte is expected.
    ASSERT_EQ(expected.size() + c.dataBytes, file.size()) << c.channels << " " << c.block;
    EXPECT_EQ(expected, Bytes(file.begin(), file.begin() + expected.size()));
    // The encoded bytes as they are.
    ASSERT_EQ(c.dataBytes, encoded.Bytes);
    EXPECT_EQ(Bytes(encoded.Data, encoded.Data + encoded.Bytes), Bytes(file.begin() + expected.size(), file.end()));
    // A shallow copy whose data is borrowed from the file's vector, so only encoded is freed. Its
    // frames run to the end of the last block: 1280 / 256 * 249 = 1245 for the first case, 245 of
    // them padding.
    EncodedSound whole = encoded;
    whole.Data = file.data() + expected.size();
    whole.Bytes = c.dataBytes;
    whole.Frames = (size_t)c.dataBytes / c.block * c.perBlock;
    std::vector<int16_t> decoded(whole.Frames * c.channels);
    ASSERT_EQ(whole.Frames, DecodeEncodedSound(&whole, 0, whole.Frames, decoded.data()));
    std::vector<int16_t> ours(c.frames * c.channels);
    ASSERT_EQ(c.frames, DecodeEncodedSound(&encoded, 0, c.frames, ours.data()));
    EXPECT_TRUE(std::equal(ours.begin(), ours.end(), decoded.begin()));
    // The padding stays by the last frame (within the steps of its index).
    for (size_t i = ours.size(); i < decoded.size(); ++i) {
      // Picks the last real frame's sample of the same channel. With no frames there is no padding
      // either, and the loop never runs.
      EXPECT_NEAR(ours[ours.size() - c.channels + i % c.channels], decoded[i], 64) << i;
    }
    FreeEncodedSound(&encoded);
  }
}

TEST(EncodedWaveWriter, RefusesWhatItCannotDescribe) {
  uint8_t data[16] = {0};
  // For the two IMA ADPCM records with 8-byte blocks, a block holds 9 frames: 10 frames need 16
  // bytes but have 12, and 19 need 24 but have 16. The final record states 16 bytes with neither
  // data nor a producer.
  EncodedSound cases[] = {
      {data, 16, 4, 8000, 3, 8, 0, SOUND_CODEC_ULAW, 0, nullptr, nullptr},
      {data, 16, 8, 8000, 1, 12, 0, SOUND_CODEC_PCM, 0, nullptr, nullptr},
      {data, 16, 9, 8000, 1, 4, 0, SOUND_CODEC_IMA_ADPCM, 10, nullptr, nullptr},
      // IMA ADPCM whose last block is cut short, or too short for its frames.
      {data, 12, 10, 8000, 1, 4, 0, SOUND_CODEC_IMA_ADPCM, 8, nullptr, nullptr},
      {data, 16, 19, 8000, 1, 4, 0, SOUND_CODEC_IMA_ADPCM, 8, nullptr, nullptr},
      {nullptr, 16, 16, 8000, 1, 8, 0, SOUND_CODEC_PCM, 0, nullptr, nullptr},
  };
  std::string path = ScratchPath("kept.wav");
  for (const EncodedSound &c : cases) {
    // Written afresh for each record, so one that damages the file cannot affect the next check.
    ASSERT_EQ(1, WriteFileBytes(path, {'k', 'e', 'p', 't'}));
    EXPECT_EQ(0, WriteEncodedWaveFile(path.c_str(), &c));
    EXPECT_EQ("kept", FileText(path));
  }
  RemoveFile(path);
}

}  // namespace
