// The marked section taken through the conversion chain and the codec: the
// road of every export for a target, of info's output lines and of each
// sound of a bank.
#ifndef QUENDREL_CLI_SECTION_CONVERSION_H
#define QUENDREL_CLI_SECTION_CONVERSION_H

#include <stdio.h>

#include "cli_options.h"
#include "conversion_chain.h"
#include "encoded_sound.h"
#include "input_image.h"
#include "mix_settings.h"
#include "sample_source.h"
#include "sound_encoder.h"
#include "sound_data.h"

// The marked section mixed at 16 bits and trimmed, as a source whose frames
// are mixed from the input as they are read: no step holds the whole mix.
// It holds the original and the input's image until ReleaseChainedSection.
// Not to be copied: the source points into it.
typedef struct ChainedSection {
  SoundData Original;   // the original, its samples in Input's image (or its own block)
  InputImage Input;     // the input's image
  SoundData Section;    // the original cut to the section
  MixedSource Mix;      // the mixer over Section, which counts its clips
  SampleSource Source;  // the section's mix, trimmed, at the mix's rate
  SoundData MixHeader;  // the mix's header, without samples
} ChainedSection;

// The section of the original to be mixed at 16 bits and trimmed (the trim
// found a piece at a time) into chained, which takes the original and its
// input over. 0 with the message printed when a step fails; the original
// is then released.
// With a loop record (given with a new option: without one the output is
// what it was before loops were read), the loop of --loop, or the file's,
// carried through the section and the trim into it, what
// dropped or cut it said on err; frames of --loop outside the section are
// refused.
int ChainSection(const CliOptions *options, SoundData *original, InputImage *input, const MixSettings &settings,
                 int first, int last, ChainedSection *chained, FILE *err, SoundLoop *loop = nullptr);

// Releases the original and its input; the record is empty afterwards.
void ReleaseChainedSection(ChainedSection *chained);

// Says on err how many samples the section's mix clipped (mixing the frames
// no step has read yet). 0 with the message printed when they cannot be
// mixed.
int WarnMixClips(const CliOptions *options, ChainedSection *chained, FILE *err);

// The trimmed section at the chosen rate, normalised after it, encoded, as
// every export for a target does it, read from the section's source a piece
// at a time; what the mix, the rate and the dither clipped said on err. 0
// with the message printed when a step fails. chained stays the caller's
// to release.
// With a loop record, the loop is scaled to the chosen rate.
int EncodeSection(const CliOptions *options, ChainedSection *chained, EncodedSound *encoded, FILE *err,
                  SoundLoop *loop = nullptr);

// The encoding of a chained section made as its writer takes it: the
// writer's record has Data null and Produce, which runs the chain from the
// section's source again into the writer's sink, a piece at a time.
typedef struct SectionProduction {
  const CliOptions *Options;
  ChainedSection *Chained;
  unsigned Rate;                    // the chosen rate
  EncodeOptions Encoding;           // the options' encoding
  size_t RateClipped;               // the last production's clips of the rate
  size_t DitherClipped;             // and of the dither
  char Error[ERROR_TEXT_CAPACITY];  // why the last production failed, or ""
} SectionProduction;

// EncodeSection's first steps (the rate chosen, the loop scaled to it), and
// into encoded the record of what the writers will be handed, its bytes
// made by production as they are written. 0 with the message printed when
// the rate or the encoding is refused.
int PlanSectionProduction(const CliOptions *options, ChainedSection *chained, SectionProduction *production,
                          EncodedSound *encoded, FILE *err, SoundLoop *loop = nullptr);

// After the writers: what the mix, the rate and the dither clipped said on
// err, or, when the production failed, its reason. 0 when it failed.
int EndSectionProduction(SectionProduction *production, FILE *err);

// Converts the sound of a c command line as its target's C file holds it:
// read, mixed, taken through the chain and encoded (generic when no target
// is given). 0 with the messages printed; encoded is then empty. Any number
// of conversions may run at once on different threads, each with its own err.
// loop (when not null) gets the sound's loop in the encoded frames; none
// without a new option.
int ConvertSoundForTarget(const CliOptions *options, EncodedSound *encoded, FILE *err, SoundLoop *loop = nullptr);

#endif
