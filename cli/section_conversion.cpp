// The section through the chain and the codec.
#include "section_conversion.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "cli_errors.h"
#include "clip_warnings.h"
#include "core_options.h"
#include "mix_clips.h"
#include "original_sound.h"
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
                 int first, int last, ConvertedSound *converted, SoundData *mixHeader, FILE *err, SoundLoop *loop) {
  SoundLoop sectionLoop = {0, 0};
  if (loop && !SectionLoopOf(options, original, first, last, &sectionLoop, err)) {
    ReleaseOriginal(original, input);
    return 0;
  }
  SoundData section = SectionOf(original, first, last);
  // The section is mixed straight into the chain's own block, which the
  // trim then works on in place: no mix of its own to fill, copy and free.
  SoundData mix;
  memset(&mix, 0, sizeof mix);
  int16_t *samples = nullptr;
  int mixed = MixHeaderOf(&mix, &section, settings.Channels, 16);
  if (mixed) {
    const size_t frames = mix.NumSamples > 0 ? (size_t)mix.NumSamples : 0;
    samples = (int16_t *)malloc((frames + 1) * (size_t)settings.Channels * sizeof(int16_t));
    mix.SampleData = (BYTE *)samples;
    mixed = samples && MixChannelsInto(mix.SampleData, &section, settings.Channels, 16, settings.Strips) &&
            IsSoundValid(&mix);
  }
  if (mixed)
    WarnClipped(err, options->InputPath, CLIP_MIX,
                CountMixClips(mix.SampleData, mix.NumSamples, settings.Channels, 16, &section, settings.Strips));
  ReleaseOriginal(original, input);
  if (!mixed) {
    free(samples);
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
  const size_t lastFrame = mix.NumSamples > 0 ? (size_t)mix.NumSamples - 1 : (size_t)-1;
  // The trim's frames, counted as the chain counts them, for the loop.
  size_t keepFirst = 0, keepFrames = mix.NumSamples > 0 ? (size_t)mix.NumSamples : 0;
  if (chain.TrimGiven && IsLoop(sectionLoop) && keepFrames > 0)
    SectionTrimmedRange(&mix, 0, lastFrame, chain.TrimDb, &keepFirst, &keepFrames);
#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
  // The mix's bytes are little-endian: the samples as this machine holds them.
  for (size_t i = 0; i < (size_t)mix.NumSamples * (size_t)settings.Channels; ++i)
    samples[i] = (int16_t)(uint16_t)(mix.SampleData[2 * i] | mix.SampleData[2 * i + 1] << 8);
#endif
  converted->Samples = samples;
  converted->Frames = lastFrame + 1;
  converted->Channels = settings.Channels;
  converted->Rate = mix.nSamplesPerSec;
  int ok = TrimInPlace(converted, &chain, error);
  if (ok && loop) {
    char text[SOUND_LOOP_TEXT_CAPACITY];
    TrimmedLoop(&sectionLoop, options->LoopGiven && options->Loop.Mode == LOOP_SECTION, keepFirst, keepFrames, text);
    WarnLoop(err, options->InputPath, text);
    *loop = sectionLoop;
  }
  *mixHeader = mix;
  mixHeader->SampleData = nullptr;
  if (!ok) FileError(err, options->InputPath, error);
  return ok;
}

int EncodeSection(const CliOptions *options, ConvertedSound *converted, EncodedSound *encoded, FILE *err,
                  SoundLoop *loop) {
  memset(encoded, 0, sizeof *encoded);
  unsigned rate = 0;
  if (!ChooseRate(options, converted, &rate, err)) {
    free(converted->Samples);
    return 0;
  }
  if (loop) {
    char text[SOUND_LOOP_TEXT_CAPACITY];
    RatedLoop(loop, converted->Rate, rate, text);
    WarnLoop(err, options->InputPath, text);
  }
  char error[ERROR_TEXT_CAPACITY];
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
  ConvertedSound converted;
  SoundData mixHeader;
  return ChainSection(&target, &original, &input, settings, first, last, &converted, &mixHeader, err, carry) &&
         EncodeSection(&target, &converted, encoded, err, carry);
}
