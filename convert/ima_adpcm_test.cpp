#include "ima_adpcm.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <random>
#include <vector>

#include "parallel_work.h"
#include "sound_codec.h"

namespace {

std::vector<int16_t> DecodeAll(const std::vector<uint8_t> &data, int channels, int block, size_t frames) {
  std::vector<int16_t> out(frames * (size_t)channels);
  EXPECT_EQ(frames, ImaAdpcmDecode(data.data(), data.size(), channels, block, frames, 0, frames, out.data()));
  return out;
}

std::vector<uint8_t> Encode(const std::vector<int16_t> &samples, int channels, int block,
                            ImaAdpcmEffort effort = IMA_ADPCM_EFFORT_BEST) {
  size_t frames = samples.size() / (size_t)channels;
  std::vector<uint8_t> data(EncodedDataBytes(SOUND_CODEC_IMA_ADPCM, channels, 4, frames, block), 0xEE);
  ImaAdpcmEncodeWithEffort(samples.data(), frames, channels, block, effort, data.data());
  return data;
}

double SnrDb(const std::vector<int16_t> &input, const std::vector<int16_t> &decoded) {
  double signal = 0, noise = 0;
  for (size_t i = 0; i < input.size(); ++i) {
    signal += (double)input[i] * input[i];
    noise += ((double)input[i] - decoded[i]) * ((double)input[i] - decoded[i]);
  }
  return 10 * log10(signal / (noise > 0 ? noise : 1e-9));
}

// Blocks laid out by hand, their samples worked out from the format's steps.
TEST(ImaAdpcm, DecodesBlocksLaidOutByHand) {
  // Mono, 8 bytes: the header (100, index 0) and one group, nibbles 1 to 8
  // low nibble first.
  std::vector<uint8_t> mono = {100, 0, 0, 0, 0x21, 0x43, 0x65, 0x87};
  EXPECT_EQ((std::vector<int16_t>{100, 101, 104, 108, 115, 127, 147, 188, 182}), DecodeAll(mono, 1, 8, 9));
  // Stereo, 16 bytes: the left header (32767, index 200 taken as 88), the
  // right one (-5, index 0), then 4 bytes of the left channel and 4 of the
  // right. The left swings to both ends and is held there.
  std::vector<uint8_t> stereo = {0xFF, 0x7F, 200, 0, 0xFB, 0xFF, 0, 0, 0x77, 0xFF, 0x00, 0x00, 0, 0, 0, 0x80};
  std::vector<int16_t> left = {32767, 32767, 32767, -28669, -32768, -28673, -24949, -21564, -18487};
  std::vector<int16_t> right = {-5, -5, -5, -5, -5, -5, -5, -5, -5};
  std::vector<int16_t> both;
  for (size_t i = 0; i < left.size(); ++i) {
    both.push_back(left[i]);
    both.push_back(right[i]);
  }
  EXPECT_EQ(both, DecodeAll(stereo, 2, 16, 9));
}

TEST(ImaAdpcm, SizesOfTheLastBlockAgree) {
  for (int channels : {1, 2}) {
    for (int block : {8 * channels, 36 * channels, 256, 1024}) {
      size_t perBlock = ImaAdpcmFramesPerBlock(channels, block);
      ASSERT_NE(0u, perBlock);
      for (size_t frames = 0; frames < 3 * perBlock + 20; ++frames) {
        size_t bytes = EncodedDataBytes(SOUND_CODEC_IMA_ADPCM, channels, 4, frames, block);
        size_t held = ImaAdpcmFramesInData(bytes, channels, block);
        // Whole blocks, the fewest that hold the frames.
        ASSERT_EQ(0u, bytes % block) << channels << " " << block << " " << frames;
        ASSERT_GE(held, frames) << channels << " " << block << " " << frames;
        ASSERT_LT(held, frames + perBlock) << channels << " " << block << " " << frames;
        if (frames > 0) {
          ASSERT_LT(ImaAdpcmFramesInData(bytes - block, channels, block), frames);
        }
      }
    }
  }
}

// What the encoder writes: each block's first frame as it is, in the
// header; the padding of the last block holding the last sample; a signal
// followed closely; and the same bytes whatever lies in the buffer before.
TEST(ImaAdpcm, EncodesBlocksThatFollowTheSound) {
  std::mt19937 random(5);
  for (int channels : {1, 2}) {
    for (int block : {256, 40 * channels}) {
      const size_t frames = 3001;
      std::vector<int16_t> samples(frames * (size_t)channels);
      for (size_t f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
          double tone = 12000 * sin(f * (0.05 + 0.03 * c)) + 6000 * sin(f * 0.31);
          samples[f * channels + c] = (int16_t)(tone + (int)(random() % 401) - 200);
        }
      }
      std::vector<uint8_t> data = Encode(samples, channels, block);
      std::vector<int16_t> decoded = DecodeAll(data, channels, block, frames);
      EXPECT_GT(SnrDb(samples, decoded), 20.0) << channels << " " << block;
      size_t perBlock = ImaAdpcmFramesPerBlock(channels, block);
      for (size_t f = 0; f < frames; f += perBlock) {
        for (int c = 0; c < channels; ++c) {
          EXPECT_EQ(samples[f * channels + c], decoded[f * channels + c]);
          EXPECT_EQ(0, data[f / perBlock * block + 4 * c + 3]);
          EXPECT_LE(data[f / perBlock * block + 4 * c + 2], IMA_ADPCM_LAST_INDEX);
        }
      }
      size_t held = ImaAdpcmFramesInData(data.size(), channels, block);
      std::vector<int16_t> padded(held * channels);
      ImaAdpcmDecode(data.data(), data.size(), channels, block, held, 0, held, padded.data());
      for (size_t f = frames; f < held; ++f) {
        for (int c = 0; c < channels; ++c) EXPECT_NEAR(samples[(frames - 1) * channels + c], padded[f * channels + c], 600);
      }
      std::vector<uint8_t> again(data.size(), 0x11);
      ImaAdpcmEncode(samples.data(), frames, channels, block, again.data());
      EXPECT_EQ(data, again);
    }
  }
}

// Blocks are encoded on every thread the budget has: the bytes are those of
// one thread for any count, mono and stereo, with a short last block, and
// with fewer pieces than threads.
TEST(ImaAdpcm, EncodesTheSameBytesOnAnyNumberOfThreads) {
  std::mt19937 random(9);
  for (int channels : {1, 2}) {
    for (size_t blocks : {1, 3, 70}) {
      const int block = 64 * channels;
      const size_t frames = blocks * ImaAdpcmFramesPerBlock(channels, block) - 5;
      std::vector<int16_t> samples(frames * (size_t)channels);
      for (size_t i = 0; i < samples.size(); ++i) samples[i] = (int16_t)(9000 * sin(i * 0.013) + (int)(random() % 2001) - 1000);
      for (ImaAdpcmEffort effort : {IMA_ADPCM_EFFORT_BEST, IMA_ADPCM_EFFORT_FAST}) {
        SetWorkThreads(1);
        const std::vector<uint8_t> alone = Encode(samples, channels, block, effort);
        for (unsigned threads : {2u, 3u, 8u, 0u}) {
          SetWorkThreads(threads);
          EXPECT_EQ(alone, Encode(samples, channels, block, effort))
              << channels << " " << blocks << " " << threads << " " << effort;
        }
      }
    }
  }
  SetWorkThreads(0);
}

// The fast search is a narrower one: other bytes, the same layout (the
// block's first frames in their headers), a little less close to the sound.
TEST(ImaAdpcm, TheFastSearchFollowsTheSoundALittleLessClosely) {
  for (int channels : {1, 2}) {
    const size_t frames = 20000;
    std::vector<int16_t> samples(frames * (size_t)channels);
    for (size_t f = 0; f < frames; ++f) {
      for (int c = 0; c < channels; ++c) {
        const double decay = exp(-(double)(f % 4000) / 1500.0);
        samples[f * channels + c] =
            (int16_t)(decay * (9000 * sin(f * (0.07 + 0.02 * c)) + 4000 * sin(f * 0.9)) + 1500 * sin(f * 0.011));
      }
    }
    const std::vector<uint8_t> best = Encode(samples, channels, 256);
    const std::vector<uint8_t> fast = Encode(samples, channels, 256, IMA_ADPCM_EFFORT_FAST);
    ASSERT_EQ(best.size(), fast.size());
    EXPECT_NE(best, fast);
    const double bestSnr = SnrDb(samples, DecodeAll(best, channels, 256, frames));
    const double fastSnr = SnrDb(samples, DecodeAll(fast, channels, 256, frames));
    EXPECT_LT(fastSnr, bestSnr + 0.01) << channels;
    EXPECT_GT(fastSnr, bestSnr - 1.5) << channels;
    const size_t perBlock = ImaAdpcmFramesPerBlock(channels, 256);
    for (size_t f = 0; f < frames; f += perBlock) {
      for (int c = 0; c < channels; ++c) EXPECT_EQ(0, memcmp(&best[f / perBlock * 256 + 4 * c], &fast[f / perBlock * 256 + 4 * c], 2));
    }
  }
}

TEST(ImaAdpcm, SilenceAndFullScaleSquares) {
  std::vector<int16_t> silence(2000, 0);
  EXPECT_EQ(silence, DecodeAll(Encode(silence, 1, 256), 1, 256, 2000));
  // A full-scale square wave: the steps grow to follow it and the predictor
  // is held at the ends, never wrapping (the last frames before a jump may
  // start on it early).
  std::vector<int16_t> square(2000);
  for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 50) % 2 ? 32767 : -32768;
  std::vector<int16_t> decoded = DecodeAll(Encode(square, 2, 256), 2, 256, 1000);
  EXPECT_GT(SnrDb(square, decoded), 20.0);
  for (size_t i = 0; i < square.size(); ++i) {
    if (i % 100 > 20 && i % 100 < 46) {
      EXPECT_LT(decoded[i], -30000) << i;
    }
  }
}

}  // namespace
