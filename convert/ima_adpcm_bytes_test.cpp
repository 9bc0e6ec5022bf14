// The IMA ADPCM encoder's bytes held fast: against the plain search (the
// twin in testing/) and against the hashes of the bytes it wrote before its
// search was made faster, on a table of sounds made with integers alone (the
// same samples on every platform), in every layout, at both efforts, on any
// number of threads and with every build of the search that some processor
// runs (testing/ima_adpcm_search_builds.h), not only the one this one picks.
#include <gtest/gtest.h>

#include <stdint.h>

#include <random>
#include <string>
#include <vector>

#include "ima_adpcm.h"
#include "ima_adpcm_reference.h"
#include "ima_adpcm_search_builds.h"
#include "parallel_work.h"
#include "sound_codec.h"

namespace {

// A generator of the same numbers everywhere.
struct Lcg {
  uint32_t State;
  uint32_t Next() { return State = State * 1664525u + 1013904223u; }
  int Between(int low, int high) { return low + (int)(Next() >> 8) % (high - low + 1); }
};

int16_t Clamp16(long value) { return (int16_t)(value < -32768 ? -32768 : value > 32767 ? 32767 : value); }

// A triangle wave of period 65536 phase steps, -amplitude .. amplitude.
long Triangle(uint32_t phase, long amplitude) {
  const long p = (long)(phase >> 16);
  const long rising = p < 32768 ? p : 65535 - p;
  return (rising * 4 - 65535) * amplitude / 65535;
}

enum MadeKind {
  NOISE,         // every value as likely
  QUIET_NOISE,   // within a few hundred of zero
  SQUARE,        // full scale, held at both ends
  CHIRP,         // a triangle wave rising in pitch
  BURSTS,        // silence broken by loud noise
  CLICKS,        // silence with full-scale spikes
  HELD_ENDS,     // the largest value, then the smallest
  NOTES,         // decaying triangle notes over a slow bass
  SILENCE,       // nothing at all
};

const MadeKind kKinds[] = {NOISE, QUIET_NOISE, SQUARE, CHIRP, BURSTS, CLICKS, HELD_ENDS, NOTES, SILENCE};

std::vector<int16_t> Made(MadeKind kind, size_t frames, int channels) {
  std::vector<int16_t> samples(frames * (size_t)channels);
  for (int c = 0; c < channels; ++c) {
    Lcg random = {(uint32_t)(kind * 7 + c + 1)};
    uint32_t phase = 0, rate = 300000u + 170000u * (uint32_t)c;
    for (size_t f = 0; f < frames; ++f) {
      long v = 0;
      switch (kind) {
        case NOISE: v = random.Between(-32768, 32767); break;
        case QUIET_NOISE: v = random.Between(-300, 300); break;
        case SQUARE: v = (f / (40 + 13 * c)) % 2 ? 32767 : -32768; break;
        case CHIRP:
          phase += rate;
          rate += 90;
          v = Triangle(phase, 20000);
          break;
        case BURSTS: v = (f / 700) % 3 == 1 ? random.Between(-30000, 30000) : 0; break;
        case CLICKS: v = f % 301 == 17 ? (f % 2 ? 32767 : -32768) : 0; break;
        case HELD_ENDS: v = f < frames / 2 ? 32767 : -32768; break;
        case NOTES: {
          const size_t note = f / 900, since = f % 900;
          phase += 200000u + 90000u * (uint32_t)((note * 5 + (size_t)c) % 7);
          const long decay = 1024 - (long)(since * 1024 / 900);
          v = Triangle(phase, 16000) * decay / 1024 + Triangle((uint32_t)(f * 9000u), 7000) + random.Between(-60, 60);
          break;
        }
        case SILENCE: v = 0; break;
      }
      samples[f * (size_t)channels + (size_t)c] = Clamp16(v);
    }
  }
  return samples;
}

// The layouts: block sizes of each channel count, from the smallest.
struct Layout {
  int Channels;
  int Block;
};
const Layout kLayouts[] = {{1, 8}, {1, 36}, {1, 256}, {1, 1024}, {2, 16}, {2, 72}, {2, 256}, {2, 2048}};

// Frames for a layout: a block and a few frames more, so that the last
// block is short, and a count within a block's opening.
std::vector<size_t> FrameCounts(size_t perBlock) { return {1, 2, 6, 9, perBlock, 3 * perBlock + 5}; }

// The encoders the tables hold: the program's (nullptr), then the encoder's
// layout around each other build of the search.
const std::vector<ImaAdpcmSearchBuild> kOtherBuilds = ImaAdpcmOtherSearchBuilds();
std::vector<const ImaAdpcmSearchBuild *> Builds() {
  std::vector<const ImaAdpcmSearchBuild *> builds = {nullptr};
  for (const ImaAdpcmSearchBuild &build : kOtherBuilds) builds.push_back(&build);
  return builds;
}
std::string NameOf(const ImaAdpcmSearchBuild *build) { return build ? build->Name : ImaAdpcmProgramSearchName(); }

std::vector<uint8_t> Encode(const std::vector<int16_t> &samples, const Layout &layout, ImaAdpcmEffort effort,
                            const ImaAdpcmSearchBuild *build = nullptr) {
  const size_t frames = samples.size() / (size_t)layout.Channels;
  std::vector<uint8_t> data(EncodedDataBytes(SOUND_CODEC_IMA_ADPCM, layout.Channels, 4, frames, layout.Block), 0xEE);
  if (build) ImaAdpcmEncodeWithBuild(*build, samples.data(), frames, layout.Channels, layout.Block, effort, data.data());
  else ImaAdpcmEncodeWithEffort(samples.data(), frames, layout.Channels, layout.Block, effort, data.data());
  return data;
}

uint64_t Fnv1a(uint64_t hash, const std::vector<uint8_t> &bytes) {
  for (uint8_t b : bytes) hash = (hash ^ b) * 0x100000001b3ull;
  return hash;
}

// The hash of every layout's bytes of a kind at an effort, in the order of
// kLayouts and FrameCounts.
uint64_t HashOfKind(MadeKind kind, ImaAdpcmEffort effort, const ImaAdpcmSearchBuild *build) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (const Layout &layout : kLayouts) {
    for (size_t frames : FrameCounts(ImaAdpcmFramesPerBlock(layout.Channels, layout.Block)))
      hash = Fnv1a(hash, Encode(Made(kind, frames, layout.Channels), layout, effort, build));
  }
  return hash;
}

// The encoder's bytes before its search was made faster: best, then fast,
// for every kind of kKinds.
const uint64_t kHashes[][2] = {
    {0x025aa75241b9b1d4ull, 0xd66194271040049cull}, {0xa90bce83a2da02bcull, 0x0286ea292796bfacull},
    {0x5a8b4b27297cada0ull, 0x238237c641d821b0ull}, {0x19ec89de82c479d7ull, 0x7bdf18a4a29123fdull},
    {0x085b231055d412f7ull, 0xb3aa9fc1da0b216aull}, {0xbf746c2bc39a71c6ull, 0x364a8c7103f75493ull},
    {0x9a5b4eeac427556full, 0xec2421a624a09f71ull}, {0x6be6727669ac28adull, 0x9d647a7650cd4574ull},
    {0xc53fca0477546075ull, 0xc53fca0477546075ull},
};

// The program's encoder on any number of threads, the other builds on one.
TEST(ImaAdpcmBytes, TheBytesOfEveryKindAreThoseOfBefore) {
  for (const ImaAdpcmSearchBuild *build : Builds()) {
    for (unsigned threads : {1u, 2u, 3u, 8u, 0u}) {
      if (build && threads != 1) continue;
      SetWorkThreads(threads);
      for (size_t k = 0; k < sizeof kKinds / sizeof kKinds[0]; ++k) {
        EXPECT_EQ(kHashes[k][0], HashOfKind(kKinds[k], IMA_ADPCM_EFFORT_BEST, build))
            << "kind " << k << ", " << threads << " threads, " << NameOf(build);
        EXPECT_EQ(kHashes[k][1], HashOfKind(kKinds[k], IMA_ADPCM_EFFORT_FAST, build))
            << "kind " << k << ", " << threads << " threads, " << NameOf(build);
      }
    }
  }
  SetWorkThreads(0);
}

// The plain search's bytes, on the made sounds and on random ones of every
// shape: runs of noise of random loudness, held levels and jumps between
// them, in random layouts; from every build.
TEST(ImaAdpcmBytes, TheBytesAreThoseOfThePlainSearch) {
  for (ImaAdpcmEffort effort : {IMA_ADPCM_EFFORT_BEST, IMA_ADPCM_EFFORT_FAST}) {
    for (const Layout &layout : kLayouts) {
      for (MadeKind kind : kKinds) {
        const std::vector<int16_t> samples = Made(kind, 3 * ImaAdpcmFramesPerBlock(layout.Channels, layout.Block) + 5,
                                                  layout.Channels);
        std::vector<uint8_t> plain(EncodedDataBytes(SOUND_CODEC_IMA_ADPCM, layout.Channels, 4,
                                                    samples.size() / layout.Channels, layout.Block), 0xEE);
        ImaAdpcmReferenceEncode(samples.data(), samples.size() / layout.Channels, layout.Channels, layout.Block,
                                effort, plain.data());
        for (const ImaAdpcmSearchBuild *build : Builds()) {
          ASSERT_EQ(plain, Encode(samples, layout, effort, build))
              << kind << " " << layout.Channels << " " << layout.Block << ", " << NameOf(build);
        }
      }
    }
  }
  std::mt19937 random(26);
  for (int trial = 0; trial < 60; ++trial) {
    const Layout layout = {1 + (int)(random() % 2), 0};
    const int block = 4 * layout.Channels * (2 + (int)(random() % 80));
    const size_t frames = 1 + random() % 2000;
    std::vector<int16_t> samples(frames * (size_t)layout.Channels);
    for (size_t i = 0; i < samples.size();) {
      const size_t run = 1 + random() % 300;
      const int level = (int)(random() % 65536) - 32768;
      const int spread = (int)(random() % 3 ? random() % 2000 : random() % 65536);
      for (size_t j = 0; j < run && i < samples.size(); ++j, ++i)
        samples[i] = Clamp16(level + (spread ? (long)(random() % (2 * spread + 1)) - spread : 0));
    }
    const ImaAdpcmEffort effort = trial % 2 ? IMA_ADPCM_EFFORT_FAST : IMA_ADPCM_EFFORT_BEST;
    std::vector<uint8_t> plain(EncodedDataBytes(SOUND_CODEC_IMA_ADPCM, layout.Channels, 4, frames, block), 0xEE);
    ImaAdpcmReferenceEncode(samples.data(), frames, layout.Channels, block, effort, plain.data());
    for (const ImaAdpcmSearchBuild *build : Builds())
      ASSERT_EQ(plain, Encode(samples, Layout{layout.Channels, block}, effort, build)) << trial << ", " << NameOf(build);
  }
}

}  // namespace
