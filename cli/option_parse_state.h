// What the parsing of the command line and its combination checks share.
#ifndef QUENDREL_CLI_OPTION_PARSE_STATE_H
#define QUENDREL_CLI_OPTION_PARSE_STATE_H

#include "cli_options.h"

// What parsing remembers beside the options: the first option seen of each
// kind, so that an option the command does not use can be named.
struct ParseState {
  CliOptions *Options;       // being filled
  char *Error;               // ERROR_TEXT_CAPACITY characters
  const char *MixOption;     // first mix option given (c, wav, info)
  const char *FrameOption;   // first of --first and --last given (c, info)
  const char *SectionOption; // first option of the C file given (c only)
  const char *SectionOptionBesidesTarget; // the same, --target aside (which info takes with --count-code)
  const char *ChainOption;   // first option of the conversion chain given (c, wav, info)
  const char *SoundOption;   // first option given that is not one of the bank's own
  int OperandCount;          // operands seen so far: command, then file
};

// Formats the error text with argument; returns 0.
int Fail(ParseState *state, const char *format, const char *argument);

// The checks that need the whole command line. 0 with the error text.
int CheckCombination(ParseState *state);

#endif
