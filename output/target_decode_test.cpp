// The decoder header, compiled as C for the host, against the program's own
// decoder (DecodeEncodedSound): every sound EncodeSound makes of the corpus'
// files and of random sounds, in every codec and layout, decodes through
// both to the same samples, whole, from any frame and streamed; and records
// whose data is cut short or whose layout cannot be decoded give both the
// same answer.
#include <gtest/gtest.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "corpus_table.h"
#include "ima_adpcm.h"
#include "mixer.h"
#include "sound_encoder.h"
#include "target_test_sound.h"
#include "wav_reader.h"

namespace {

// One way of storing a sound.
struct Encoding {
  const char *What;
  SoundCodec Codec;
  int Bits, Signed, Dither, Block;
};

const Encoding kEncodings[] = {
    {"pcm 8 unsigned", SOUND_CODEC_PCM, 8, 0, 0, 0},
    {"pcm 8 signed, dithered", SOUND_CODEC_PCM, 8, 1, 1, 0},
    {"pcm 16 signed", SOUND_CODEC_PCM, 16, 1, 0, 0},
    {"pcm 16 unsigned", SOUND_CODEC_PCM, 16, 0, 0, 0},
    {"ulaw", SOUND_CODEC_ULAW, 8, 0, 0, 0},
    {"ima-adpcm 256", SOUND_CODEC_IMA_ADPCM, 4, 0, 0, 256},
    {"ima-adpcm 40", SOUND_CODEC_IMA_ADPCM, 4, 0, 0, 40},
    {"ima-adpcm 2048", SOUND_CODEC_IMA_ADPCM, 4, 0, 0, 2048},
    {"qoa", SOUND_CODEC_QOA, 3, 0, 0, 0},
};

// A sound's data kept in a bank image at Start, between bytes of other
// sounds, read through a source as firmware reads an SPI flash: each read
// must lie within the sound's data and be whole (a window of the decoder's,
// or the data's rest), or Faults counts it.
struct ImageSource {
  std::vector<uint8_t> Image;
  uint32_t Start, Bytes;
  size_t Reads = 0, ReadBytes = 0, Faults = 0;
};

size_t ReadImage(void *context, uint32_t offset, uint8_t *to, size_t count) {
  ImageSource *source = (ImageSource *)context;
  const uint32_t end = source->Start + source->Bytes;
  const size_t whole = HostSourceWindow() < end - offset ? HostSourceWindow() : end - offset;
  if (offset < source->Start || offset >= end || count != whole) {
    ++source->Faults;
    return 0;
  }
  memcpy(to, source->Image.data() + offset, count);
  ++source->Reads;
  source->ReadBytes += count;
  return count;
}

ImageSource ImageOf(const EncodedSound &sound) {
  ImageSource source;
  source.Start = 13;
  source.Bytes = (uint32_t)sound.Bytes;
  source.Image.assign(source.Start, 0xA5);
  if (sound.Bytes) source.Image.insert(source.Image.end(), sound.Data, sound.Data + sound.Bytes);
  source.Image.insert(source.Image.end(), 9, 0x5A);
  return source;
}

// Holds the two decoders together on a window of frames, the header's
// reading the data in memory and through a source; what names the case in
// the messages.
void ExpectSameWindow(const EncodedSound &sound, size_t first, size_t count, const std::string &what) {
  const size_t samples = count * (sound.Channels > 0 ? sound.Channels : 1);
  std::vector<int16_t> core(samples + 1, 0x5A5A), header(samples + 1, 0x5A5A);
  HostSound host = HostSoundOf(sound);
  const size_t coreFrames = DecodeEncodedSound(&sound, first, count, core.data());
  const size_t headerFrames = HostDecode(&host, first, count, header.data());
  ASSERT_EQ(coreFrames, headerFrames) << what << ", frames " << first << " + " << count;
  for (size_t i = 0; i < coreFrames * sound.Channels; ++i)
    ASSERT_EQ(core[i], header[i]) << what << ", frames " << first << " + " << count << ", sample " << i;
  ImageSource source = ImageOf(sound);
  std::vector<int16_t> read(samples + 1, 0x5A5A);
  ASSERT_EQ(coreFrames, HostSourceDecode(&host, ReadImage, &source, source.Start, first, count, read.data()))
      << what << ", frames " << first << " + " << count << " through a source";
  ASSERT_EQ(0u, source.Faults) << what << ", frames " << first << " + " << count << " through a source";
  for (size_t i = 0; i < coreFrames * sound.Channels; ++i)
    ASSERT_EQ(core[i], read[i]) << what << ", frames " << first << " + " << count << " through a source, sample " << i;
}

// A stream of the header from first, read in reads of random sizes (0
// among them), against the core's decoding of the frames it gave.
void ExpectSameStream(const EncodedSound &sound, size_t first, std::mt19937 &random, const std::string &what) {
  std::vector<size_t> counts(1 + random() % 9);
  size_t asked = 0;
  for (size_t &count : counts) asked += count = random() % 5 == 0 ? 0 : 1 + random() % 300;
  const size_t channels = sound.Channels > 0 ? sound.Channels : 1;
  std::vector<int16_t> core(asked * channels + 1), header(asked * channels + 1);
  HostSound host = HostSoundOf(sound);
  const size_t streamed = HostStreamDecode(&host, first, counts.data(), counts.size(), header.data());
  ASSERT_EQ(DecodeEncodedSound(&sound, first, asked, core.data()), streamed) << what << ", stream from " << first;
  for (size_t i = 0; i < streamed * sound.Channels; ++i)
    ASSERT_EQ(core[i], header[i]) << what << ", stream from " << first << ", sample " << i;
  ImageSource source = ImageOf(sound);
  std::vector<int16_t> read(asked * channels + 1);
  ASSERT_EQ(streamed, HostSourceStreamDecode(&host, ReadImage, &source, source.Start, first, counts.data(),
                                             counts.size(), read.data()))
      << what << ", stream from " << first << " through a source";
  ASSERT_EQ(0u, source.Faults) << what << ", stream from " << first << " through a source";
  for (size_t i = 0; i < streamed * sound.Channels; ++i)
    ASSERT_EQ(core[i], read[i]) << what << ", stream from " << first << " through a source, sample " << i;
}

// The whole sound, then windows and streams from random frames (past the
// end too).
void ExpectSameSamples(const EncodedSound &sound, const std::string &what, unsigned seed) {
  ExpectSameWindow(sound, 0, sound.Frames + 3, what);
  std::mt19937 random(seed);
  for (int i = 0; i < 12; ++i) {
    const size_t first = random() % (sound.Frames + 10);
    ExpectSameWindow(sound, first, 1 + random() % 700, what);
    ExpectSameStream(sound, i == 0 ? 0 : random() % (sound.Frames + 10), random, what);
  }
}

// Encodes samples (interleaved) every way and holds the decoders together.
void ExpectEveryEncodingDecodesAlike(std::vector<int16_t> samples, int channels, const std::string &what,
                                     unsigned seed) {
  ConvertedSound converted;
  converted.Samples = samples.data();
  converted.Frames = samples.size() / channels;
  converted.Channels = channels;
  converted.Rate = 11025;
  for (const Encoding &e : kEncodings) {
    EncodeOptions options = {e.Codec, e.Bits, e.Signed, e.Dither, e.Block, 0};
    EncodedSound encoded;
    char error[ERROR_TEXT_CAPACITY];
    ASSERT_EQ(1, EncodeSound(&converted, &options, &encoded, error)) << what << ", " << e.What << ": " << error;
    ExpectSameSamples(encoded, what + ", " + e.What, seed);
    FreeEncodedSound(&encoded);
  }
}

TEST(DecoderHeaderOnTheHost, DecodesTheCorpusAsTheCoreDoes) {
  std::vector<CorpusFile> corpus = LoadCorpus();
  ASSERT_FALSE(corpus.empty());
  int decoded = 0;
  for (const CorpusFile &file : corpus) {
    SoundData original;
    const CorpusOpening opened = OpenCorpusSound(file, &original);
    ASSERT_NE(CORPUS_UNREADABLE, opened) << file.Name;
    if (opened != CORPUS_ACCEPTED) continue;
    // The file's first channels, mixed at 16 bits as the chain takes them;
    // a few thousand frames are enough to cross many blocks.
    const int channels = original.nChannels > 1 ? 2 : 1;
    MixStrip strips[MIX_STRIP_COUNT];
    for (int j = 0; j < MIX_STRIP_COUNT; ++j) strips[j] = MixStrip{j < channels ? 100 : 0, j < channels ? j : 0, j % channels};
    SoundData mix;
    memset(&mix, 0, sizeof mix);
    ASSERT_EQ(1, MixChannels(nullptr, &mix, &original, channels, 16, strips)) << file.Name;
    const LONG frames = mix.NumSamples < 6000 ? mix.NumSamples : 6000;
    std::vector<int16_t> samples((size_t)frames * channels);
    for (LONG f = 0; f < frames; ++f)
      for (int c = 0; c < channels; ++c) samples[(size_t)f * channels + c] = (int16_t)GetSample(&mix, c, f);
    FreeSoundData(&mix);
    FreeSoundData(&original);
    ExpectEveryEncodingDecodesAlike(samples, channels, file.Name, (unsigned)file.Size);
    ++decoded;
  }
  EXPECT_GT(decoded, 50);
}

TEST(DecoderHeaderOnTheHost, DecodesRandomSoundsAsTheCoreDoes) {
  // Empty, one frame, a block and a frame, and random lengths.
  const size_t lengths[] = {0, 1, 2, 9, 249, 250, 505, 506, 1777, 4000, 5121, 10260};
  unsigned seed = 1;
  for (size_t frames : lengths) {
    for (int channels = 1; channels <= 2; ++channels) {
      ExpectEveryEncodingDecodesAlike(RandomSamples(seed, frames, channels), channels,
                                      std::to_string(frames) + " frames x " + std::to_string(channels), seed);
      ++seed;
    }
  }
}

TEST(DecoderHeaderOnTheHost, StopsWhereTheDataStopsAsTheCoreDoes) {
  // Any bytes are data of every codec; descriptors that promise more frames
  // than the bytes hold, or that cannot be decoded, are answered alike.
  std::mt19937 random(7);
  for (int round = 0; round < 400; ++round) {
    const SoundCodec codec = (SoundCodec)(random() % 3);
    const int channels = (int)(random() % 4);  // 0 and 3 cannot be decoded
    const int bits = codec == SOUND_CODEC_PCM ? (random() % 5 == 0 ? 12 : (random() % 2 ? 8 : 16))
                     : codec == SOUND_CODEC_ULAW ? 8 : 4;
    const int block = codec == SOUND_CODEC_IMA_ADPCM ? (int)(random() % 300) : 0;
    const size_t bytes = random() % 1200;
    const size_t frames = random() % 2500;
    TestEncodedSound sound = EncodedOver(codec, channels, bits, (int)(random() % 2), block, frames,
                                         RandomBytes(round, bytes));
    const std::string what = "round " + std::to_string(round);
    ExpectSameWindow(sound.Sound, 0, frames + 1, what);
    ExpectSameWindow(sound.Sound, random() % (frames + 1), random() % 600, what);
    ExpectSameStream(sound.Sound, random() % (frames + 1), random, what);
  }
  // QOA over any bytes: weights and sums that leave 16 and 32 bits wrap
  // alike in both, across frames and in a frame cut short.
  for (int round = 0; round < 200; ++round) {
    const int channels = (int)(random() % 4);
    const size_t bytes = random() % 12000, frames = random() % 16000;
    TestEncodedSound sound = EncodedOver(SOUND_CODEC_QOA, channels, 3, 0, 0, frames, RandomBytes(1000 + round, bytes));
    const std::string what = "qoa round " + std::to_string(round);
    ExpectSameWindow(sound.Sound, 0, frames + 1, what);
    ExpectSameWindow(sound.Sound, random() % (frames + 1), random() % 6000, what);
    ExpectSameStream(sound.Sound, random() % (frames + 1), random, what);
  }
}

TEST(DecoderHeaderOnTheHost, StepsIMAAdpcmAsTheCoreAndTheEncodersSearchDo) {
  // The program's three IMA ADPCM steps, from every predictor at every step
  // index with every nibble: the core's decoder, the one the encoder's
  // search follows, and the header's.
  long long differences = 0;
  std::string first;
  for (int index = 0; index <= 88; ++index) {
    for (int nibble = 0; nibble < 16; ++nibble) {
      for (int predictor = -32768; predictor <= 32767; ++predictor) {
        int corePredictor = predictor, coreIndex = index;
        int searchPredictor = predictor, searchIndex = index;
        int headerPredictor = predictor, headerIndex = index;
        const int core = ImaAdpcmDecodeNibble(nibble, &corePredictor, &coreIndex);
        const int search = ImaAdpcmSearchStep(nibble, &searchPredictor, &searchIndex);
        const int header = HostImaStep(nibble, &headerPredictor, &headerIndex);
        if (core == corePredictor && search == searchPredictor && header == headerPredictor &&
            core == search && core == header && coreIndex == searchIndex && coreIndex == headerIndex)
          continue;
        if (differences++ == 0)
          first = "from " + std::to_string(predictor) + " at index " + std::to_string(index) + ", nibble " +
                  std::to_string(nibble) + ": core " + std::to_string(core) + " index " + std::to_string(coreIndex) +
                  ", search " + std::to_string(search) + " index " + std::to_string(searchIndex) + ", header " +
                  std::to_string(header) + " index " + std::to_string(headerIndex);
      }
    }
  }
  EXPECT_EQ(0, differences) << "first " << first;
}

}  // namespace

namespace {

// A source whose reads all fail, or fetch only half of what they are asked.
size_t ReadNothing(void *, uint32_t, uint8_t *, size_t) { return 0; }

size_t ReadHalf(void *context, uint32_t offset, uint8_t *to, size_t count) {
  ImageSource *source = (ImageSource *)context;
  memcpy(to, source->Image.data() + offset, count / 2);
  return count / 2;
}

}  // namespace

TEST(DecoderHeaderOnTheHost, ReadsASourceInFewWholeWindows) {
  // A mono sound streamed from its start in small reads, as a player takes
  // it: each byte of plain data is read once, a window at a time, and a
  // QOA or IMA ADPCM stream reads no byte twice either.
  std::vector<int16_t> samples = RandomSamples(3, 12000, 1);
  ConvertedSound converted = {samples.data(), samples.size(), 1, 16000};
  for (const Encoding &e : kEncodings) {
    EncodeOptions options = {e.Codec, e.Bits, e.Signed, e.Dither, e.Block, 0};
    EncodedSound encoded;
    char error[ERROR_TEXT_CAPACITY];
    ASSERT_EQ(1, EncodeSound(&converted, &options, &encoded, error)) << e.What << ": " << error;
    ImageSource source = ImageOf(encoded);
    const HostSound host = HostSoundOf(encoded);
    const std::vector<size_t> counts(12000 / 50 + 1, 50);
    std::vector<int16_t> out(12000 + 50);
    EXPECT_EQ(12000u, HostSourceStreamDecode(&host, ReadImage, &source, source.Start, 0, counts.data(), counts.size(),
                                             out.data()))
        << e.What;
    EXPECT_EQ(0u, source.Faults) << e.What;
    EXPECT_LE(source.ReadBytes, encoded.Bytes) << e.What;
    if (e.Codec == SOUND_CODEC_PCM || e.Codec == SOUND_CODEC_ULAW) {
      EXPECT_EQ(encoded.Bytes, source.ReadBytes) << e.What;
      EXPECT_EQ((encoded.Bytes + HostSourceWindow() - 1) / HostSourceWindow(), source.Reads) << e.What;
    }
    FreeEncodedSound(&encoded);
  }
}

TEST(DecoderHeaderOnTheHost, TakesWhatASourceCouldNotReadAsZeros) {
  std::vector<int16_t> samples = RandomSamples(4, 320, 2);
  ConvertedSound converted = {samples.data(), 320, 2, 8000};
  EncodeOptions options = {SOUND_CODEC_PCM, 16, 1, 0, 0, 0};
  EncodedSound encoded;
  char error[ERROR_TEXT_CAPACITY];
  ASSERT_EQ(1, EncodeSound(&converted, &options, &encoded, error)) << error;
  const HostSound host = HostSoundOf(encoded);
  ImageSource source = ImageOf(encoded);
  std::vector<int16_t> out(640, 0x5A5A);
  // Every frame, silent, where nothing could be read.
  ASSERT_EQ(320u, HostSourceDecode(&host, ReadNothing, &source, source.Start, 0, 320, out.data()));
  for (size_t i = 0; i < 640; ++i) ASSERT_EQ(0, out[i]) << "sample " << i;
  // Half of each window (the data is whole windows): the samples of its first half, zeros after.
  ASSERT_EQ(320u, HostSourceDecode(&host, ReadHalf, &source, source.Start, 0, 320, out.data()));
  const size_t window = HostSourceWindow() / 2;  // samples a window
  for (size_t i = 0; i < 640; ++i)
    ASSERT_EQ(i % window < window / 2 ? samples[i] : 0, out[i]) << "sample " << i;
  // No read function yet: no frames.
  EXPECT_EQ(0u, HostSourceDecode(&host, nullptr, &source, source.Start, 0, 320, out.data()));
  FreeEncodedSound(&encoded);
}

TEST(DecoderHeaderOnTheHost, WithoutSourceReadsDecodesMemoryAsBeforeAndNothingOfAnImage) {
  // The header under QUENDREL_NO_SOURCE: a sound in memory gives the same
  // frames whole, from a frame inside and streamed; a sound of an image
  // none, and its read is never called.
  for (int channels = 1; channels <= 2; ++channels) {
    std::vector<int16_t> samples = RandomSamples(5 + channels, 6000, channels);
    ConvertedSound converted = {samples.data(), 6000, channels, 11025};
    for (const Encoding &e : kEncodings) {
      const std::string what = std::string(e.What) + (channels == 2 ? " stereo" : " mono");
      EncodeOptions options = {e.Codec, e.Bits, e.Signed, e.Dither, e.Block, 0};
      EncodedSound encoded;
      char error[ERROR_TEXT_CAPACITY];
      ASSERT_EQ(1, EncodeSound(&converted, &options, &encoded, error)) << what << ": " << error;
      const HostSound host = HostSoundOf(encoded);
      for (size_t first : {(size_t)0, (size_t)1234}) {
        std::vector<int16_t> with(6100 * 2, 0x5A5A), without(6100 * 2, 0x5A5A);
        ASSERT_EQ(6000u - first, HostDecode(&host, first, 6003, with.data())) << what;
        ASSERT_EQ(6000u - first, NoSourceDecode(&host, first, 6003, without.data())) << what;
        EXPECT_EQ(with, without) << what << ", from frame " << first;
        const std::vector<size_t> counts = {100, 0, 777, 6000};
        with.assign(with.size(), 0x5A5A);
        without.assign(without.size(), 0x5A5A);
        ASSERT_EQ(6000u - first, HostStreamDecode(&host, first, counts.data(), counts.size(), with.data())) << what;
        ASSERT_EQ(6000u - first, NoSourceStreamDecode(&host, first, counts.data(), counts.size(), without.data()))
            << what;
        EXPECT_EQ(with, without) << what << ", streamed from frame " << first;
      }
      ImageSource source = ImageOf(encoded);
      std::vector<int16_t> out(200 * 2, 0x5A5A);
      EXPECT_EQ(0u, NoSourceSourceDecode(&host, ReadImage, &source, source.Start, 0, 100, out.data())) << what;
      const size_t counts[] = {50, 50};
      EXPECT_EQ(0u, NoSourceSourceStreamDecode(&host, ReadImage, &source, source.Start, 0, counts, 2, out.data()))
          << what;
      EXPECT_EQ(0u, source.Reads + source.Faults) << what << ": the image was read";
      EXPECT_EQ(std::vector<int16_t>(200 * 2, 0x5A5A), out) << what << ": samples written";
      FreeEncodedSound(&encoded);
    }
  }
  // The window and its counts are gone from each reader.
  EXPECT_GE(HostReaderBytes() - NoSourceReaderBytes(), HostSourceWindow() + 6);
}
