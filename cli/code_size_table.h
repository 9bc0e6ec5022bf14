// The flash the decoder header's code (and the player's) takes on each part
// --target writes for, as chip/bench/code_size.sh measures it: what
// --count-code adds to --fit's budget and info says.
#ifndef QUENDREL_CLI_CODE_SIZE_TABLE_H
#define QUENDREL_CLI_CODE_SIZE_TABLE_H

#include "cli_options.h"
#include "sound_codec.h"

// The bytes of code on a CLI_TARGET_ value (avr, or arm: the larger of its
// Cortex-M0 and M3 figures) for a codec (bits: PCM's 8 or 16), with or
// without the player. 0 where the table has no figure: generic, whose
// compiler is the user's.
unsigned TargetCodeBytes(int target, SoundCodec codec, int bits, int withPlayer);

#endif
