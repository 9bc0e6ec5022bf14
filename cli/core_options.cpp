// The command line's options translated for the core.
#include "core_options.h"

#include "ima_adpcm.h"

namespace {

// The width written at the end of the chain: --bits, or the panel's 8.
int WrittenBits(const CliOptions *options) { return options->Bits ? options->Bits : 8; }

}  // namespace

// Copied field by field: an option added to ChainOptions reaches the conversion only if it is also
// set here.
ChainOptions ChainOptionsOf(const CliOptions *options) {
  ChainOptions chain;
  chain.TrimGiven = options->TrimGiven;
  chain.TrimDb = options->TrimDb;
  chain.Normalize = options->Normalize;
  chain.Rate = options->Rate;
  return chain;
}

EncodeOptions EncodeOptionsOf(const CliOptions *options) {
  EncodeOptions encoding;
  encoding.Codec = options->Codec;
  // Set before Signed, whose fallback reads it.
  encoding.Bits = WrittenBits(options);
  // The user's choice counts only for the c and bin commands with a target writer. Otherwise the
  // width decides: with no --bits the width is 8 and the samples are unsigned, while --bits 16
  // makes them signed.
  encoding.Signed = (options->Command == CLI_COMMAND_C || options->Command == CLI_COMMAND_BIN) &&
                             UsesTargetWriter(options)
                         ? options->Signed
                                                                                  : encoding.Bits == 16;
  encoding.Dither = options->Dither;
  encoding.Block = ImaBlockBytes(options);
  encoding.Effort = options->EffortFast ? IMA_ADPCM_EFFORT_FAST : IMA_ADPCM_EFFORT_BEST;
  return encoding;
}

CTarget TargetOf(const CliOptions *options) {
  switch (options->Target) {
    case CLI_TARGET_AVR: return C_TARGET_AVR;
    case CLI_TARGET_ARM: return C_TARGET_ARM;
    default: return C_TARGET_GENERIC;
  }
}
