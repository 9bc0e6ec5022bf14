#include "qoa.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "corpus_table.h"
#include "made_sounds.h"
#include "mixer.h"
#include "parallel_work.h"
#include "qoa_reference.h"
#include "wav_reader.h"

namespace {

std::vector<uint8_t> Encode(const std::vector<int16_t> &samples, int channels, unsigned rate = 8000) {
  const size_t frames = samples.size() / (size_t)channels;
  std::vector<uint8_t> data(QoaDataBytes(channels, frames), 0xEE);
  QoaEncode(samples.data(), frames, channels, rate, data.data());
  return data;
}

std::vector<int16_t> DecodeAll(const std::vector<uint8_t> &data, int channels, size_t frames) {
  std::vector<int16_t> out(frames * (size_t)channels);
  EXPECT_EQ(frames, QoaDecode(data.data(), data.size(), channels, frames, 0, frames, out.data()));
  return out;
}

void Put(std::vector<uint8_t> *out, uint64_t value, int bytes) {
  for (int b = bytes - 1; b >= 0; --b) out->push_back((uint8_t)(value >> (8 * b)));
}

TEST(Qoa, TablesFollowTheirRules) {
  const double d[8] = {0.75, -0.75, 2.5, -2.5, 4.5, -4.5, 7, -7};
  for (int s = 0; s < 16; ++s) {
    EXPECT_EQ(lround(pow(s + 1, 2.75)), QoaScaleFactor(s)) << s;
    for (int q = 0; q < 8; ++q) {
      const double x = QoaScaleFactor(s) * d[q];
      EXPECT_EQ((int)(x < 0 ? -floor(-x + 0.5) : floor(x + 0.5)), QoaDequantised(s, q)) << s << " " << q;
    }
  }
  EXPECT_EQ(2048, QoaScaleFactor(15));
}

// A stereo frame laid out by hand, its samples worked out from the format's
// steps: the left channel from the start state, the right from a history of
// its own, where weights move both ways with the history's signs.
TEST(Qoa, DecodesAFrameLaidOutByHand) {
  std::vector<uint8_t> stream;
  Put(&stream, 0x716f6166, 4);
  Put(&stream, 2, 4);
  Put(&stream, 2, 1);
  Put(&stream, 8000, 3);
  Put(&stream, 2, 2);
  Put(&stream, 8 + 16 * 2 + 8 * 2, 2);
  for (int h : {0, 0, 0, 0, 0, 0, -8192, 16384}) Put(&stream, (uint16_t)h, 2);
  for (int h : {0, 0, -1000, 2000, 0, 0, -8192, 16384}) Put(&stream, (uint16_t)h, 2);
  Put(&stream, 0x2D00000000000000ull, 8);  // factor 2 (21): codes 6 and 4, +147 and +95
  Put(&stream, 0x0E80000000000000ull, 8);  // factor 0 (1): codes 7 and 2, -7 and +3
  const std::vector<int16_t> expected = {147, 4993, 389, 7988};
  EXPECT_EQ(expected, DecodeAll(stream, 2, 2));
  QoaReadStream read = QoaReferenceDecode(stream);
  EXPECT_EQ("", read.Error);
  EXPECT_EQ(expected, read.Samples);
  // Frames past the slices that are there are not decoded.
  std::vector<int16_t> out(4, 99);
  EXPECT_EQ(0u, QoaDecode(stream.data(), stream.size() - 1, 2, 2, 0, 2, out.data()));
  EXPECT_EQ(99, out[0]);
}

// The encoder's stream read from its own headers, as any decoder reads it:
// the file header's count, every frame full but the last, sizes, rate,
// channels, the start state, zero codes after the last sample; and the same
// samples as the program's decoder gives, also frame by frame from anywhere.
TEST(Qoa, StreamsFollowTheFormat) {
  for (int channels : {1, 2}) {
    for (size_t frames : {1, 19, 20, 21, 5119, 5120, 5121, 12345}) {
      const std::vector<int16_t> samples = MakeSound(MADE_MUSIC, frames, channels, 22050);
      const std::vector<uint8_t> data = Encode(samples, channels, 22050);
      const QoaReadStream read = QoaReferenceDecode(data);
      ASSERT_EQ("", read.Error) << channels << " " << frames;
      EXPECT_EQ(frames, read.Frames);
      EXPECT_EQ(channels, read.Channels);
      EXPECT_EQ(22050u, read.Rate);
      for (int c = 0; c < channels; ++c) {
        const uint8_t *lms = data.data() + 16 + 16 * c;
        EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xE0, 0, 0x40, 0}),
                  std::vector<uint8_t>(lms, lms + 16));
      }
      const std::vector<int16_t> decoded = DecodeAll(data, channels, frames);
      EXPECT_EQ(read.Samples, decoded) << channels << " " << frames;
      EXPECT_EQ(frames, QoaFramesInData(data.size(), channels) / 20 * 20 >= frames ? frames : 0);
      for (size_t first : {(size_t)0, frames / 3, frames - 1, (size_t)5119, (size_t)5120}) {
        if (first >= frames) continue;
        const size_t count = frames - first < 300 ? frames - first : 300;
        std::vector<int16_t> part(count * (size_t)channels);
        ASSERT_EQ(count, QoaDecode(data.data(), data.size(), channels, frames, first, count, part.data()));
        EXPECT_TRUE(std::equal(part.begin(), part.end(), decoded.begin() + (long)(first * (size_t)channels)))
            << channels << " " << frames << " " << first;
      }
      std::vector<uint8_t> again(data.size(), 0x11);
      QoaEncode(samples.data(), frames, channels, 22050, again.data());
      EXPECT_EQ(data, again);
    }
  }
}

// Every file of the corpus the reader takes, its first channels mixed at 16
// bits: a stream that a decoder written from the format alone reads, to the
// samples the program's decoder gives.
TEST(Qoa, CorpusStreamsReadAsAnyDecoderReadsThem) {
  int encoded = 0;
  for (const CorpusFile &file : LoadCorpus()) {
    SoundData original;
    const CorpusOpening opened = OpenCorpusSound(file, &original);
    ASSERT_NE(CORPUS_UNREADABLE, opened) << file.Name;
    if (opened != CORPUS_ACCEPTED) continue;
    const int channels = original.nChannels > 1 ? 2 : 1;
    MixStrip strips[MIX_STRIP_COUNT];
    for (int j = 0; j < MIX_STRIP_COUNT; ++j) strips[j] = MixStrip{j < channels ? 100 : 0, j < channels ? j : 0, j % channels};
    SoundData mix;
    memset(&mix, 0, sizeof mix);
    ASSERT_EQ(1, MixChannels(nullptr, &mix, &original, channels, 16, strips)) << file.Name;
    std::vector<int16_t> samples((size_t)mix.NumSamples * channels);
    for (LONG f = 0; f < mix.NumSamples; ++f)
      for (int c = 0; c < channels; ++c) samples[(size_t)f * channels + c] = (int16_t)GetSample(&mix, c, f);
    FreeSoundData(&mix);
    FreeSoundData(&original);
    const std::vector<uint8_t> data = Encode(samples, channels, 44100);
    const QoaReadStream read = QoaReferenceDecode(data);
    ASSERT_EQ("", read.Error) << file.Name;
    EXPECT_EQ(read.Samples, DecodeAll(data, channels, samples.size() / channels)) << file.Name;
    ++encoded;
  }
  EXPECT_GT(encoded, 50);
}

TEST(Qoa, SizesAndLimits) {
  EXPECT_EQ(8u + 8 + 16 + 8, QoaDataBytes(1, 1));
  EXPECT_EQ(8u + 8 + 32 + 8 * 256 * 2 + 8 + 32 + 16, QoaDataBytes(2, 5121));
  EXPECT_EQ(8u, QoaDataBytes(1, 0));
  EXPECT_EQ(0u, QoaDataBytes(3, 10));
  if (sizeof(size_t) > 4) {
    EXPECT_EQ(0u, QoaDataBytes(1, (size_t)((unsigned long long)QOA_LARGEST_FRAMES + 1)));
  }
  // 5:1 against 16-bit PCM, less the headers.
  EXPECT_NEAR(16.0 / 3.2, 44100.0 * 2 * 2 / (double)QoaDataBytes(2, 44100), 0.1);
  for (int channels : {1, 2}) {
    for (size_t frames = 0; frames < 3 * QOA_FRAME_SAMPLES; frames += 7) {
      const size_t bytes = QoaDataBytes(channels, frames), held = QoaFramesInData(bytes, channels);
      ASSERT_GE(held, frames);
      ASSERT_LT(held, frames + QOA_SLICE_SAMPLES);
    }
  }
}

// At least as close as the common method on music, speech and noise, mono
// and stereo; the figures are printed for the report.
TEST(Qoa, EncodesAtLeastAsWellAsTheCommonMethod) {
  for (MadeSound sound : {MADE_MUSIC, MADE_SPEECH, MADE_NOISE}) {
    for (int channels : {1, 2}) {
      const unsigned rate = sound == MADE_SPEECH ? 8000 : 22050;
      const size_t frames = rate * 3;
      const std::vector<int16_t> samples = MakeSound(sound, frames, channels, rate);
      const double ours = SnrDb(samples, DecodeAll(Encode(samples, channels, rate), channels, frames));
      const QoaReadStream common = QoaReferenceDecode(QoaReferenceEncode(samples.data(), frames, channels, rate));
      ASSERT_EQ("", common.Error);
      const double theirs = SnrDb(samples, common.Samples);
      printf("%-6s %d ch: %.2f dB, common method %.2f dB\n", MadeSoundName(sound), channels, ours, theirs);
      EXPECT_GE(ours, theirs) << MadeSoundName(sound) << " " << channels;
    }
  }
}

// A sound of several pieces of the work: the same bytes on one thread and
// on many, a stream any decoder reads, still closer than the common method.
TEST(Qoa, LongSoundsEncodeAlikeOnAnyNumberOfThreads) {
  const size_t frames = 70 * 5120 + 77;
  const std::vector<int16_t> samples = MakeSound(MADE_MUSIC, frames, 2, 44100);
  SetWorkThreads(1);
  const std::vector<uint8_t> one = Encode(samples, 2, 44100);
  SetWorkThreads(4);
  const std::vector<uint8_t> four = Encode(samples, 2, 44100);
  SetWorkThreads(0);
  EXPECT_EQ(one, four);
  const QoaReadStream read = QoaReferenceDecode(one);
  ASSERT_EQ("", read.Error);
  EXPECT_EQ(read.Samples, DecodeAll(one, 2, frames));
  const QoaReadStream common = QoaReferenceDecode(QoaReferenceEncode(samples.data(), frames, 2, 44100));
  EXPECT_GE(SnrDb(samples, read.Samples), SnrDb(samples, common.Samples));
}

TEST(Qoa, SilenceAndFullScaleSquares) {
  std::vector<int16_t> silence(6000, 0);
  std::vector<int16_t> decoded = DecodeAll(Encode(silence, 1), 1, 6000);
  for (int16_t v : decoded) ASSERT_LE(abs(v), 1);
  std::vector<int16_t> square(12000);
  for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 80) % 2 ? 32767 : -32768;
  const std::vector<uint8_t> data = Encode(square, 2);
  decoded = DecodeAll(data, 2, 6000);
  const QoaReadStream common = QoaReferenceDecode(QoaReferenceEncode(square.data(), 6000, 2, 8000));
  EXPECT_GE(SnrDb(square, decoded), SnrDb(square, common.Samples));
  EXPECT_GT(SnrDb(square, decoded), 10.0);
  const QoaReadStream read = QoaReferenceDecode(data);
  EXPECT_EQ(decoded, read.Samples);  // no weight beyond 16 bits, which a wider decoder would read apart
}

}  // namespace
