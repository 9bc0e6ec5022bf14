// The streamed road (the rate's output encoded a piece at a time) against
// today's whole-sound road (ConvertRateAndLevel, then
// EncodeSoundCountingClips): the same bytes, layout and clip counts for
// every codec, with pieces of one block or frame and larger, and lengths
// around the pieces' edges.
#include "rate_encoding.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "conversion_chain.h"
#include "ima_adpcm.h"
#include "made_sounds.h"
#include "qoa.h"
#include "resampler.h"

namespace {

constexpr unsigned kFromRate = 16000;
constexpr unsigned kToRate = 8000;

struct Road {
  int Ok;
  std::vector<uint8_t> Bytes;
  EncodedSound Layout;  // Data cleared
  size_t RateClipped;
  size_t DitherClipped;
  std::string Error;
};

Road Kept(int ok, EncodedSound *encoded, size_t rateClipped, size_t ditherClipped, const char *error) {
  Road road = {ok, std::vector<uint8_t>(encoded->Data, encoded->Data + (ok ? encoded->Bytes : 0)), *encoded,
               rateClipped, ditherClipped, ok ? "" : error};
  road.Layout.Data = nullptr;
  FreeEncodedSound(encoded);
  return road;
}

// Today's road: the whole converted sound, then its encoding.
Road WholeRoad(std::vector<int16_t> samples, int channels, unsigned rate, int normalize, const EncodeOptions &options) {
  ConvertedSound sound = {(int16_t *)malloc(samples.size() * sizeof(int16_t) + 1), samples.size() / (size_t)channels,
                          channels, kFromRate};
  if (!samples.empty()) memcpy(sound.Samples, samples.data(), samples.size() * sizeof(int16_t));
  char error[ERROR_TEXT_CAPACITY] = "";
  EncodedSound encoded;
  memset(&encoded, 0, sizeof encoded);
  size_t rateClipped = 0, ditherClipped = 0;
  const int ok = ConvertRateAndLevel(&sound, rate, normalize, &rateClipped, error) &&
                 EncodeSoundCountingClips(&sound, &options, &encoded, &ditherClipped, error);
  free(sound.Samples);
  return Kept(ok, &encoded, rateClipped, ditherClipped, error);
}

Road StreamedRoad(std::vector<int16_t> samples, int channels, unsigned rate, int normalize,
                  const EncodeOptions &options, size_t pieceFrames) {
  ConvertedSound sound = {samples.data(), samples.size() / (size_t)channels, channels, kFromRate};
  char error[ERROR_TEXT_CAPACITY] = "";
  EncodedSound encoded;
  size_t rateClipped = 0, ditherClipped = 0;
  const int ok =
      ConvertRateAndEncode(&sound, rate, normalize, &options, &encoded, &rateClipped, &ditherClipped, error, pieceFrames);
  return Kept(ok, &encoded, rateClipped, ditherClipped, error);
}

void ExpectSameRoad(const Road &whole, const Road &streamed) {
  ASSERT_EQ(whole.Ok, streamed.Ok) << whole.Error << " / " << streamed.Error;
  EXPECT_EQ(whole.Error, streamed.Error);
  EXPECT_EQ(whole.Bytes, streamed.Bytes);
  EXPECT_EQ(0, memcmp(&whole.Layout, &streamed.Layout, sizeof whole.Layout));
  // A failed export says its reason alone, no count of clips.
  if (!whole.Ok) return;
  EXPECT_EQ(whole.RateClipped, streamed.RateClipped);
  EXPECT_EQ(whole.DitherClipped, streamed.DitherClipped);
}

struct Encoding {
  const char *Name;
  EncodeOptions Options;
  size_t Alignment;  // frames of the codec's frame (IMA ADPCM's come from its block)
};

const Encoding kEncodings[] = {
    {"pcm8", {SOUND_CODEC_PCM, 8, 0, 0, 0, 0}, 1},
    {"pcm8 signed dither", {SOUND_CODEC_PCM, 8, 1, 1, 0, 0}, 1},
    {"pcm16 signed", {SOUND_CODEC_PCM, 16, 1, 0, 0, 0}, 1},
    {"pcm16 unsigned", {SOUND_CODEC_PCM, 16, 0, 0, 0, 0}, 1},
    {"ulaw", {SOUND_CODEC_ULAW, 8, 0, 0, 0, 0}, 1},
    {"ima-adpcm", {SOUND_CODEC_IMA_ADPCM, 0, 0, 0, 0, 0}, 0},
    {"ima-adpcm block 64 fast", {SOUND_CODEC_IMA_ADPCM, 0, 0, 0, 64, IMA_ADPCM_EFFORT_FAST}, 0},
    {"qoa", {SOUND_CODEC_QOA, 0, 0, 0, 0, 0}, QOA_RUN_FRAMES},
};

// A loud sound (music at twice full scale, held there), so that the rate's
// filter and the dither clip.
std::vector<int16_t> LoudSound(size_t frames, int channels) {
  std::vector<int16_t> samples = MakeSound(MADE_MUSIC, frames, channels, kFromRate);
  int peak = 1;
  for (int16_t s : samples) peak = abs(s) > peak ? abs(s) : peak;
  for (int16_t &s : samples) {
    const long loud = (long)s * 65534 / peak;
    s = (int16_t)(loud > 32767 ? 32767 : loud < -32768 ? -32768 : loud);
  }
  return samples;
}

TEST(RateEncoding, StreamedRoadGivesTodaysBytesForEveryCodecAndPieceEdge) {
  for (const Encoding &encoding : kEncodings) {
    for (int channels = 1; channels <= 2; ++channels) {
      // IMA ADPCM's blocks hold half the frames in stereo.
      const size_t alignment = encoding.Options.Codec == SOUND_CODEC_IMA_ADPCM
                                   ? ImaAdpcmFramesPerBlock(channels, encoding.Options.Block ? encoding.Options.Block
                                                                                              : IMA_ADPCM_DEFAULT_BLOCK)
                                   : encoding.Alignment;
      // Output frames around the edges of pieces of one block, and of two.
      std::vector<size_t> lengths = {0, 1, alignment - 1 > 0 ? alignment - 1 : 2, alignment, alignment + 1,
                                     2 * alignment - 1, 2 * alignment, 2 * alignment + 1, 4 * alignment + 3};
      const bool slow = encoding.Options.Codec == SOUND_CODEC_QOA;
      // QOA's runs are long and its search slow: the edges of its frames
      // in every case, those of its runs in stereo alone.
      if (slow) lengths = {0, 1, QOA_FRAME_SAMPLES - 1, QOA_FRAME_SAMPLES + 1};
      if (slow && channels == 2) lengths.insert(lengths.end(), {alignment + 1, 2 * alignment + 1});
      for (size_t outFrames : lengths) {
        // 16 kHz to 8 kHz: the output holds half the input's frames.
        const std::vector<int16_t> samples = LoudSound(2 * outFrames, channels);
        for (int normalize = 0; normalize <= (slow && outFrames > alignment ? 0 : 1); ++normalize) {
          SCOPED_TRACE(std::string(encoding.Name) + ", " + std::to_string(channels) + " channels, " +
                       std::to_string(outFrames) + " frames out, normalize " + std::to_string(normalize));
          const Road whole = WholeRoad(samples, channels, kToRate, normalize, encoding.Options);
          ASSERT_EQ(1, whole.Ok) << whole.Error;
          ASSERT_EQ(outFrames, whole.Layout.Frames);
          for (size_t piece : {(size_t)1, 2 * alignment, (size_t)0})
            ExpectSameRoad(whole, StreamedRoad(samples, channels, kToRate, normalize, encoding.Options, piece));
        }
      }
    }
  }
}

TEST(RateEncoding, LoudSoundClipsAlikeOnBothRoads) {
  // The table above holds the counts equal; here they are not zero, so that
  // the equality says something.
  const std::vector<int16_t> samples = LoudSound(20000, 2);
  const Road whole = WholeRoad(samples, 2, kToRate, 0, kEncodings[1].Options);
  EXPECT_GT(whole.RateClipped, 0u);
  EXPECT_GT(whole.DitherClipped, 0u);
  ExpectSameRoad(whole, StreamedRoad(samples, 2, kToRate, 0, kEncodings[1].Options, 1));
}

TEST(RateEncoding, OwnRateAndFailuresAsToday) {
  const std::vector<int16_t> samples = LoudSound(3000, 1);
  const EncodeOptions badBlock = {SOUND_CODEC_IMA_ADPCM, 0, 0, 0, 30, 0};
  const EncodeOptions pcm8 = kEncodings[0].Options;
  const struct {
    const char *Name;
    unsigned Rate;
    int Normalize;
    EncodeOptions Options;
    int Ok;
  } cases[] = {
      {"own rate", kFromRate, 0, pcm8, 1},
      {"own rate, normalised", kFromRate, 1, pcm8, 1},
      {"no rate given", 0, 1, kEncodings[7].Options, 1},
      {"rate below the resampler's", 500, 0, pcm8, 0},
      {"rate below the resampler's, normalised", 500, 1, pcm8, 0},
      {"block the layout cannot hold", kToRate, 0, badBlock, 0},
      {"block the layout cannot hold, normalised", kToRate, 1, badBlock, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    const Road whole = WholeRoad(samples, 1, c.Rate, c.Normalize, c.Options);
    EXPECT_EQ(c.Ok, whole.Ok);
    ExpectSameRoad(whole, StreamedRoad(samples, 1, c.Rate, c.Normalize, c.Options, 0));
  }
}

}  // namespace
