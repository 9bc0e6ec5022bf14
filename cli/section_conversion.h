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
#include "sound_data.h"

// The section mixed at 16 bits (the samples the mix clipped said on err)
// and trimmed, at the mix's rate, into converted (its samples the caller's
// to free); the mix's header in mixHeader. 0 with the message printed when a
// step fails; the original is released either way.
// With a loop record (given with a new option: without one the output is
// what it was before loops were read), the loop of --loop, or the file's,
// carried through the section and the trim into it, what
// dropped or cut it said on err; frames of --loop outside the section are
// refused.
int ChainSection(const CliOptions *options, SoundData *original, InputImage *input, const MixSettings &settings,
                 int first, int last, ConvertedSound *converted, SoundData *mixHeader, FILE *err,
                 SoundLoop *loop = nullptr);

// The trimmed section at the chosen rate, normalised after it, encoded, as
// every export for a target does it; what the rate and the dither clipped
// said on err. 0 with the message printed when a step fails; converted is
// released either way.
// With a loop record, the loop is scaled to the chosen rate.
int EncodeSection(const CliOptions *options, ConvertedSound *converted, EncodedSound *encoded, FILE *err,
                  SoundLoop *loop = nullptr);

// Converts the sound of a c command line as its target's C file holds it:
// read, mixed, taken through the chain and encoded (generic when no target
// is given). 0 with the messages printed; encoded is then empty. Any number
// of conversions may run at once on different threads, each with its own err.
// loop (when not null) gets the sound's loop in the encoded frames; none
// without a new option.
int ConvertSoundForTarget(const CliOptions *options, EncodedSound *encoded, FILE *err, SoundLoop *loop = nullptr);

#endif
