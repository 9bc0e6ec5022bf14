// The info command: the file's format fields, and the output's size.
#include "info_command.h"

#include <stdlib.h>

#include <string>

#include "cli_errors.h"
#include "compare_table.h"
#include "core_options.h"
#include "info_text.h"
#include "original_sound.h"
#include "output_rate.h"
#include "section_conversion.h"
#include "target_export.h"

namespace {

// 1 when info is given options that decide the output: it then says the
// output's size too.
int DescribesOutput(const CliOptions *options) {
  if (options->Channels || options->Bits || options->FirstGiven || options->LastGiven ||
      UsesConversionChain(options))
    return 1;
  for (int i = 0; i < MIX_STRIP_COUNT; ++i)
    if (options->FaderGiven[i] || options->RouteGiven[i]) return 1;
  return 0;
}

}  // namespace

int RunInfo(const CliOptions *options, FILE *out, FILE *err) {
  if (options->Compare) return RunCompare(options, out, err);
  SoundData original;
  InputImage input;
  if (!ReadOriginal(options->InputPath, &original, &input, err)) return CLI_EXIT_FILE;
  if (!DescribesOutput(options)) {
    PrintSoundInfo(out, &original);
    ReleaseOriginal(&original, &input);
    return CLI_EXIT_OK;
  }
  // The file's lines come only once the output is known, so that a refused
  // option leaves nothing half printed.
  SoundData fields = original;
  MixSettings settings;
  int first = 0, last = 0, chain = 0;
  if (!PrepareOriginal(options, &original, &input, &settings, &first, &last, &chain, err)) return CLI_EXIT_FILE;
  ChainedSection chained;
  SoundLoop loop = {0, 0};
  SoundLoop *carry = options->CarriesLoop ? &loop : nullptr;
  if (!ChainSection(options, &original, &input, settings, first, last, &chained, err, carry)) return CLI_EXIT_FILE;
  const int mixed = WarnMixClips(options, &chained, err);
  const ConvertedSound converted = {nullptr, chained.Source.Frames, chained.Source.Channels, chained.Source.Rate};
  ReleaseChainedSection(&chained);
  if (!mixed) return CLI_EXIT_FILE;
  unsigned rate = 0;
  if (!ChooseRate(options, &converted, &rate, err)) return CLI_EXIT_FILE;
  char loopText[SOUND_LOOP_TEXT_CAPACITY];
  if (RatedLoop(&loop, converted.Rate, rate, loopText) != LOOP_KEPT)
    FileWarning(err, options->InputPath, (std::string("Warning: ") + loopText).c_str());
  const EncodeOptions encoding = EncodeOptionsOf(options);
  const TargetSize size = CountTargetData(converted.Frames, converted.Rate, rate, converted.Channels, &encoding);
  const size_t frames = size.Frames;
  const int bits = StoredSampleBits(&encoding);
  const int block = options->Codec == SOUND_CODEC_IMA_ADPCM ? ImaBlockBytes(options) : 0;
  const size_t bytes = size.Bytes;
  fields.FileImage = nullptr;
  fields.SampleData = nullptr;
  PrintSoundInfo(out, &fields);
  fprintf(out, "Output frames %lu\n", (unsigned long)frames);
  fprintf(out, "Output rate %u\n", rate);
  fprintf(out, "Output channels %d\n", converted.Channels);
  fprintf(out, "Output bits %d\n", bits);
  fprintf(out, "Output codec %s\n", SoundCodecName(options->Codec));
  if (block) fprintf(out, "Output block %d\n", block);
  fprintf(out, "Output bytes %lu\n", (unsigned long)bytes);
  if (options->CountCode) {
    // info takes no --player: both figures, the player's where it takes the codec.
    fprintf(out, "Output decoder code %lu\n", CountedCodeBytes(options, 0));
    const unsigned long player = CountedCodeBytes(options, 1);
    if (player) fprintf(out, "Output player code %lu\n", player);
  }
  // As the file's loop line, the last frame inclusive.
  if (IsLoop(loop)) fprintf(out, "Output loop %lu to %lu\n", (unsigned long)loop.Start, (unsigned long)loop.End - 1);
  return CLI_EXIT_OK;
}
