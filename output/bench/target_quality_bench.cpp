// The Quality readout of Export for a Target on a minute of stereo: the
// whole measure (the section converted, encoded, decoded and compared, as a
// change of the rate, the trim or the level costs it) beside the measure
// after a change of the codec alone (the converted section kept), for each
// codec and a few conversions. Run by hand: target_quality_bench
// [--benchmark_filter=...].
#include <benchmark/benchmark.h>

#include <string.h>

#include <vector>

#include "made_sounds.h"
#include "target_quality.h"

namespace {

constexpr unsigned kRate = 44100;
constexpr size_t kFrames = (size_t)kRate * 60;

const SoundData *MinuteMix() {
  static std::vector<int16_t> samples = MakeSound(MADE_MUSIC, kFrames, 2, kRate);
  static SoundData mix;
  if (!mix.SampleData) {
    mix.wFormatTag = 1;
    mix.nChannels = 2;
    mix.nSamplesPerSec = kRate;
    mix.wBitsPerSample = 16;
    mix.nBlockAlign = 4;
    mix.SampleData = (BYTE *)samples.data();
    mix.NumSamples = (LONG)kFrames;
    mix.DataSize = (DWORD)(kFrames * 4);
    mix.MarkerStart = 0;
    mix.MarkerEnd = (LONG)kFrames - 1;
  }
  return &mix;
}

// Arguments: the codec (0 pcm8, 1 pcm16, 2 ulaw, 3 ima-adpcm, 4 qoa), the
// rate (0: the mix's), trim and normalise.
TargetSettings SettingsOf(const benchmark::State &state) {
  const SoundCodec codecs[] = {SOUND_CODEC_PCM, SOUND_CODEC_PCM, SOUND_CODEC_ULAW, SOUND_CODEC_IMA_ADPCM,
                               SOUND_CODEC_QOA};
  TargetSettings settings;
  memset(&settings, 0, sizeof settings);
  settings.Encoding.Codec = codecs[state.range(0)];
  settings.Encoding.Bits = state.range(0) == 1 ? 16 : 8;
  settings.Encoding.Block = IMA_ADPCM_DEFAULT_BLOCK;
  settings.Rate = (unsigned)state.range(1);
  settings.TrimGiven = settings.Normalize = (int)state.range(2);
  settings.TrimDb = -60;
  return settings;
}

void BM_WholeMeasure(benchmark::State &state) {
  const TargetSettings settings = SettingsOf(state);
  const SoundData *mix = MinuteMix();
  for (auto _ : state) {
    double snr = 0;
    char error[ERROR_TEXT_CAPACITY];
    if (!MeasureSectionQuality(mix, 0, kFrames - 1, &settings, &snr, error)) state.SkipWithError(error);
    benchmark::DoNotOptimize(snr);
  }
}

void BM_CodecChange(benchmark::State &state) {
  const TargetSettings settings = SettingsOf(state);
  const TargetQualityKey key = QualityKeyOf(MinuteMix(), 0, kFrames - 1, &settings);
  TargetQualityCache cache;
  InitTargetQualityCache(&cache);
  double snr = 0;
  char error[ERROR_TEXT_CAPACITY];
  if (!MeasureTargetQuality(&cache, &key, &settings, nullptr, &snr, error)) state.SkipWithError(error);
  for (auto _ : state) {
    if (!MeasureTargetQuality(&cache, &key, &settings, nullptr, &snr, error)) state.SkipWithError(error);
    benchmark::DoNotOptimize(snr);
  }
  FreeTargetQualityCache(&cache);
}

void Conversions(benchmark::internal::Benchmark *b) {
  for (int codec = 0; codec < 5; ++codec) {
    b->Args({codec, 0, 0});
    b->Args({codec, 22050, 1});
    b->Args({codec, 48000, 1});
  }
}

BENCHMARK(BM_WholeMeasure)->Apply(Conversions)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CodecChange)->Apply(Conversions)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
