#include "sound_encoder.h"

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "c_source_writer.h"
#include "ima_adpcm.h"
#include "mixer.h"
#include "parallel_work.h"
#include "qoa.h"
#include "test_sound.h"
#include "ulaw.h"

namespace {

// A converted sound over the caller's samples.
ConvertedSound Converted(std::vector<int16_t> &samples, int channels) {
  // The sound points into the vector rather than copying it, so the vector must outlive the sound
  // and must not be resized while it is in use. Samples that do not fill a last frame are left out
  // by the division.
  ConvertedSound sound = {samples.data(), samples.size() / (size_t)channels, channels, 8000};
  return sound;
}

EncodeOptions Pcm(int bits, int isSigned, int dither = 0) {
  EncodeOptions options = {SOUND_CODEC_PCM, bits, isSigned, dither, 0, 0};
  return options;
}

EncodeOptions Codec(SoundCodec codec, int block = 0) {
  EncodeOptions options = {codec, 0, 0, 0, block, 0};
  return options;
}

std::vector<uint8_t> Encoded(const ConvertedSound &sound, const EncodeOptions &options) {
  EncodedSound encoded;
  char error[ERROR_TEXT_CAPACITY];
  EXPECT_EQ(1, EncodeSound(&sound, &options, &encoded, error)) << error;
  std::vector<uint8_t> bytes(encoded.Data, encoded.Data + encoded.Bytes);
  FreeEncodedSound(&encoded);
  return bytes;
}

std::vector<int16_t> Decoded(const EncodedSound &encoded) {
  // One sample more than the sound needs, holding the marker 0x5A5A. It is checked after decoding
  // and then removed, so callers see only the sound's own samples.
  std::vector<int16_t> samples(encoded.Frames * (size_t)encoded.Channels + 1, 0x5A5A);
  size_t frames = DecodeEncodedSound(&encoded, 0, encoded.Frames, samples.data());
  EXPECT_EQ(encoded.Frames, frames);
  EXPECT_EQ(0x5A5A, samples.back()) << "decoded past the frames asked for";
  samples.pop_back();
  return samples;
}

std::vector<int16_t> RandomSamples(size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<int16_t> samples(count);
  // Keeping the low 16 bits gives values over the whole int16_t range, and mt19937 yields the same
  // sequence for a seed on every platform.
  for (int16_t &s : samples) s = (int16_t)(random() & 0xFFFF);
  return samples;
}

// The bytes a mix holds from its first sample on.
std::vector<uint8_t> MixBytes(const SoundData &mix) {
  return std::vector<uint8_t>(mix.SampleData, mix.SampleData + mix.DataSize);
}

// An original of the given width whose frames run over the whole range of
// values, the ends included.
SoundData SweepOriginal(int bits, int channels, int frames) {
  Bytes bytes(frames * channels * (bits / 8));
  SoundData sound = MakeTestSound(bits, channels, frames, bytes);
  std::mt19937 random(bits * 10 + channels);
  // 8-bit samples are unsigned, 0..255, and wider ones signed: 24 bits run from -8388608 to
  // 8388607.
  const int low = bits == 8 ? 0 : -(1 << (bits - 1)), high = bits == 8 ? 255 : (1 << (bits - 1)) - 1;
  for (int f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) {
      int value = f == 0 ? low : f == 1 ? high : low + (int)(random() % (unsigned)(high - low + 1));
      // The value just below silence replaces the random one in frame 2. It tells an arithmetic
      // shift from a division: -1 >> 8 is -1, while -1 / 256 is 0.
      if (f == 2) value = bits == 8 ? 127 : -1;
      PutSample(&sound, c, f, value);
    }
  }
  return sound;
}

// The chain that changes nothing: mixed at 16 bits, then stored at 16 bits,
// gives the bytes the mixer writes when it mixes straight to that width
// (and, signed, the values the C export writes for it). At 8 bits the chain
// rounds each sample to its nearest step where the mixer truncates: the
// same bytes for an 8-bit original at full fader, one step up at most
// otherwise.
TEST(PcmEncoding, StoresWhatTheMixerStores) {
  struct MixCase {
    const char *what;
    int bits, channels, outChannels, fader;
  } cases[] = {
      {"8-bit mono", 8, 1, 1, 100},     {"8-bit mono, fader 50", 8, 1, 1, 50},
      {"16-bit mono", 16, 1, 1, 100},   {"16-bit mono, fader 37", 16, 1, 1, 37},
      {"16-bit stereo", 16, 2, 2, 100}, {"24-bit mono", 24, 1, 1, 100},
      {"24-bit stereo, fader 80", 24, 2, 2, 80}, {"8-bit stereo", 8, 2, 2, 100},
  };
  for (const MixCase &c : cases) {
    SoundData original = SweepOriginal(c.bits, c.channels, 4000);
    MixStrip strips[MIX_STRIP_COUNT];
    for (int i = 0; i < MIX_STRIP_COUNT; ++i) strips[i] = MixStrip{c.fader, i, i % 2};
    SoundData wide, narrow;
    memset(&wide, 0, sizeof wide);
    memset(&narrow, 0, sizeof narrow);
    ASSERT_EQ(1, MixChannels(nullptr, &wide, &original, c.outChannels, 16, strips)) << c.what;
    std::vector<int16_t> samples(wide.NumSamples * (size_t)c.outChannels);
    memcpy(samples.data(), wide.SampleData, samples.size() * 2);
    ConvertedSound converted = Converted(samples, c.outChannels);

    EXPECT_EQ(MixBytes(wide), Encoded(converted, Pcm(16, 1))) << c.what;
    for (int bits : {8, 16}) {
      ASSERT_EQ(1, MixChannels(nullptr, &narrow, &original, c.outChannels, bits, strips)) << c.what;
      for (int isSigned : {0, 1}) {
        std::vector<uint8_t> expected;
        for (size_t i = 0; i < samples.size(); ++i) {
          int stored = GetSample(&narrow, (int)(i % c.outChannels), (int)(i / c.outChannels));
          int value = ExportValue(stored, bits, isSigned);
          if (bits == 8) {
            const int rounded = (samples[i] + 128) >> 8 > 127 ? 127 : (samples[i] + 128) >> 8;
            const int truncated = samples[i] >> 8;
            EXPECT_TRUE(rounded == truncated || (c.bits != 8 || c.fader != 100)) << c.what << " " << i;
            EXPECT_LE(rounded - truncated, 1);
            value = isSigned ? rounded : rounded + 128;
          }
          expected.push_back((uint8_t)value);
          if (bits == 16) expected.push_back((uint8_t)(value >> 8));
        }
        EXPECT_EQ(expected, Encoded(converted, Pcm(bits, isSigned)))
            << c.what << ", " << bits << " bits, signed " << isSigned;
      }
    }
    FreeSoundData(&wide);
    FreeSoundData(&narrow);
    FreeSoundData(&original);
  }
}

TEST(PcmEncoding, DecodesAsAPlayerScalesIt) {
  struct Case {
    int bits, isSigned;
    int16_t sample;
    std::vector<uint8_t> stored;
    int16_t decoded;
  } cases[] = {
      {8, 0, -1, {128}, 0},           {8, 0, 32767, {255}, 32512},   {8, 0, -32768, {0}, -32768},
      {8, 1, -1, {0}, 0},             {8, 1, 32767, {127}, 32512},   {8, 1, 255, {1}, 256},
      {8, 0, -129, {127}, -256},      {8, 1, 127, {0}, 0},           {8, 1, 128, {1}, 256},
      {8, 0, 32640, {255}, 32512},
      {16, 1, -2, {0xFE, 0xFF}, -2},  {16, 0, -2, {0xFE, 0x7F}, -2}, {16, 0, -32768, {0, 0}, -32768},
      {16, 0, 32767, {0xFF, 0xFF}, 32767},
  };
  for (const Case &c : cases) {
    std::vector<int16_t> samples = {c.sample};
    ConvertedSound sound = Converted(samples, 1);
    EncodedSound encoded;
    EncodeOptions options = Pcm(c.bits, c.isSigned);
    ASSERT_EQ(1, EncodeSound(&sound, &options, &encoded, nullptr));
    EXPECT_EQ(c.stored, std::vector<uint8_t>(encoded.Data, encoded.Data + encoded.Bytes)) << c.bits << " " << c.sample;
    EXPECT_EQ(c.bits, encoded.Bits);
    EXPECT_EQ(c.isSigned, encoded.Signed);
    EXPECT_EQ(std::vector<int16_t>{c.decoded}, Decoded(encoded)) << c.bits << " " << c.sample;
    FreeEncodedSound(&encoded);
  }
}

TEST(PcmEncoding, DitherIsTriangularReproducibleAndOnlyAt8Bits) {
  // A slow ramp over a few 8-bit steps: dithered, the mean of the stored
  // values follows the input between the steps, where the plain rounding
  // sticks to the nearest step.
  std::vector<int16_t> samples(40000);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = (int16_t)(1000 + (i % 4) * 64 - 20000 * (i % 2));
  ConvertedSound sound = Converted(samples, 2);
  std::vector<uint8_t> dithered = Encoded(sound, Pcm(8, 0, 1));
  EXPECT_EQ(dithered, Encoded(sound, Pcm(8, 0, 1)));
  EXPECT_NE(dithered, Encoded(sound, Pcm(8, 0, 0)));
  double error[4] = {0, 0, 0, 0};
  int spread[4][2] = {{255, 0}, {255, 0}, {255, 0}, {255, 0}};
  for (size_t i = 0; i < samples.size(); ++i) {
    // Dithering moves a sample by at most one step either way.
    int plain = ((samples[i] + 128) >> 8) + 128;
    EXPECT_LE(abs(dithered[i] - plain), 1) << i;
    int k = (int)(i % 4);
    error[k] += dithered[i] - 128 - samples[i] / 256.0;
    if (dithered[i] < spread[k][0]) spread[k][0] = dithered[i];
    if (dithered[i] > spread[k][1]) spread[k][1] = dithered[i];
  }
  // Rounded, the stored value lies on the input on the average, where the
  // mixer's shift puts it half a step below; the noise does not move it.
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(0.0, error[k] / 10000, 0.03) << k;
    EXPECT_EQ(2, spread[k][1] - spread[k][0]) << k;
  }
  // Signed is the same values with the top bit flipped.
  std::vector<uint8_t> signedDithered = Encoded(sound, Pcm(8, 1, 1));
  for (size_t i = 0; i < samples.size(); ++i) EXPECT_EQ(dithered[i] ^ 0x80, signedDithered[i]);
  // The ends of the range stay in it.
  std::vector<int16_t> ends = {-32768, 32767, -32768, 32767};
  ConvertedSound endSound = Converted(ends, 1);
  std::vector<uint8_t> endBytes = Encoded(endSound, Pcm(8, 0, 1));
  for (size_t i = 0; i < ends.size(); ++i) EXPECT_LE(abs(endBytes[i] - (ends[i] < 0 ? 0 : 255)), 1);
  // No dither at 16 bits or for the other codecs.
  EXPECT_EQ(Encoded(sound, Pcm(16, 1, 0)), Encoded(sound, Pcm(16, 1, 1)));
  EncodeOptions ulaw = Codec(SOUND_CODEC_ULAW), ditheredUlaw = ulaw;
  ditheredUlaw.Dither = 1;
  EXPECT_EQ(Encoded(sound, ulaw), Encoded(sound, ditheredUlaw));
}

// The noise takes half of the samples at full scale beyond the range, on
// the side it pushes them to; quiet samples and no dither clip nothing.
TEST(PcmEncoding, TheDithersClipsAreCounted) {
  std::vector<int16_t> ends(20000);
  for (size_t i = 0; i < ends.size(); ++i) ends[i] = i % 2 ? 32767 : -32768;
  std::vector<int16_t> quiet(20000, 12000);
  const struct {
    std::vector<int16_t> *Samples;
    int Dither;
    size_t Least, Most;
  } cases[] = {{&ends, 1, 8000, 12000}, {&ends, 0, 0, 0}, {&quiet, 1, 0, 0}};
  for (const auto &c : cases) {
    ConvertedSound sound = Converted(*c.Samples, 1);
    const EncodeOptions options = Pcm(8, 0, c.Dither);
    EncodedSound encoded;
    size_t clipped = 99;
    char error[ERROR_TEXT_CAPACITY];
    ASSERT_EQ(1, EncodeSoundCountingClips(&sound, &options, &encoded, &clipped, error)) << error;
    EXPECT_GE(clipped, c.Least);
    EXPECT_LE(clipped, c.Most);
    // The same bytes as without the count.
    EXPECT_EQ(Encoded(sound, options), std::vector<uint8_t>(encoded.Data, encoded.Data + encoded.Bytes));
    FreeEncodedSound(&encoded);
  }
}

TEST(SoundEncoder, RecordsTheLayoutAndSizes) {
  std::vector<int16_t> samples = RandomSamples(2 * 1000, 7);
  ConvertedSound stereo = Converted(samples, 2);
  struct Case {
    EncodeOptions options;
    int bits, block;
    size_t bytes;
  } cases[] = {
      {Pcm(8, 0), 8, 0, 2000},
      {Pcm(16, 1), 16, 0, 4000},
      {Codec(SOUND_CODEC_ULAW), 8, 0, 2000},
      // 249 frames a block: 4 blocks hold 996 frames, and 4 frames more take
      // a fifth, whole like the others.
      {Codec(SOUND_CODEC_IMA_ADPCM), 4, 256, 5 * 256},
      {Codec(SOUND_CODEC_IMA_ADPCM, 512), 4, 512, 2 * 512},
  };
  for (const Case &c : cases) {
    EncodedSound encoded;
    char error[ERROR_TEXT_CAPACITY] = "untouched";
    ASSERT_EQ(1, EncodeSound(&stereo, &c.options, &encoded, error));
    EXPECT_STREQ("", error);
    EXPECT_EQ(c.bytes, encoded.Bytes);
    EXPECT_EQ(EncodedDataBytes(c.options.Codec, 2, c.bits, 1000, c.block), encoded.Bytes);
    EXPECT_EQ(1000u, encoded.Frames);
    EXPECT_EQ(8000u, encoded.Rate);
    EXPECT_EQ(2, encoded.Channels);
    EXPECT_EQ(c.bits, encoded.Bits);
    EXPECT_EQ(c.options.Codec, encoded.Codec);
    EXPECT_EQ(c.block, encoded.Block);
    FreeEncodedSound(&encoded);
    EXPECT_EQ(nullptr, encoded.Data);
    EXPECT_EQ(0u, encoded.Bytes);
  }
  FreeEncodedSound(nullptr);
}

TEST(SoundEncoder, EmptyAndOneFrameSounds) {
  for (EncodeOptions options : {Pcm(8, 0, 1), Pcm(16, 0), Codec(SOUND_CODEC_ULAW), Codec(SOUND_CODEC_IMA_ADPCM)}) {
    for (int channels : {1, 2}) {
      // Null samples are accepted only because there are no frames; with frames present
      // EncodeSound refuses them.
      ConvertedSound empty = {nullptr, 0, channels, 8000};
      EncodedSound encoded;
      ASSERT_EQ(1, EncodeSound(&empty, &options, &encoded, nullptr));
      // EncodeSound allocates at least one byte, so null data never stands for an empty sound.
      EXPECT_NE(nullptr, encoded.Data);
      EXPECT_EQ(0u, encoded.Bytes);
      int16_t out = 77;
      EXPECT_EQ(0u, DecodeEncodedSound(&encoded, 0, 1, &out));
      EXPECT_EQ(77, out);
      FreeEncodedSound(&encoded);

      std::vector<int16_t> one = {-12345, 23456};
      // For mono only the first value is kept.
      one.resize((size_t)channels);
      ConvertedSound single = Converted(one, channels);
      ASSERT_EQ(1, EncodeSound(&single, &options, &encoded, nullptr));
      std::vector<int16_t> decoded = Decoded(encoded);
      // IMA ADPCM keeps a block's first frame as it is, in the header, of a
      // whole block.
      if (options.Codec == SOUND_CODEC_IMA_ADPCM) {
        EXPECT_EQ((size_t)IMA_ADPCM_DEFAULT_BLOCK, encoded.Bytes);
        EXPECT_EQ(one, decoded);
      } else {
        // The bound covers the coarsest cases. Dithered 8-bit PCM can be off by 255 from the noise
        // plus 255 from the shift, 510 in all. Mu-law steps are 1024 wide in the top segment, so
        // up to 512 off: 23456 decodes to 23932, a difference of 476.
        for (int c = 0; c < channels; ++c) EXPECT_NEAR(one[c], decoded[c], 512);
      }
      FreeEncodedSound(&encoded);
    }
  }
}

TEST(SoundEncoder, RefusesWhatCannotBeWritten) {
  std::vector<int16_t> samples(16);
  ConvertedSound mono = Converted(samples, 1), stereo = Converted(samples, 2);
  ConvertedSound three = {samples.data(), 4, 3, 8000};
  ConvertedSound fast = {samples.data(), 16, 1, 16777216};
  struct Case {
    const ConvertedSound *sound;
    EncodeOptions options;
    const char *error;
  } cases[] = {
      {&mono, Pcm(12, 0), "PCM samples have 8 or 16 bits, not 12"},
      {&three, Pcm(16, 1), "a sound of 3 channels cannot be encoded (1 or 2)"},
      {&mono, Codec(SOUND_CODEC_IMA_ADPCM, 4),
       "an IMA ADPCM block of 4 bytes cannot be written: mono blocks are a multiple of 4 bytes from 8 to 32768"},
      {&mono, Codec(SOUND_CODEC_IMA_ADPCM, 258),
       "an IMA ADPCM block of 258 bytes cannot be written: mono blocks are a multiple of 4 bytes from 8 to 32768"},
      {&mono, Codec(SOUND_CODEC_IMA_ADPCM, 32772),
       "an IMA ADPCM block of 32772 bytes cannot be written: mono blocks are a multiple of 4 bytes from 8 to 32768"},
      {&stereo, Codec(SOUND_CODEC_IMA_ADPCM, 12),
       "an IMA ADPCM block of 12 bytes cannot be written: stereo blocks are a multiple of 8 bytes from 16 to 65528"},
      {&stereo, Codec(SOUND_CODEC_IMA_ADPCM, -256),
       "an IMA ADPCM block of -256 bytes cannot be written: stereo blocks are a multiple of 8 bytes from 16 to 65528"},
      {&mono, Codec((SoundCodec)4), "unknown codec 4"},
      {&fast, Codec(SOUND_CODEC_QOA), "a rate above 16777215 Hz cannot be written as QOA"},
  };
  for (const Case &c : cases) {
    EncodedSound encoded;
    memset(&encoded, 0xA5, sizeof encoded);
    char error[ERROR_TEXT_CAPACITY];
    EXPECT_EQ(0, EncodeSound(c.sound, &c.options, &encoded, error));
    EXPECT_STREQ(c.error, error);
    EXPECT_EQ(nullptr, encoded.Data);
    EXPECT_EQ(0u, encoded.Bytes);
  }
  // The largest blocks a WAV file can describe are written.
  for (const ConvertedSound *sound : {&mono, &stereo}) {
    EncodedSound encoded;
    EncodeOptions options = Codec(SOUND_CODEC_IMA_ADPCM, sound->Channels == 1 ? 32768 : 65528);
    ASSERT_EQ(1, EncodeSound(sound, &options, &encoded, nullptr));
    FreeEncodedSound(&encoded);
  }
}

// Any part of a sound decodes to what the whole gives there, for every codec
// and a block size that does not divide the sound.
TEST(SoundEncoder, DecodesAnyRangeAsTheWhole) {
  for (int channels : {1, 2}) {
    std::vector<int16_t> samples = RandomSamples(1237 * (size_t)channels, 11 + channels);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = (int16_t)(samples[i] / 4 + 8000 * sin(i * 0.01));
    ConvertedSound sound = Converted(samples, channels);
    for (EncodeOptions options :
         {Pcm(8, 1), Pcm(16, 0), Codec(SOUND_CODEC_ULAW), Codec(SOUND_CODEC_IMA_ADPCM, 64 * channels),
          Codec(SOUND_CODEC_QOA)}) {
      EncodedSound encoded;
      ASSERT_EQ(1, EncodeSound(&sound, &options, &encoded, nullptr));
      std::vector<int16_t> whole = Decoded(encoded);
      struct Range {
        size_t first, count, decoded;
      } ranges[] = {{0, 1, 1}, {1, 1, 1}, {100, 300, 300}, {120, 9, 9}, {1230, 100, 7}, {1236, 1, 1},
                    {1237, 1, 0}, {5000, 3, 0}, {0, 0, 0}, {57, (size_t)-1, 1180}};
      for (const Range &r : ranges) {
        std::vector<int16_t> part(r.decoded * (size_t)channels + 1, 0x5A5A);
        ASSERT_EQ(r.decoded, DecodeEncodedSound(&encoded, r.first, r.count, part.data()))
            << options.Codec << " " << r.first;
        EXPECT_EQ(0x5A5A, part.back());
        for (size_t i = 0; i < r.decoded * (size_t)channels; ++i)
          ASSERT_EQ(whole[r.first * channels + i], part[i]) << options.Codec << " " << r.first << " " << i;
      }
      // A record cut short decodes only the frames its bytes hold.
      EncodedSound cut = encoded;
      cut.Bytes = encoded.Bytes / 2;
      size_t held = options.Codec == SOUND_CODEC_IMA_ADPCM ? ImaAdpcmFramesInData(cut.Bytes, channels, cut.Block)
                    : options.Codec == SOUND_CODEC_QOA     ? QoaFramesInData(cut.Bytes, channels)
                                                           : cut.Bytes / (channels * (options.Codec == SOUND_CODEC_PCM ? options.Bits / 8 : 1));
      std::vector<int16_t> part(whole.size());
      EXPECT_EQ(held, DecodeEncodedSound(&cut, 0, encoded.Frames, part.data()));
      EXPECT_TRUE(std::equal(part.begin(), part.begin() + held * channels, whole.begin()));
      FreeEncodedSound(&encoded);
    }
  }
}

TEST(SoundEncoder, ImpossibleLayoutsDecodeNothing) {
  uint8_t data[64] = {0};
  EncodedSound cases[] = {
      {data, 64, 8, 8000, 3, 16, 1, SOUND_CODEC_PCM, 0, nullptr, nullptr},
      {data, 64, 8, 8000, 1, 12, 1, SOUND_CODEC_PCM, 0, nullptr, nullptr},
      {data, 64, 8, 8000, 1, 4, 0, SOUND_CODEC_IMA_ADPCM, 6, nullptr, nullptr},
      {data, 64, 8, 8000, 2, 4, 0, SOUND_CODEC_IMA_ADPCM, 0, nullptr, nullptr},
      {nullptr, 64, 8, 8000, 1, 8, 0, SOUND_CODEC_ULAW, 0, nullptr, nullptr},
      {data, 64, 8, 8000, 1, 8, 0, (SoundCodec)4, 0, nullptr, nullptr},
      {data, 64, 8, 8000, 3, 3, 0, SOUND_CODEC_QOA, 0, nullptr, nullptr},
  };
  for (const EncodedSound &c : cases) {
    int16_t out[16];
    EXPECT_EQ(0u, DecodeEncodedSound(&c, 0, 8, out));
  }
  EXPECT_EQ(0u, DecodeEncodedSound(nullptr, 0, 8, nullptr));
}

}  // namespace

namespace {

// An IMA ADPCM stream's pieces before the last can be encoded behind the
// caller, on a copy: the caller's buffer is scribbled over as soon as each
// piece is handed on, and an abandoned stream waits for its piece. The
// bytes are the whole sound's, held in the record or given to a sink in
// order, on any number of threads, mono and stereo, at both efforts, in
// pieces of one block and more; a sink that refuses a piece is given none
// after it.
struct TakenBytes {
  std::vector<uint8_t> Bytes;
  int Calls = 0;
  int RefuseAt = -1;  // the call refused, or -1
};

int TakeBytes(const uint8_t *bytes, size_t count, void *context) {
  TakenBytes *taken = (TakenBytes *)context;
  if (taken->Calls++ == taken->RefuseAt) return 0;
  taken->Bytes.insert(taken->Bytes.end(), bytes, bytes + count);
  return 1;
}

TEST(SoundEncoder, StreamedImaAdpcmPiecesAreTheWholeSoundsBytes) {
  for (int channels : {1, 2}) {
    std::vector<int16_t> samples = RandomSamples(20000 * (size_t)channels, 3 + channels);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = (int16_t)(samples[i] / 8 + 9000 * sin(i * 0.003));
    const ConvertedSound sound = Converted(samples, channels);
    for (int effort : {0, 1}) {
      EncodeOptions options = Codec(SOUND_CODEC_IMA_ADPCM, 128 * channels);
      options.Effort = effort;
      SetWorkThreads(1);
      const std::vector<uint8_t> whole = Encoded(sound, options);
      const size_t perBlock = ImaAdpcmFramesPerBlock(channels, options.Block);
      for (unsigned threads : {1u, 2u, 3u, 8u, 0u}) {
        SetWorkThreads(threads);
        for (size_t pieceFrames : {perBlock, 7 * perBlock, 40 * perBlock}) {
          for (int refuseAt : {-2, -1, 2}) {
            // -2: into the record; -1: to a sink; 2: to a sink that refuses its third piece.
            TakenBytes taken;
            taken.RefuseAt = refuseAt;
            SoundEncoderStream stream;
            ASSERT_EQ(1, refuseAt == -2
                             ? StartEncoderStream(&stream, channels, 8000, sound.Frames, &options, nullptr)
                             : StartEncoderStreamTo(&stream, channels, 8000, sound.Frames, &options, TakeBytes,
                                                    &taken, nullptr));
            std::vector<int16_t> piece(pieceFrames * (size_t)channels);
            for (size_t at = 0; at < sound.Frames; at += pieceFrames) {
              const size_t count = sound.Frames - at < pieceFrames ? sound.Frames - at : pieceFrames;
              std::copy(samples.begin() + at * channels, samples.begin() + (at + count) * channels, piece.begin());
              EncodeStreamPieceBehind(&stream, piece.data(), count);
              std::fill(piece.begin(), piece.end(), (int16_t)-32768);
            }
            const int failed = stream.SinkFailed;
            EncodedSound encoded;
            FinishEncoderStream(&stream, &encoded, nullptr);
            const std::string where = std::to_string(channels) + " " + std::to_string(effort) + " " +
                                      std::to_string(threads) + " " + std::to_string(pieceFrames) + " " +
                                      std::to_string(refuseAt);
            if (refuseAt == -2) {
              EXPECT_EQ(whole, std::vector<uint8_t>(encoded.Data, encoded.Data + encoded.Bytes)) << where;
            } else if (refuseAt == -1) {
              EXPECT_EQ(0, failed) << where;
              EXPECT_EQ(whole, taken.Bytes) << where;
            } else {
              EXPECT_EQ(1, failed) << where;
              EXPECT_EQ(3, taken.Calls) << where;
              EXPECT_EQ(std::vector<uint8_t>(whole.begin(), whole.begin() + taken.Bytes.size()), taken.Bytes)
                  << where;
              EXPECT_EQ(2 * pieceFrames / perBlock * (size_t)options.Block, taken.Bytes.size()) << where;
            }
            FreeEncodedSound(&encoded);
          }
        }
        SoundEncoderStream abandoned;
        ASSERT_EQ(1, StartEncoderStream(&abandoned, channels, 8000, sound.Frames, &options, nullptr));
        EncodeStreamPieceBehind(&abandoned, samples.data(), 10 * perBlock);
        AbandonEncoderStream(&abandoned);
      }
    }
  }
  SetWorkThreads(0);
}

}  // namespace
