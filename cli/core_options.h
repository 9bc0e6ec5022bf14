// The command line's options as the records the core's conversion, encoder
// and target writer take.
#ifndef QUENDREL_CLI_CORE_OPTIONS_H
#define QUENDREL_CLI_CORE_OPTIONS_H

#include "cli_options.h"
#include "conversion_chain.h"
#include "sound_encoder.h"
#include "target_c_writer.h"

// The chain's options from the command line.
ChainOptions ChainOptionsOf(const CliOptions *options);

// How the converted section is stored. For PCM in today's writers the
// samples are stored as a mix stores them (8 bits unsigned, 16 bits
// signed), for the writers to apply --signed.
EncodeOptions EncodeOptionsOf(const CliOptions *options);

// The target of --target; generic when the target's writer is used without it.
CTarget TargetOf(const CliOptions *options);

#endif
