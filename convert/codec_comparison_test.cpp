// The measure of one encoding: its SNR the same on any number of threads and
// however the work is cut (stretches of the encoder's pieces, pieces of the
// decode), what a plain decode of the whole sound gives, and a measure that
// is told to stop ends without a figure.
#include "codec_comparison.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <atomic>
#include <vector>

#include "made_sounds.h"
#include "parallel_work.h"

namespace {

EncodeOptions Options(SoundCodec codec, int bits, int dither) {
  EncodeOptions options;
  memset(&options, 0, sizeof options);
  options.Codec = codec;
  options.Bits = bits;
  options.Dither = dither;
  return options;
}

// The SNR of the whole sound encoded at once and decoded at once, summed in
// doubles sample by sample.
double PlainSnr(const ConvertedSound &sound, const EncodeOptions &options) {
  EncodedSound encoded;
  char error[ERROR_TEXT_CAPACITY];
  if (!EncodeSound(&sound, &options, &encoded, error)) return NAN;
  std::vector<int16_t> decoded(sound.Frames * sound.Channels);
  DecodeEncodedSound(&encoded, 0, sound.Frames, decoded.data());
  FreeEncodedSound(&encoded);
  double signal = 0, noise = 0;
  for (size_t i = 0; i < decoded.size(); ++i) {
    const double d = (double)sound.Samples[i] - decoded[i];
    signal += (double)sound.Samples[i] * sound.Samples[i];
    noise += d * d;
  }
  return noise == 0 ? INFINITY : 10 * log10(signal / noise);
}

// Long enough for a decode piece cut short at the end and, in stretches
// of 100,000 frames (QOA's rounded up to its runs of 327,680), for several
// of them.
TEST(CodecComparison, TheFigureIsTheSameOnAnyNumberOfThreadsAndIsThePlainOne) {
  const size_t frames = 700001;
  const std::vector<int16_t> samples = MakeSound(MADE_MUSIC, frames, 2, 8000);
  const ConvertedSound sound = {const_cast<int16_t *>(samples.data()), frames, 2, 8000};
  const EncodeOptions cases[] = {Options(SOUND_CODEC_PCM, 8, 1), Options(SOUND_CODEC_ULAW, 8, 0),
                                 Options(SOUND_CODEC_IMA_ADPCM, 4, 0), Options(SOUND_CODEC_QOA, 3, 0)};
  for (const EncodeOptions &options : cases) {
    std::vector<double> figures;
    for (unsigned threads : {1u, 3u, 0u}) {
      SetWorkThreads(threads);
      for (size_t stretch : {(size_t)0, (size_t)100000}) {
        CodecComparisonRow row;
        char error[ERROR_TEXT_CAPACITY];
        ASSERT_TRUE(MeasureEncoding(&sound, &options, &row, error, nullptr, stretch)) << error;
        figures.push_back(row.SnrDb);
      }
    }
    SetWorkThreads(0);
    for (double figure : figures) EXPECT_EQ(figures[0], figure) << options.Codec;
    EXPECT_NEAR(PlainSnr(sound, options), figures[0], 1e-9) << options.Codec;
    EXPECT_GT(figures[0], 10.0) << options.Codec;
  }
}

TEST(CodecComparison, AMeasureToldToStopEndsWithoutAFigure) {
  const size_t frames = 100000;
  const std::vector<int16_t> samples = MakeSound(MADE_SPEECH, frames, 1, 8000);
  const ConvertedSound sound = {const_cast<int16_t *>(samples.data()), frames, 1, 8000};
  const EncodeOptions options = Options(SOUND_CODEC_QOA, 3, 0);
  std::atomic<int> stop(1);
  CodecComparisonRow row;
  char error[ERROR_TEXT_CAPACITY];
  EXPECT_FALSE(MeasureEncoding(&sound, &options, &row, error, &stop));
  EXPECT_STREQ("the measure was stopped", error);
  stop.store(0);
  EXPECT_TRUE(MeasureEncoding(&sound, &options, &row, error, &stop)) << error;
}

}  // namespace
