// The section through the chain and the codec.
#include "section_conversion.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "cli_errors.h"
#include "clip_warnings.h"
#include "core_options.h"
#include "mix_clips.h"
#include "original_sound.h"
#include "output_rate.h"
#include "target_export.h"

int ChainSection(const CliOptions *options, SoundData *original, InputImage *input, const MixSettings &settings,
                 int first, int last, ConvertedSound *converted, SoundData *mixHeader, FILE *err) {
  SoundData section = SectionOf(original, first, last);
  SoundData mix;
  memset(&mix, 0, sizeof mix);
  int mixed = MixChannels(0, &mix, &section, settings.Channels, 16, settings.Strips) && IsSoundValid(&mix);
  if (mixed)
    WarnClipped(err, options->InputPath, CLIP_MIX,
                CountMixClips(mix.SampleData, mix.NumSamples, settings.Channels, 16, &section, settings.Strips));
  ReleaseOriginal(original, input);
  if (!mixed) {
    FreeSoundData(&mix);
    FileError(err, options->InputPath, "could not mix the file");
    return 0;
  }
  // Only the trim comes here: the rate is chosen from the trimmed frames,
  // and the gain follows the rate.
  ChainOptions chain = ChainOptionsOf(options);
  // Floats widened with a gain are trimmed at the level the option names
  // for the file's own samples.
  if (settings.InputGain != 1.0) chain.TrimDb += 20.0 * log10(settings.InputGain);
  char error[CONVERSION_ERROR_CAPACITY];
  const size_t lastFrame = mix.NumSamples > 0 ? (size_t)mix.NumSamples - 1 : (size_t)-1;
  int ok = TrimSection(&mix, 0, lastFrame, &chain, converted, error);
  *mixHeader = mix;
  mixHeader->SampleData = nullptr;
  FreeSoundData(&mix);
  if (!ok) FileError(err, options->InputPath, error);
  return ok;
}

int EncodeSection(const CliOptions *options, ConvertedSound *converted, EncodedSound *encoded, FILE *err) {
  memset(encoded, 0, sizeof *encoded);
  unsigned rate = 0;
  if (!ChooseRate(options, converted, &rate, err)) {
    free(converted->Samples);
    return 0;
  }
  char error[TARGET_EXPORT_ERROR_CAPACITY];
  const EncodeOptions encoding = EncodeOptionsOf(options);
  TargetClips clips = {0, 0};
  int ok = EncodeForTarget(converted, rate, options->Normalize, &encoding, encoded, &clips, error);
  if (!ok) {
    FileError(err, options->InputPath, error);
    return 0;
  }
  WarnClipped(err, options->InputPath, CLIP_RATE, clips.Rate);
  WarnClipped(err, options->InputPath, CLIP_DITHER, clips.Dither);
  return 1;
}

int ConvertSoundForTarget(const CliOptions *options, EncodedSound *encoded, FILE *err) {
  memset(encoded, 0, sizeof *encoded);
  // The target's C file, and so the chain, even with no conversion option.
  CliOptions target = *options;
  if (!target.Target) target.Target = CLI_TARGET_GENERIC;
  SoundData original;
  InputImage input;
  if (!ReadOriginal(target.InputPath, &original, &input, err)) return 0;
  MixSettings settings;
  int first = 0, last = 0, chain = 0;
  if (!PrepareOriginal(&target, &original, &input, &settings, &first, &last, &chain, err)) return 0;
  ConvertedSound converted;
  SoundData mixHeader;
  return ChainSection(&target, &original, &input, settings, first, last, &converted, &mixHeader, err) &&
         EncodeSection(&target, &converted, encoded, err);
}
