// The chain read from a source a piece at a time against today's whole road
// (the section mixed whole with MixChannels, TrimSection, then
// ConvertRateAndEncode): the same bytes, layout and clip counts for every
// codec, width, channel count and option mix, with and without a rate, in
// pieces of one codec frame and larger; and the trim's and the clips'
// pieces around their edges.
#include "sample_source.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "conversion_chain.h"
#include "ima_adpcm.h"
#include "made_sounds.h"
#include "qoa.h"
#include "rate_encoding.h"
#include "resampler.h"
#include "test_sound.h"

namespace {

constexpr unsigned kRate = 16000;

// Three channels of 24 bits: silence, then music loud enough that two
// channels summed to one clip, then silence again.
std::vector<BYTE> Original24(size_t frames) {
  const std::vector<int16_t> music = MakeSound(MADE_MUSIC, frames, 2, kRate);
  std::vector<BYTE> bytes(frames * 3 * 3 + 1);
  int peak = 1;
  for (int16_t s : music) peak = abs(s) > peak ? abs(s) : peak;
  for (size_t f = 0; f < frames; ++f) {
    // With 45011 frames the music runs from frame 9002 to 37509; the rest swings between -3 and 3,
    // far less than one 16-bit step of 256.
    const bool silent = f < frames / 5 || f >= frames - frames / 6;
    // Channels 0 and 1 take the music's left samples and channel 2 its right, scaled to a third,
    // two thirds and all of nearly the full 24-bit range, so their sum can reach about twice that
    // range.
    for (int c = 0; c < 3; ++c) {
      const long long value =
          silent ? (long long)(f % 7) - 3 : (long long)music[f * 2 + (c == 2)] * 8388000 / peak * (c + 1) / 3;
      // Little-endian bytes; the unsigned cast shifts the two's complement form, so -3 is stored
      // as FD FF FF.
      for (int b = 0; b < 3; ++b) bytes[(f * 3 + c) * 3 + b] = (BYTE)((unsigned long long)value >> (8 * b));
    }
  }
  return bytes;
}

struct Road {
  int Ok;
  std::vector<uint8_t> Bytes;
  EncodedSound Layout;  // Data cleared
  size_t MixClipped, RateClipped, DitherClipped;
  std::string Error;
};

Road Kept(int ok, EncodedSound *encoded, size_t mixClipped, size_t rateClipped, size_t ditherClipped,
          const char *error) {
  // The bytes are copied before FreeEncodedSound releases them, and a failed run's are not read.
  // Data is then cleared in Layout because the two roads' blocks lie at different addresses, which
  // would make the compare of the records fail.
  Road road = {ok, std::vector<uint8_t>(encoded->Data, encoded->Data + (ok ? encoded->Bytes : 0)), *encoded,
               mixClipped, rateClipped, ditherClipped, ok ? "" : error};
  road.Layout.Data = nullptr;
  FreeEncodedSound(encoded);
  return road;
}

struct Chain {
  int Channels;
  MixStrip Strips[MIX_STRIP_COUNT];
  ChainOptions Options;
  EncodeOptions Encoding;
};

// Today's road: the section's whole 16-bit mix, trimmed, then converted and
// encoded.
Road WholeRoad(const SoundData *original, const Chain &chain) {
  SoundData mix;
  memset(&mix, 0, sizeof mix);
  EncodedSound encoded;
  memset(&encoded, 0, sizeof encoded);
  size_t mixClipped = 0;
  if (!MixChannels(nullptr, &mix, original, chain.Channels, 16, chain.Strips, &mixClipped))
    return Kept(0, &encoded, 0, 0, 0, "mix");
  char error[ERROR_TEXT_CAPACITY] = "";
  ConvertedSound converted;
  size_t rateClipped = 0, ditherClipped = 0;
  // The last frame is given inclusively, hence the - 1. The mix is freed right after, so converted
  // must hold samples of its own, which are freed below only when the trim succeeded.
  const int trimmed = TrimSection(&mix, 0, (size_t)mix.NumSamples - 1, &chain.Options, &converted, error);
  FreeSoundData(&mix);
  const int ok = trimmed && ConvertRateAndEncode(&converted, chain.Options.Rate, chain.Options.Normalize,
                                                 &chain.Encoding, &encoded, &rateClipped, &ditherClipped, error);
  if (trimmed) free(converted.Samples);
  return Kept(ok, &encoded, mixClipped, rateClipped, ditherClipped, error);
}

Road StreamedRoad(const SoundData *original, const Chain &chain, size_t pieceFrames) {
  MixedSource mixed;
  mixed.Section = original;
  mixed.Channels = chain.Channels;
  memcpy(mixed.Strips, chain.Strips, sizeof mixed.Strips);
  SampleSource source;
  EncodedSound encoded;
  memset(&encoded, 0, sizeof encoded);
  if (!StartMixedSource(&mixed, &source)) return Kept(0, &encoded, 0, 0, 0, "mix");
  char error[ERROR_TEXT_CAPACITY] = "";
  size_t keepFirst = 0, keepFrames = 0, mixClipped = 0, rateClipped = 0, ditherClipped = 0;
  // The order matters: the trim moves the source's range first, and the clips come last, because
  // frames cut away or never reached must still be counted as the whole road counts them. The
  // first failure stops the chain with its reason in error.
  const int ok = TrimSource(&source, &chain.Options, &keepFirst, &keepFrames, error) &&
                 ConvertSourceAndEncode(&source, chain.Options.Rate, chain.Options.Normalize, &chain.Encoding,
                                        &encoded, &rateClipped, &ditherClipped, error, pieceFrames) &&
                 FinishMixedClips(&mixed, &mixClipped);
  return Kept(ok, &encoded, mixClipped, rateClipped, ditherClipped, error);
}

void ExpectSameRoad(const Road &whole, const Road &streamed) {
  // ASSERT leaves just this function, so the calling test goes on to its next case.
  ASSERT_EQ(whole.Ok, streamed.Ok) << whole.Error << " / " << streamed.Error;
  EXPECT_EQ(whole.Error, streamed.Error);
  EXPECT_EQ(whole.Bytes, streamed.Bytes);
  EXPECT_EQ(0, memcmp(&whole.Layout, &streamed.Layout, sizeof whole.Layout));
  // A failed streamed run stops before FinishMixedClips with its count at 0, while the whole road
  // may have counted its mix by then, so the counts are compared for successes alone.
  if (!whole.Ok) return;
  EXPECT_EQ(whole.MixClipped, streamed.MixClipped);
  EXPECT_EQ(whole.RateClipped, streamed.RateClipped);
  EXPECT_EQ(whole.DitherClipped, streamed.DitherClipped);
}

// The values are codec, bits, signed, dither, block and effort; a block of 0 takes
// IMA_ADPCM_DEFAULT_BLOCK. FailuresAsToday uses entry 0 as its 8-bit PCM, so that entry must stay
// first.
const struct {
  const char *Name;
  EncodeOptions Options;
} kEncodings[] = {
    {"pcm8", {SOUND_CODEC_PCM, 8, 0, 0, 0, 0}},
    {"pcm8 signed dither", {SOUND_CODEC_PCM, 8, 1, 1, 0, 0}},
    {"pcm16 signed", {SOUND_CODEC_PCM, 16, 1, 0, 0, 0}},
    {"pcm16 unsigned", {SOUND_CODEC_PCM, 16, 0, 0, 0, 0}},
    {"ulaw", {SOUND_CODEC_ULAW, 8, 0, 0, 0, 0}},
    {"ima-adpcm", {SOUND_CODEC_IMA_ADPCM, 0, 0, 0, 0, 0}},
    {"ima-adpcm block 64 fast", {SOUND_CODEC_IMA_ADPCM, 0, 0, 0, 64, IMA_ADPCM_EFFORT_FAST}},
    {"qoa", {SOUND_CODEC_QOA, 0, 0, 0, 0, 0}},
};

// Goes through 192 settings (8 encodings, 2 channel counts, 3 rates, trim and normalize on and
// off), each once whole as the reference and twice streamed. The reference must succeed, or equal
// failures would pass for equal sounds.
TEST(SampleSource, StreamedChainGivesTodaysBytesForEveryOptionMix) {
  // Longer than the resampler's step of input (16385 frames from 16 kHz to
  // 8 kHz), so that its window moves several times.
  const size_t frames = 45011;
  std::vector<BYTE> bytes = Original24(frames);
  const SoundData original = TestSoundOver(24, 3, (int)frames, bytes.data(), kRate);
  // Mono: all three summed (they clip); stereo: the third on the right.
  const MixStrip mono[MIX_STRIP_COUNT] = {{100, 0, 0}, {100, 1, 0}, {100, 2, 0}};
  const MixStrip stereo[MIX_STRIP_COUNT] = {{100, 0, 0}, {70, 1, 1}, {100, 2, 1}};
  for (const auto &encoding : kEncodings) {
    for (int channels = 1; channels <= 2; ++channels) {
      for (unsigned rate : {0u, 8000u, 11025u}) {
        for (int trim = 0; trim <= 1; ++trim) {
          for (int normalize = 0; normalize <= 1; ++normalize) {
            Chain chain;
            chain.Channels = channels;
            memcpy(chain.Strips, channels == 1 ? mono : stereo, sizeof chain.Strips);
            chain.Options = ChainOptions{trim, -50.0, normalize, rate};
            chain.Encoding = encoding.Options;
            SCOPED_TRACE(std::string(encoding.Name) + ", " + std::to_string(channels) + " channels, rate " +
                         std::to_string(rate) + ", trim " + std::to_string(trim) + ", normalize " +
                         std::to_string(normalize));
            const Road whole = WholeRoad(&original, chain);
            ASSERT_EQ(1, whole.Ok) << whole.Error;
            // Makes sure the clip counts compared below are not just 0 against 0; stereo is not
            // held to this.
            if (channels == 1) {
              EXPECT_GT(whole.MixClipped, 0u);
            }
            // Pieces of one codec frame (and of one block), and the default.
            for (size_t piece : {(size_t)1, (size_t)0})
              ExpectSameRoad(whole, StreamedRoad(&original, chain, piece));
          }
        }
      }
    }
  }
}

TEST(SampleSource, FailuresAsToday) {
  const size_t frames = 3000;
  // All samples are 0, so a trim at -60 dBFS keeps no frame.
  std::vector<BYTE> bytes(frames * 3 * 3 + 1, 0);
  const SoundData silent = TestSoundOver(24, 3, (int)frames, bytes.data(), kRate);
  const MixStrip mono[MIX_STRIP_COUNT] = {{100, 0, 0}, {100, 1, 0}, {100, 2, 0}};
  const EncodeOptions pcm8 = kEncodings[0].Options;
  // 30 bytes less the 4-byte mono header leave 26, not a multiple of 4, so ImaAdpcmFramesPerBlock
  // gives 0 and the encoder refuses the block.
  const EncodeOptions badBlock = {SOUND_CODEC_IMA_ADPCM, 0, 0, 0, 30, 0};
  const struct {
    const char *Name;
    ChainOptions Options;
    EncodeOptions Encoding;
  } cases[] = {
      {"trimmed to nothing", {1, -60.0, 0, 0}, pcm8},
      {"rate below the resampler's", {0, 0.0, 1, 500}, pcm8},
      {"block the layout cannot hold", {0, 0.0, 1, 8000}, badBlock},
      {"block the layout cannot hold, own rate", {0, 0.0, 1, 0}, badBlock},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    Chain chain;
    chain.Channels = 1;
    memcpy(chain.Strips, mono, sizeof chain.Strips);
    chain.Options = c.Options;
    chain.Encoding = c.Encoding;
    const Road whole = WholeRoad(&silent, chain);
    // Without this, a case that no longer fails on either road would still pass the comparison.
    EXPECT_EQ(0, whole.Ok);
    ExpectSameRoad(whole, StreamedRoad(&silent, chain, 0));
  }
}

// A source over samples in memory that counts the frames read.
struct CountedSamples {
  const std::vector<int16_t> *Samples;
  size_t Read;
};

int ReadCounted(void *context, size_t first, size_t count, int16_t *to) {
  CountedSamples *counted = (CountedSamples *)context;
  memcpy(to, counted->Samples->data() + first, count * sizeof(int16_t));
  counted->Read += count;
  return 1;
}

TEST(SampleSource, TrimAcrossPieceEdgesReadsOnlyUpToTheLoudFrames) {
  const size_t piece = SOURCE_PIECE_FRAMES, frames = 3 * piece + 5;
  // Frames made loud; the rest stays below the level.
  const std::vector<std::vector<size_t>> louds = {
      {},           {0},          {piece - 1},         {piece},     {piece + 1},         {frames - 1},
      {0, frames - 1}, {piece - 1, 2 * piece}, {2 * piece + 1, 2 * piece + 2}, {frames - piece - 1},
  };
  // The last entry lies one frame beyond the piece read first from the end: frames is 196613, that
  // piece starts at 131077 and the loud frame is 131076, so a second read of one frame must find
  // it.
  for (const std::vector<size_t> &loud : louds) {
    // -60 dBFS is a thousandth of full scale, about 33, so 20 counts as silence.
    std::vector<int16_t> samples(frames, 20);
    for (size_t at : loud) samples[at] = -32768;
    size_t wantFirst = 0, wantFrames = 0;
    TrimmedRange(samples.data(), frames, 1, -60.0, &wantFirst, &wantFrames);
    CountedSamples counted = {&samples, 0};
    const SampleSource source = {ReadCounted, &counted, 0, frames, 1, kRate};
    size_t keepFirst = 99, keepFrames = 99;
    char error[ERROR_TEXT_CAPACITY] = "";
    ASSERT_EQ(1, SourceTrimmedRange(&source, -60.0, &keepFirst, &keepFrames, error)) << error;
    SCOPED_TRACE(loud.empty() ? std::string("silence") : "first loud frame " + std::to_string(loud[0]));
    EXPECT_EQ(wantFrames, keepFrames);
    // Where nothing is kept, the start of the empty range is not compared; SourceTrimmedRange
    // gives frames there.
    if (wantFrames) {
      EXPECT_EQ(wantFirst, keepFirst);
    }
    // Loud ends are found in a piece from either end.
    if (loud.size() == 2 && loud[0] == 0 && loud[1] == frames - 1) {
      // One piece from each end finds frames 0 and 196612, so 131072 of the 196613 frames are read
      // and the middle is not.
      EXPECT_EQ(2 * piece, counted.Read);
    }
  }
}

// Keeps the resampler's pieces.
void KeepPiece(const int16_t *samples, size_t frames, void *context) {
  std::vector<int16_t> *kept = (std::vector<int16_t> *)context;
  // Holds for mono, one sample a frame; pieces are appended in the order they come.
  kept->insert(kept->end(), samples, samples + frames);
}

// A source over samples that checks every read follows the one before it.
struct InOrder {
  const std::vector<int16_t> *Samples;
  size_t Next;
  int Out;  // a read that did not start where the last one ended
};

int ReadInOrder(void *context, size_t first, size_t count, int16_t *to) {
  InOrder *reads = (InOrder *)context;
  // Next moves on even after a read out of place, so one jump counts once and not again for the
  // reads that follow it.
  reads->Out += first != reads->Next;
  reads->Next = first + count;
  memcpy(to, reads->Samples->data() + first, count * sizeof(int16_t));
  return 1;
}

TEST(SampleSource, ResamplerReadsEachFrameOnceAcrossItsWindows) {
  // Past the resampler's window of input (1 Mi frames), so that it moves
  // with frames of the last step kept.
  const size_t frames = ((size_t)1 << 20) + 212345;
  std::vector<int16_t> samples = MakeSound(MADE_SPEECH, frames, 1, kRate);
  ConvertedSound whole = {samples.data(), frames, 1, kRate};
  std::vector<int16_t> want, got;
  char error[ERROR_TEXT_CAPACITY] = "";
  size_t wantClipped = 0, gotClipped = 0;
  ASSERT_EQ(1, ResampleSoundInPieces(&whole, 11025, 1.5, 4000, KeepPiece, &want, &wantClipped, error)) << error;
  InOrder reads = {&samples, 0, 0};
  const SampleSource source = {ReadInOrder, &reads, 0, frames, 1, kRate};
  ASSERT_EQ(1, ResampleSourceInPieces(&source, 11025, 1.5, 4000, KeepPiece, &got, &gotClipped, error)) << error;
  EXPECT_EQ(want, got);
  EXPECT_EQ(wantClipped, gotClipped);
  EXPECT_EQ(0, reads.Out);
  // With no read out of place, an end at frames means each frame was read exactly once, with none
  // repeated when the window moves.
  EXPECT_EQ(frames, reads.Next);
  float highest = 0, lowest = 0, sourceHighest = 0, sourceLowest = 0;
  ASSERT_EQ(1, ResampledExtremes(&whole, 11025, &highest, &lowest, error));
  // The extremes take a pass of their own from frame 0; source points at reads, so resetting it in
  // place is enough.
  reads = {&samples, 0, 0};
  ASSERT_EQ(1, ResampledSourceExtremes(&source, 11025, &sourceHighest, &sourceLowest, error));
  EXPECT_EQ(highest, sourceHighest);
  EXPECT_EQ(lowest, sourceLowest);
  EXPECT_EQ(0, reads.Out);
}

TEST(SampleSource, MixClipsCountedOnceWhateverTheReads) {
  const size_t frames = 30001;
  std::vector<BYTE> bytes = Original24(frames);
  const SoundData original = TestSoundOver(24, 3, (int)frames, bytes.data(), kRate);
  const MixStrip mono[MIX_STRIP_COUNT] = {{100, 0, 0}, {100, 1, 0}, {100, 2, 0}};
  SoundData mix;
  memset(&mix, 0, sizeof mix);
  size_t want = 0;
  ASSERT_EQ(1, MixChannels(nullptr, &mix, &original, 1, 16, mono, &want));
  ASSERT_GT(want, 0u);
  // Reads from the end, overlapping ones, one from the middle, and none.
  const std::vector<std::vector<std::pair<size_t, size_t>>> readings = {
      {},
      {{frames - 1000, 1000}, {0, 500}},
      {{0, 20000}, {10000, 15000}, {5000, 25001}},
      {{12345, 100}, {0, 12345}, {12000, 500}},
  };
  // Third list: the first read counts 0 to 19999, the second only 20000 to 24999 and the third
  // 25000 to 30000, so the finish has nothing left. Second list: the read from 29001 begins past
  // Counted and counts nothing, the next counts 500 frames and the finish counts the rest, the
  // tail included.
  for (const auto &reads : readings) {
    MixedSource mixed;
    mixed.Section = &original;
    mixed.Channels = 1;
    memcpy(mixed.Strips, mono, sizeof mixed.Strips);
    SampleSource source;
    ASSERT_EQ(1, StartMixedSource(&mixed, &source));
    for (const auto &read : reads) {
      std::vector<int16_t> samples(read.second);
      ASSERT_EQ(1, ReadSource(&source, read.first, read.second, samples.data()));
      // Each read must give the whole mix's bytes even where it is split at Counted; a mono 16-bit
      // frame takes 2 bytes.
      EXPECT_EQ(0, memcmp(samples.data(), mix.SampleData + read.first * 2, read.second * 2));
    }
    size_t clipped = 0;
    ASSERT_EQ(1, FinishMixedClips(&mixed, &clipped));
    EXPECT_EQ(want, clipped) << reads.size() << " reads";
  }
  FreeSoundData(&mix);
}

}  // namespace
