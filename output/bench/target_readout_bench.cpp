// The window's readout of Export for a Target on an hour of sound beside a
// real conversion of a minute of it: the readout counts frames (the trim
// reads only the quiet ends), the conversion resamples and encodes every
// frame. Run by hand: target_readout_bench.
#include <benchmark/benchmark.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "target_export.h"

namespace {

constexpr unsigned kRate = 44100;

// frames of a mono 16-bit mix at 44100 Hz: a tone, a second of silence at
// each end.
SoundData *HourMix(size_t frames) {
  static std::vector<int16_t> samples;
  static SoundData mix;
  if (samples.size() != frames) {
    samples.assign(frames, 0);
    for (size_t f = kRate; f + kRate < frames; ++f) samples[f] = (int16_t)(12000 * sin(f * 0.0627));
    memset(&mix, 0, sizeof mix);
    mix.wFormatTag = 1;
    mix.nChannels = 1;
    mix.nSamplesPerSec = kRate;
    mix.wBitsPerSample = 16;
    mix.nBlockAlign = 2;
    mix.SampleData = (BYTE *)samples.data();
    mix.NumSamples = (LONG)frames;
    mix.DataSize = (DWORD)(frames * 2);
    mix.MarkerStart = 0;
    mix.MarkerEnd = (LONG)frames - 1;
  }
  return &mix;
}

EncodeOptions Adpcm() {
  EncodeOptions encoding;
  memset(&encoding, 0, sizeof encoding);
  encoding.Codec = SOUND_CODEC_IMA_ADPCM;
  encoding.Bits = 8;
  encoding.Block = IMA_ADPCM_DEFAULT_BLOCK;
  return encoding;
}

// What the readout does on each change: the trim's count (once per level),
// then the size at the rate.
void BM_ReadoutOfAnHour(benchmark::State &state) {
  SoundData *mix = HourMix((size_t)kRate * 3600);
  const EncodeOptions encoding = Adpcm();
  for (auto _ : state) {
    size_t keepFirst = 0, kept = 0;
    SectionTrimmedRange(mix, 0, (size_t)mix->NumSamples - 1, -60, &keepFirst, &kept);
    TargetSize size = CountTargetData(kept, kRate, 8000, 1, &encoding);
    benchmark::DoNotOptimize(size);
  }
}

// OK's (and Preview's) conversion of one minute to 8000 Hz IMA ADPCM.
void BM_ConversionOfAMinute(benchmark::State &state) {
  SoundData *mix = HourMix((size_t)kRate * 3600);
  TargetSettings settings;
  memset(&settings, 0, sizeof settings);
  settings.TrimGiven = 1;
  settings.TrimDb = -60;
  settings.Rate = 8000;
  settings.Encoding = Adpcm();
  for (auto _ : state) {
    EncodedSound encoded;
    char error[ERROR_TEXT_CAPACITY];
    if (!ConvertSectionForTarget(mix, 0, (size_t)kRate * 60 - 1, &settings, &encoded, error)) state.SkipWithError(error);
    FreeEncodedSound(&encoded);
  }
}

BENCHMARK(BM_ReadoutOfAnHour)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConversionOfAMinute)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
