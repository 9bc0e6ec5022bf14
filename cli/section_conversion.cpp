// The section through the chain and the codec.
#include "section_conversion.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "cli_errors.h"
#include "clip_warnings.h"
#include "core_options.h"
#include "original_sound.h"
#include "rate_encoding.h"
#include "output_rate.h"
#include "target_export.h"

namespace {

void WarnLoop(FILE *err, const char *path, const char *text) {
  if (text[0]) FileWarning(err, path, (std::string("Warning: ") + text).c_str());
}

// The loop of --loop, or the file's, in the section's frames. 0 with the
// message printed when --loop gives frames the section does not hold.
int SectionLoopOf(const CliOptions *options, const SoundData *original, int first, int last, SoundLoop *loop,
                  FILE *err) {
  char text[SOUND_LOOP_TEXT_CAPACITY];
  const LoopChoice choice = options->LoopGiven ? options->Loop : LoopChoice{LOOP_FROM_FILE, 0, 0};
  const LoopFate fate = SectionLoop(&choice, original, (size_t)first, (size_t)last, loop, text);
  // Frames the user gave that the section does not hold are refused, as a
  // --last past the end is.
  if (fate != LOOP_KEPT && choice.Mode == LOOP_FRAMES) {
    snprintf(text, sizeof text, "--loop %lu:%lu: the loop does not lie inside the section, frames %d to %d",
             (unsigned long)choice.First, (unsigned long)choice.Last, first, last);
    FileError(err, options->InputPath, text);
    return 0;
  }
  WarnLoop(err, options->InputPath, text);
  return 1;
}

}  // namespace

int ChainSection(const CliOptions *options, SoundData *original, InputImage *input, const MixSettings &settings,
                 int first, int last, ChainedSection *chained, FILE *err, SoundLoop *loop) {
  memset(chained, 0, sizeof *chained);
  SoundLoop sectionLoop = {0, 0};
  if (loop && !SectionLoopOf(options, original, first, last, &sectionLoop, err)) {
    ReleaseOriginal(original, input);
    return 0;
  }
  chained->Original = *original;
  chained->Input = *input;
  memset(original, 0, sizeof *original);
  memset(input, 0, sizeof *input);
  chained->Section = SectionOf(&chained->Original, first, last);
  // The mix is made as the chain reads it, from the input where it lies.
  MixedSource *mix = &chained->Mix;
  mix->Section = &chained->Section;
  mix->Channels = settings.Channels;
  memcpy(mix->Strips, settings.Strips, sizeof mix->Strips);
  if (!MixHeaderOf(&chained->MixHeader, &chained->Section, settings.Channels, 16) ||
      !StartMixedSource(mix, &chained->Source)) {
    ReleaseChainedSection(chained);
    FileError(err, options->InputPath, "could not mix the file");
    return 0;
  }
  // Only the trim comes here: the rate is chosen from the trimmed frames,
  // and the gain follows the rate.
  ChainOptions chain = ChainOptionsOf(options);
  // Floats widened with a gain are trimmed at the level the option names
  // for the file's own samples.
  if (settings.InputGain != 1.0) chain.TrimDb += 20.0 * log10(settings.InputGain);
  char error[ERROR_TEXT_CAPACITY];
  size_t keepFirst = 0, keepFrames = 0;
  if (!TrimSource(&chained->Source, &chain, &keepFirst, &keepFrames, error)) {
    // What the mix clipped before the trim refused it, as it was said when
    // the mix was made whole.
    WarnMixClips(options, chained, err);
    ReleaseChainedSection(chained);
    FileError(err, options->InputPath, error);
    return 0;
  }
  if (loop) {
    char text[SOUND_LOOP_TEXT_CAPACITY];
    TrimmedLoop(&sectionLoop, options->LoopGiven && options->Loop.Mode == LOOP_SECTION, keepFirst, keepFrames, text);
    WarnLoop(err, options->InputPath, text);
    *loop = sectionLoop;
  }
  return 1;
}

void ReleaseChainedSection(ChainedSection *chained) {
  ReleaseOriginal(&chained->Original, &chained->Input);
  memset(chained, 0, sizeof *chained);
}

int WarnMixClips(const CliOptions *options, ChainedSection *chained, FILE *err) {
  size_t clipped = 0;
  if (!FinishMixedClips(&chained->Mix, &clipped)) {
    FileError(err, options->InputPath, "could not mix the file");
    return 0;
  }
  WarnClipped(err, options->InputPath, CLIP_MIX, clipped);
  return 1;
}

namespace {

// The rate of the output and the loop scaled to it. 0 with the message
// printed.
int ChooseSectionRate(const CliOptions *options, const SampleSource *source, unsigned *rate, FILE *err,
                      SoundLoop *loop) {
  // The rate is chosen from the counts alone.
  const ConvertedSound shape = {nullptr, source->Frames, source->Channels, source->Rate};
  if (!ChooseRate(options, &shape, rate, err)) return 0;
  if (loop) {
    char text[SOUND_LOOP_TEXT_CAPACITY];
    RatedLoop(loop, source->Rate, *rate, text);
    WarnLoop(err, options->InputPath, text);
  }
  return 1;
}

int ProduceSection(void *context, EncodedBytesSink sink, void *sinkContext) {
  SectionProduction *production = (SectionProduction *)context;
  EncodedSound layout;
  return ConvertSourceAndEncodeTo(&production->Chained->Source, production->Rate, production->Options->Normalize,
                                  &production->Encoding, sink, sinkContext, &layout, &production->RateClipped,
                                  &production->DitherClipped, production->Error);
}

}  // namespace

int EncodeSection(const CliOptions *options, ChainedSection *chained, EncodedSound *encoded, FILE *err,
                  SoundLoop *loop) {
  memset(encoded, 0, sizeof *encoded);
  const SampleSource *source = &chained->Source;
  unsigned rate = 0;
  if (!ChooseSectionRate(options, source, &rate, err, loop)) return 0;
  char error[ERROR_TEXT_CAPACITY];
  const EncodeOptions encoding = EncodeOptionsOf(options);
  TargetClips clips = {0, 0};
  int ok = EncodeSourceForTarget(source, rate, options->Normalize, &encoding, encoded, &clips, error);
  if (!ok) {
    FileError(err, options->InputPath, error);
    return 0;
  }
  if (!WarnMixClips(options, chained, err)) {
    FreeEncodedSound(encoded);
    return 0;
  }
  WarnClipped(err, options->InputPath, CLIP_RATE, clips.Rate);
  WarnClipped(err, options->InputPath, CLIP_DITHER, clips.Dither);
  return 1;
}

int PlanSectionProduction(const CliOptions *options, ChainedSection *chained, SectionProduction *production,
                          EncodedSound *encoded, FILE *err, SoundLoop *loop) {
  memset(encoded, 0, sizeof *encoded);
  memset(production, 0, sizeof *production);
  production->Options = options;
  production->Chained = chained;
  production->Encoding = EncodeOptionsOf(options);
  if (!ChooseSectionRate(options, &chained->Source, &production->Rate, err, loop)) return 0;
  char error[ERROR_TEXT_CAPACITY];
  if (!EncodedLayoutOf(&chained->Source, production->Rate, &production->Encoding, encoded, error)) {
    FileError(err, options->InputPath, error);
    return 0;
  }
  encoded->Produce = ProduceSection;
  encoded->ProduceContext = production;
  return 1;
}

int EndSectionProduction(SectionProduction *production, FILE *err) {
  const CliOptions *options = production->Options;
  if (production->Error[0]) {
    FileError(err, options->InputPath, production->Error);
    return 0;
  }
  if (!WarnMixClips(options, production->Chained, err)) return 0;
  WarnClipped(err, options->InputPath, CLIP_RATE, production->RateClipped);
  WarnClipped(err, options->InputPath, CLIP_DITHER, production->DitherClipped);
  return 1;
}

int ConvertSoundForTarget(const CliOptions *options, EncodedSound *encoded, FILE *err, SoundLoop *loop) {
  memset(encoded, 0, sizeof *encoded);
  SoundLoop carried = {0, 0};
  if (!loop) loop = &carried;
  *loop = carried;
  // Without a new option the sound is what it was before loops were read.
  SoundLoop *carry = options->CarriesLoop ? loop : nullptr;
  // The target's C file, and so the chain, even with no conversion option.
  CliOptions target = *options;
  if (!target.Target) target.Target = CLI_TARGET_GENERIC;
  SoundData original;
  InputImage input;
  if (!ReadOriginal(target.InputPath, &original, &input, err)) return 0;
  MixSettings settings;
  int first = 0, last = 0, chain = 0;
  if (!PrepareOriginal(&target, &original, &input, &settings, &first, &last, &chain, err)) return 0;
  ChainedSection chained;
  if (!ChainSection(&target, &original, &input, settings, first, last, &chained, err, carry)) return 0;
  const int ok = EncodeSection(&target, &chained, encoded, err, carry);
  ReleaseChainedSection(&chained);
  return ok;
}
