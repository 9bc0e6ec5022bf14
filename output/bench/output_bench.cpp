// Mixing in input frames per second and C export in bytes of text per
// second, each beside the plain way of doing the same work and beside the
// bare cost of moving the bytes.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "c_source_reference.h"
#include "c_source_writer.h"
#include "mix_reference.h"
#include "mixer.h"

namespace {

// Frames in every mixing input, and the items counted per iteration, so the three mixing
// benchmarks report comparable rates.
const int kMixFrames = 1 << 20;

// Sound.SampleData points into Bytes, so the two must stay together. Moving an Original keeps the
// vector's buffer and the pointer valid; a copy's Sound would still point at the source's bytes.
struct Original {
  std::vector<BYTE> Bytes;
  SoundData Sound;
};

// Random samples: no value repeats often enough to flatter a lookup.
Original MakeOriginal(int bits, int channels, int frames) {
  Original o;
  o.Bytes.resize((size_t)frames * channels * (bits / 8));
  // The seed depends only on the format, 16 * 131 + 2 = 2098 for 16-bit stereo, so each run gets
  // the same bytes.
  std::mt19937 random(bits * 131 + channels);
  for (BYTE &b : o.Bytes) b = (BYTE)random();
  memset(&o.Sound, 0, sizeof o.Sound);
  o.Sound.SampleData = o.Bytes.data();
  o.Sound.DataFound = 1;
  o.Sound.wFormatTag = 1;
  o.Sound.nChannels = (WORD)channels;
  o.Sound.wBitsPerSample = (WORD)bits;
  o.Sound.nSamplesPerSec = 44100;
  o.Sound.DataSize = (DWORD)o.Bytes.size();
  o.Sound.NumSamples = frames;
  // The end marker is inclusive, and the memset has left MarkerStart at 0: the section is the
  // whole sound.
  o.Sound.MarkerEnd = frames - 1;
  return o;
}

const Original &CachedOriginal(int bits, int channels) {
  // Indexed directly by bits and channels, so they may not exceed 24 and 8. Each sound is made on
  // first use and kept, since the library may call a benchmark function several times while it
  // settles the iteration count.
  static Original originals[25][9];
  Original &o = originals[bits][channels];
  if (o.Bytes.empty()) o = MakeOriginal(bits, channels, kMixFrames);
  return o;
}

void SetStrips(MixStrip strips[MIX_STRIP_COUNT]) {
  static const int faders[MIX_STRIP_COUNT] = {100, 87, 58, 29, 73, 45, 66, 91};
  for (int i = 0; i < MIX_STRIP_COUNT; ++i) strips[i] = MixStrip{faders[i], i, i % 2};
}

// args: bits in, channels in, channels out, bits out
void BM_Mix(benchmark::State &state) {
  const Original &o = CachedOriginal((int)state.range(0), (int)state.range(1));
  MixStrip strips[MIX_STRIP_COUNT];
  SetStrips(strips);
  SoundData mix;
  // The mix starts zeroed, is handed to every iteration again, and is freed once after the loop,
  // outside the timed part.
  memset(&mix, 0, sizeof mix);
  for (auto _ : state) {
    MixChannels(nullptr, &mix, &o.Sound, (int)state.range(2), (int)state.range(3), strips);
    // Together these two make the compiler treat the samples as read, so it cannot drop the writes
    // that are being timed.
    benchmark::DoNotOptimize(mix.SampleData);
    benchmark::ClobberMemory();
  }
  FreeSoundData(&mix);
  state.SetItemsProcessed(state.iterations() * (int64_t)kMixFrames);
}

void BM_MixPlainLoop(benchmark::State &state) {
  const Original &o = CachedOriginal((int)state.range(0), (int)state.range(1));
  MixStrip strips[MIX_STRIP_COUNT];
  SetStrips(strips);
  SoundData mix;
  memset(&mix, 0, sizeof mix);
  for (auto _ : state) {
    ReferenceMixChannels(&mix, &o.Sound, (int)state.range(2), (int)state.range(3), strips);
    benchmark::DoNotOptimize(mix.SampleData);
    benchmark::ClobberMemory();
  }
  FreeSoundData(&mix);
  state.SetItemsProcessed(state.iterations() * (int64_t)kMixFrames);
}

// Copies the input bytes only. It ignores the output channels and bits, so rows that differ just
// in those time the same copy: 16 MiB for 16-bit input of 8 channels.
void BM_MixMemcpy(benchmark::State &state) {
  const Original &o = CachedOriginal((int)state.range(0), (int)state.range(1));
  std::vector<BYTE> target(o.Bytes.size());
  for (auto _ : state) {
    memcpy(target.data(), o.Bytes.data(), o.Bytes.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)kMixFrames);
}

// Three input widths, two output channel counts and two output widths make 12 rows from 8
// channels; the 16-bit stereo to mono row is the thirteenth. Sharing the list keeps the three
// benchmarks comparable row by row.
void MixCases(benchmark::internal::Benchmark *b) {
  b->ArgNames({"inBits", "inCh", "outCh", "outBits"});
  for (int bits : {8, 16, 24})
    for (int outChannels : {1, 2})
      for (int outBits : {8, 16}) b->Args({bits, 8, outChannels, outBits});
  b->Args({16, 2, 1, 16});
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Mix)->Apply(MixCases);
BENCHMARK(BM_MixPlainLoop)->Apply(MixCases);
BENCHMARK(BM_MixMemcpy)->Apply(MixCases);

// C export: a long 16-bit stereo section and a long 8-bit mono one.
const Original &ExportSound(int bits, int channels) {
  static Original stereo16, mono8;
  Original &o = bits == 16 ? stereo16 : mono8;
  if (o.Bytes.empty()) o = MakeOriginal(bits, channels, bits == 16 ? 1 << 20 : 1 << 21);
  return o;
}

std::string BenchPath(const char *name) {
  const char *folder = getenv("QUENDREL_BENCH_DIR");
  // An unset or empty variable means the current directory.
  return std::string(folder && *folder ? folder : ".") + "/" + name;
}

// Opened in binary so that the size is the bytes on disk. A file that cannot be opened counts as
// 0, which shows as a rate of zero.
long long FileBytes(const std::string &path) {
  FILE *file = fopen(path.c_str(), "rb");
  if (!file) return 0;
  fseek(file, 0, SEEK_END);
  long long size = ftell(file);
  fclose(file);
  return size;
}

// With all but the hour zero, FormatExportDate gives "Sun Jan 00 02:00:00 PM". The result 1 tells
// ExportDateText that the time is known.
int FixedClock(struct tm *when) {
  memset(when, 0, sizeof *when);
  when->tm_hour = 14;
  return 1;
}

// args: bits, channels, interleaved
void BM_Export(benchmark::State &state) {
  const Original &o = ExportSound((int)state.range(0), (int)state.range(1));
  // The cast is needed because the options hold a non-const pointer. The same sound is both
  // described in the comment block and written out as data.
  ExportOptions options = {const_cast<SoundData *>(&o.Sound), (int)state.range(2), 0};
  std::string path = BenchPath("bench_export.c");
  ExportClock = FixedClock;
  for (auto _ : state) {
    if (!WriteCSource(path.c_str(), &o.Sound, &options)) state.SkipWithError("export failed");
  }
  // The size is read from the last file written, so this has to come before the remove.
  state.SetBytesProcessed(state.iterations() * FileBytes(path));
  remove(path.c_str());
}

void BM_ExportRawWrite(benchmark::State &state) {
  const Original &o = ExportSound((int)state.range(0), (int)state.range(1));
  ExportOptions options = {const_cast<SoundData *>(&o.Sound), (int)state.range(2), 0};
  std::string path = BenchPath("bench_raw.c");
  ExportClock = FixedClock;
  // One real export, outside the timing, sets the length; the loop then writes that many spaces.
  // What it times is creating, writing and closing a file of the same size, with no formatting.
  WriteCSource(path.c_str(), &o.Sound, &options);
  std::vector<char> text((size_t)FileBytes(path), ' ');
  for (auto _ : state) {
    // CREATE_ALWAYS empties the file left by the previous iteration, so it does not grow.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (file == INVALID_HANDLE_VALUE || !WriteFile(file, text.data(), (DWORD)text.size(), &written, nullptr))
      state.SkipWithError("write failed");
    CloseHandle(file);
  }
  state.SetBytesProcessed(state.iterations() * (int64_t)text.size());
  remove(path.c_str());
}

void BM_ExportFprintfPerElement(benchmark::State &state) {
  const Original &o = ExportSound((int)state.range(0), (int)state.range(1));
  ExportOptions options = {const_cast<SoundData *>(&o.Sound), (int)state.range(2), 0};
  std::string path = BenchPath("bench_fprintf.c");
  for (auto _ : state) {
    FILE *file = fopen(path.c_str(), "wb");
    if (!file || !ReferenceWriteCSource(file, "bench_fprintf.c", "Thu Jan 00 02:00:00 PM", &o.Sound, &options))
      state.SkipWithError("fprintf failed");
    // Closing inside the loop puts the flush of the stream's buffer into the measured time.
    if (file) fclose(file);
  }
  state.SetBytesProcessed(state.iterations() * FileBytes(path));
  remove(path.c_str());
}

// Stereo is run both interleaved and as one array per channel, because the writer then steps
// through the samples with a different stride.
void ExportCases(benchmark::internal::Benchmark *b) {
  b->ArgNames({"bits", "ch", "interleaved"});
  b->Args({16, 2, 1});
  b->Args({16, 2, 0});
  b->Args({8, 1, 1});
  b->Unit(benchmark::kMillisecond);
  // The disk's share counts: rates by the wall clock.
  b->UseRealTime();
}

BENCHMARK(BM_Export)->Apply(ExportCases);
BENCHMARK(BM_ExportRawWrite)->Apply(ExportCases);
BENCHMARK(BM_ExportFprintfPerElement)->Apply(ExportCases);

}  // namespace

// Large blocks straight from the system, as a fresh zeroed block is on
// Windows: otherwise glibc recycles freed heap memory and clears it again,
// a cost of the benchmark loop, not of the mix.
int main(int argc, char **argv) {
  // This must run before the benchmarks allocate. The smallest mix, 8-bit mono, takes 1 << 20
  // bytes, which just reaches the threshold. Setting it explicitly also stops glibc from raising
  // it as large blocks are freed.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
