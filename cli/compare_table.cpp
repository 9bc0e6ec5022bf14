// The table of info --compare.
#include "compare_table.h"

#include <math.h>
#include <stdlib.h>

#include "cli_errors.h"
#include "clip_warnings.h"
#include "codec_comparison.h"
#include "core_options.h"
#include "info_text.h"
#include "original_sound.h"
#include "output_rate.h"
#include "section_conversion.h"

namespace {

// Infinities are printed as words in the same 8 columns as the numbers. Silence shows both: a
// codec that returns it exactly gives inf, and one that adds noise to it gives -inf.
void PrintSnr(FILE *out, double snr) {
  if (isinf(snr)) fprintf(out, "%8s\n", snr > 0 ? "inf" : "-inf");
  else fprintf(out, "%8.2f\n", snr);
}

}  // namespace

// Nothing goes to out until the comparison has succeeded, so a failure leaves messages on err and
// no partial table.
int RunCompare(const CliOptions *options, FILE *out, FILE *err) {
  SoundData original;
  InputImage input;
  if (!ReadOriginal(options->InputPath, &original, &input, err)) return CLI_EXIT_FILE;
  // Copied before the next steps, which get a pointer to original and may change it, so the
  // printed lines describe the file as it was read.
  SoundData fields = original;
  MixSettings settings;
  int first = 0, last = 0, chain = 0;
  if (!PrepareOriginal(options, &original, &input, &settings, &first, &last, &chain, err)) return CLI_EXIT_FILE;
  ChainedSection chained;
  if (!ChainSection(options, &original, &input, settings, first, last, &chained, err)) return CLI_EXIT_FILE;
  // Every codec is measured against the whole converted sound.
  ConvertedSound converted;
  char wholeError[ERROR_TEXT_CAPACITY];
  // Read first, so that the reading counts the mix's clips.
  int whole = ReadWholeSource(&chained.Source, &converted, wholeError);
  if (!whole) FileError(err, options->InputPath, wholeError);
  // Needs chained, so it runs before the release. Its failure only clears whole, so that both
  // outcomes pass through the one release below.
  if (whole && !WarnMixClips(options, &chained, err)) {
    free(converted.Samples);
    whole = 0;
  }
  ReleaseChainedSection(&chained);
  if (!whole) return CLI_EXIT_FILE;
  unsigned rate = 0;
  if (!ChooseRate(options, &converted, &rate, err)) {
    free(converted.Samples);
    return CLI_EXIT_FILE;
  }
  char error[ERROR_TEXT_CAPACITY];
  size_t clipped = 0;
  // The reference is the converted 16-bit sound, rate and gain applied, as
  // every codec is given it.
  if (!ConvertRateAndLevel(&converted, rate, options->Normalize, &clipped, error)) {
    free(converted.Samples);
    FileError(err, options->InputPath, error);
    return CLI_EXIT_FILE;
  }
  WarnClipped(err, options->InputPath, CLIP_RATE, clipped);
  // Only the shared settings matter here, as CompareCodecs fills a row for each codec and width.
  const EncodeOptions encoding = EncodeOptionsOf(options);
  CodecComparisonRow rows[CODEC_COMPARISON_ROWS];
  const int compared = CompareCodecs(&converted, &encoding, rows, error);
  // Freed whether or not the comparison worked. Below, only the Frames, Rate and Channels of
  // converted are read, never its samples.
  free(converted.Samples);
  if (!compared) {
    FileError(err, options->InputPath, error);
    return CLI_EXIT_FILE;
  }
  // The copy still holds the pointers original had when it was read, so they are cleared and only
  // the descriptive fields go to the printer.
  fields.FileImage = nullptr;
  fields.SampleData = nullptr;
  PrintSoundInfo(out, &fields);
  fprintf(out, "Output frames %lu\n", (unsigned long)converted.Frames);
  fprintf(out, "Output rate %u\n", converted.Rate);
  fprintf(out, "Output channels %d\n", converted.Channels);
  fprintf(out, "%-10s %12s %6s %8s\n", "Codec", "Bytes", "Bits", "SNR dB");
  for (const CodecComparisonRow &row : rows) {
    // The widths match the heading's 10, 12 and 6; PrintSnr adds the last 8 and ends the line.
    fprintf(out, "%-10s %12lu %6.2f ", row.Name, (unsigned long)row.Bytes, row.BitsPerSample);
    PrintSnr(out, row.SnrDb);
  }
  return CLI_EXIT_OK;
}
