// Command-line parsing of quendrel-cli.
#include "cli_options.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

#include "target_export.h"

namespace {

// What parsing remembers beside the options: the first option seen of each
// kind, so that an option the command does not use can be named.
struct ParseState {
  // Parsing writes straight into the caller's structure, so after a failure or an early --help it
  // holds whatever was read up to that point.
  CliOptions *Options;       // being filled
  // Only Fail writes here once parsing has begun, and each failure is followed by a return, so the
  // first problem met is the one reported.
  char *Error;               // CLI_ERROR_CAPACITY characters
  const char *MixOption;     // first mix option given (c, wav, info)
  const char *FrameOption;   // first of --first and --last given (c, info)
  // --target, --decoder and --header count here too, which is how CheckCombination refuses them
  // for info and wav. The bank command may have this set as well, but its branch returns before
  // the field is consulted.
  const char *SectionOption; // first option of the C file given (c only)
  const char *ChainOption;   // first option of the conversion chain given (c, wav, info)
  // Recorded for whichever command is given, since the command may come later on the line; only
  // the bank branch of CheckCombination reads it.
  const char *SoundOption;   // first option given that is not one of the bank's own
  // Selects the meaning of the next operand in ApplyOperand; a third one is an error.
  int OperandCount;          // operands seen so far: command, then file
};

// Returns 0 so that a caller can report and fail in one statement. The format must take exactly
// one string; a message that needs no argument, or was already composed, is passed as the argument
// of "%s" so that its text is not read as a format. Longer messages are cut to the capacity.
int Fail(ParseState *state, const char *format, const char *argument) {
  snprintf(state->Error, CLI_ERROR_CAPACITY, format, argument);
  return 0;
}

// A decimal number of digits only, 0 to INT_MAX, up to the end of the text
// or the stop character; *end is set after the last digit.
int ParseCount(const char *text, char stop, int *value, const char **end) {
  // Wider than the result so that the limit can be tested after each digit: n is at most INT_MAX
  // before the multiplication, so the next value always fits. With a 32-bit int, "2147483648"
  // reaches 214748364, then 2147483648, and is refused.
  long long n = 0;
  const char *p = text;
  // At least one digit is required, which refuses an empty text, a sign or a leading space;
  // callers therefore never get a negative number.
  if (*p < '0' || *p > '9') return 0;
  while (*p >= '0' && *p <= '9') {
    n = n * 10 + (*p - '0');
    if (n > INT_MAX) return 0;
    ++p;
  }
  // With '\0' as the stop the number must fill the whole text; with '=' or ':' it is a prefix, and
  // the caller goes on from *end. On failure neither *value nor *end is written.
  if (*p != stop) return 0;
  *value = (int)n;
  // Callers that parse up to the end of the text pass null, as there is nothing left to read.
  if (end) *end = p;
  return 1;
}

// Reads the "N=" that --fader and --route share. "2=75" sets *strip to 2 and leaves *rest at "75".
// Here rest must not be null, because it is moved past the '='.
int ParseStrip(ParseState *state, const char *option, const char *text, int *strip, const char **rest) {
  // The strip is compared only after the number was read, so *strip is valid when tested. A strip
  // within this limit can be used as an index into the per-strip arrays of CliOptions.
  if (!ParseCount(text, '=', strip, rest) || *strip >= MIX_STRIP_COUNT) {
    char message[CLI_ERROR_CAPACITY];
    // The message is built in two passes: this one fills in the option and the highest strip and
    // turns %%s into %s, which Fail then replaces with the user's text. The option must not hold a
    // percent sign itself.
    snprintf(message, sizeof message, "%s: strip numbers run from 0 to %d in '%%s'", option,
             MIX_STRIP_COUNT - 1);
    return Fail(state, message, text);
  }
  ++*rest;  // past '='
  return 1;
}

// A budget of bytes: digits and an optional K or M (1024 or 1048576 bytes),
// 1 to 4 GiB - 1.
int ParseBudget(const char *text, unsigned long *bytes) {
  // The digits alone are held to 0xFFFFFFFF, so even the M factor gives less than 2 to the power
  // of 52 and cannot overflow this type.
  unsigned long long n = 0;
  const char *p = text;
  if (*p < '0' || *p > '9') return 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    n = n * 10 + (unsigned)(*p - '0');
    if (n > 0xFFFFFFFFull) return 0;
  }
  // 32K becomes 32 * 1024 = 32768. One suffix letter at most is consumed; a second one, as in
  // "32KB", is left for the test below to refuse.
  if (*p == 'K' || *p == 'k') {
    n *= 1024;
    ++p;
  } else if (*p == 'M' || *p == 'm') {
    n *= 1024 * 1024;
    ++p;
  }
  // The limit is tested again because the suffix can pass it: 4095M is 4293918720 and is accepted,
  // 4096M is 4294967296 and is refused. What remains fits an unsigned long, which has at least 32
  // bits.
  if (*p || n == 0 || n > 0xFFFFFFFFull) return 0;
  *bytes = (unsigned long)n;
  return 1;
}

int ParseFader(ParseState *state, const char *text) {
  int strip = 0, position = 0;
  const char *rest = 0;
  if (!ParseStrip(state, "--fader", text, &strip, &rest)) return 0;
  // Only the upper limit needs a test, since ParseCount takes no sign.
  if (!ParseCount(rest, '\0', &position, 0) || position > 100)
    return Fail(state, "--fader: the position must be a whole number from 0 to 100 in '%s'", text);
  // The separate mark tells a fader set to 0 from one that was not given, as both leave 0 in
  // FaderPos. Giving the same strip again replaces its position.
  state->Options->FaderGiven[strip] = 1;
  state->Options->FaderPos[strip] = position;
  return 1;
}

// "1=0:1" makes strip 1 read input channel 0 and feed mix channel 1. The channel numbers are not
// held against a channel count here, because the input file has not been opened during parsing.
int ParseRoute(ParseState *state, const char *text) {
  int strip = 0, in = 0, out = 0;
  const char *rest = 0;
  if (!ParseStrip(state, "--route", text, &strip, &rest)) return 0;
  const char *colon = 0;
  // The order matters: colon is set only when the first number was read up to ':', and the second
  // number starts right after it.
  if (!ParseCount(rest, ':', &in, &colon) || !ParseCount(colon + 1, '\0', &out, 0))
    return Fail(state, "--route: expected STRIP=IN:OUT with channel numbers, not '%s'", text);
  state->Options->RouteGiven[strip] = 1;
  state->Options->RouteIn[strip] = in;
  state->Options->RouteOut[strip] = out;
  return 1;
}

// The options that take a value, by their long name: the name as a text that
// outlives the argument being parsed, or null.
const char *ValueOptionName(const char *name) {
  // A name added here also needs a branch in ApplyValueOption, whose last part takes what is left
  // as --first or --last, and an entry in IsBankOption if the bank command is to accept it. Names
  // must stay shorter than the 32-character buffer of ParseCliOptions.
  static const char *const names[] = {"--output", "--bits",    "--fader",         "--route", "--first",
                                      "--last",   "--name",    "--header",        "--rate",  "--codec",
                                      "--block",  "--decoder", "--trim-silence",  "--target", "--fit",
                                      "--prefix", "--depfile"};
  for (const char *known : names)
    if (strcmp(name, known) == 0) return known;
  return 0;
}

// The same for the flags.
const char *FlagName(const char *name) {
  // A flag added here needs its own branch in ApplyFlag, where a name that matches none of the
  // others sets Const.
  static const char *const names[] = {"--mono",  "--stereo",    "--separate", "--signed",
                                      "--stdint", "--const",    "--normalize", "--dither",
                                      "--no-date"};
  for (const char *known : names)
    if (strcmp(name, known) == 0) return known;
  return 0;
}

// The options of the conversion chain and the codecs that take a value.
int ApplyChainOption(ParseState *state, const char *name, const char *value) {
  // Called by ApplyValueOption for its seven names only; the final else depends on that and takes
  // any other name as --fit. Values quoted in messages are cut to 100 characters so that the
  // explanation before them still fits.
  CliOptions *options = state->Options;
  if (strcmp(name, "--trim-silence") == 0) {
    if (!ParseTrimLevel(value, &options->TrimDb))
      return Fail(state, "--trim-silence: expected a level in dBFS, 0 or below (such as -60), not '%.100s'",
                  value);
    // 0 dBFS is a level the user may ask for, so TrimDb alone could not say whether the option was
    // given.
    options->TrimGiven = 1;
  } else if (strcmp(name, "--rate") == 0) {
    int rate = 0;
    // rate is compared only once ParseCount has succeeded. A rate of 0 never passes, which lets
    // CheckChain and UsesConversionChain read 0 in Rate as "not given".
    if (!ParseCount(value, '\0', &rate, 0) || rate < (int)CLI_LOWEST_RATE || rate > (int)CLI_HIGHEST_RATE)
      return Fail(state, "--rate: the rate is a whole number of hertz from 1000 to 192000, not '%.100s'", value);
    options->Rate = (unsigned)rate;
  } else if (strcmp(name, "--codec") == 0) {
    // The names are compared exactly, so "PCM" in capitals is refused.
    if (strcmp(value, "pcm") == 0) options->Codec = SOUND_CODEC_PCM;
    else if (strcmp(value, "ulaw") == 0) options->Codec = SOUND_CODEC_ULAW;
    else if (strcmp(value, "ima-adpcm") == 0) options->Codec = SOUND_CODEC_IMA_ADPCM;
    else return Fail(state, "--codec: expected pcm, ulaw or ima-adpcm, not '%.100s'", value);
    // Set for pcm too: an explicit --codec pcm leaves Codec at its default, yet
    // UsesConversionChain must count it as a conversion option.
    options->CodecGiven = 1;
  } else if (strcmp(name, "--block") == 0) {
    // Checked against the mix's channels once the whole line is read.
    int block = 0;
    // 0 is refused because a Block of 0 means that no size was given, for CheckChain as for
    // ImaBlockBytes.
    if (!ParseCount(value, '\0', &block, 0) || block == 0)
      return Fail(state, "--block: expected a number of bytes, not '%.100s'", value);
    options->Block = block;
  } else if (strcmp(name, "--decoder") == 0) {
    if (!*value) return Fail(state, "%s: the decoder header's path is empty", name);
    if (strcmp(value, "-") == 0)
      return Fail(state, "%s: the decoder header cannot go to standard output; name a file", name);
    // The pointer is kept, not a copy, as with the other paths and names, so the argument texts
    // must live as long as the options are used.
    options->DecoderPath = value;
  } else if (strcmp(name, "--target") == 0) {
    // Target is left at 0 by the memset in ParseCliOptions when the option is absent, and
    // UsesConversionChain and UsesTargetWriter test it as a plain true or false.
    if (strcmp(value, "generic") == 0) options->Target = CLI_TARGET_GENERIC;
    else if (strcmp(value, "avr") == 0) options->Target = CLI_TARGET_AVR;
    else if (strcmp(value, "arm") == 0) options->Target = CLI_TARGET_ARM;
    else return Fail(state, "--target: expected generic, avr or arm, not '%.100s'", value);
  } else {  // --fit
    if (!ParseBudget(value, &options->FitBytes))
      return Fail(state,
                  "--fit: expected a number of bytes from 1 to 4294967295, with an optional K or M "
                  "(1024-based), such as 32K, not '%.100s'",
                  value);
    options->FitGiven = 1;
  }
  // --decoder and --target shape the C file; the others the data.
  const int forC = strcmp(name, "--decoder") == 0 || strcmp(name, "--target") == 0;
  // Marked as section options, these two are refused for info and wav, whereas --rate or --codec
  // pass there. Only the first one seen is kept, so an error names the option that comes earliest
  // on the line.
  if (forC && !state->SectionOption) state->SectionOption = name;
  if (!forC && !state->ChainOption) state->ChainOption = name;
  return 1;
}

// name must come from ValueOptionName, because its pointer is stored in the state beyond this
// call. An option given twice keeps its last value, while the state still remembers the first
// option of its kind.
int ApplyValueOption(ParseState *state, const char *name, const char *value) {
  CliOptions *options = state->Options;
  if (strcmp(name, "--trim-silence") == 0 || strcmp(name, "--rate") == 0 || strcmp(name, "--codec") == 0 ||
      strcmp(name, "--block") == 0 || strcmp(name, "--decoder") == 0 || strcmp(name, "--target") == 0 ||
      strcmp(name, "--fit") == 0)
    return ApplyChainOption(state, name, value);
  if (strcmp(name, "--prefix") == 0) {
    // Checked before it is stored, so later code can rely on Prefix being either null or a valid
    // identifier. No mark is set in the state: CheckCombination tests Prefix itself, as it does
    // DepfilePath and OutputPath.
    if (!IsTargetCName(value))
      return Fail(state, "--prefix: '%.100s' is not a C identifier (letters, digits and '_', not a digit first, "
                  "not a keyword, at most 63 characters)", value);
    options->Prefix = value;
    return 1;
  }
  if (strcmp(name, "--depfile") == 0) {
    if (!*value) return Fail(state, "%s: the dependency file's path is empty", name);
    if (strcmp(value, "-") == 0)
      return Fail(state, "%s: the dependency file cannot go to standard output; name a file", name);
    options->DepfilePath = value;
    return 1;
  }
  if (strcmp(name, "--output") == 0) {
    // Unlike the other output files this one may be "-", standard output; CheckCombination then
    // refuses it together with --depfile.
    if (!*value) return Fail(state, "%s: the output path is empty", name);
    options->OutputPath = value;
    return 1;
  }
  if (strcmp(name, "--name") == 0) {
    if (!IsTargetCName(value))
      return Fail(state, "--name: '%.100s' is not a C identifier (letters, digits and '_', not a digit first, "
                  "not a keyword, at most 63 characters)", value);
    options->Name = value;
    if (!state->SectionOption) state->SectionOption = name;
    return 1;
  }
  if (strcmp(name, "--header") == 0) {
    if (!*value) return Fail(state, "%s: the header path is empty", name);
    if (strcmp(value, "-") == 0) return Fail(state, "%s: the header cannot go to standard output; name a file", name);
    options->HeaderPath = value;
    // This mark makes info and wav refuse --header, so further on in CheckCombination only c and
    // bank can have a header path.
    if (!state->SectionOption) state->SectionOption = name;
    return 1;
  }
  if (strcmp(name, "--bits") == 0) {
    if (strcmp(value, "8") != 0 && strcmp(value, "16") != 0)
      return Fail(state, "--bits: the mix has 8 or 16 bits, not '%s'", value);
    // Only "8" and "16" get this far, so the first character decides. Bits stays 0 when the option
    // is absent, which lets CheckChain refuse an explicit --bits 8 with ulaw or ima-adpcm without
    // tripping over the default.
    options->Bits = value[0] == '8' ? 8 : 16;
    if (!state->MixOption) state->MixOption = name;
    return 1;
  }
  if (strcmp(name, "--fader") == 0) {
    if (!state->MixOption) state->MixOption = name;
    return ParseFader(state, value);
  }
  if (strcmp(name, "--route") == 0) {
    if (!state->MixOption) state->MixOption = name;
    return ParseRoute(state, value);
  }
  // --first or --last
  int frame = 0;
  // --first and --last share this parsing; whether the frames are in order can be judged only when
  // both are known, in CheckCombination.
  if (!ParseCount(value, '\0', &frame, 0)) {
    char message[CLI_ERROR_CAPACITY];
    // Composed in two passes as in ParseStrip: the option's name goes in now, and %%s leaves a
    // place for the value that Fail fills in.
    snprintf(message, sizeof message, "%s: expected a frame number, not '%%s'", name);
    return Fail(state, message, value);
  }
  if (strcmp(name, "--first") == 0) {
    // Frame 0 is a valid choice, so a mark of its own tells it from an absent option.
    options->FirstGiven = 1;
    options->First = frame;
  } else {
    options->LastGiven = 1;
    options->Last = frame;
  }
  // Read for the wav command, which saves the whole mix and refuses a section.
  if (!state->FrameOption) state->FrameOption = name;
  return 1;
}

// name is one of the texts of FlagName.
void ApplyFlag(ParseState *state, const char *name) {
  // Nothing can fail here, hence no result: flags that do not go together are found later by
  // CheckChain and CheckCombination, when the whole line is known.
  CliOptions *options = state->Options;
  if (strcmp(name, "--no-date") == 0) {
    options->NoDate = 1;
    return;
  }
  if (strcmp(name, "--mono") == 0 || strcmp(name, "--stereo") == 0) {
    // The letter after the two dashes tells them apart, 'm' or 's'. The last one given wins:
    // --mono --stereo leaves 2. Channels stays 0 when neither is given, and CheckChain takes that
    // as mono.
    options->Channels = name[2] == 'm' ? 1 : 2;
    if (!state->MixOption) state->MixOption = name;
    return;
  }
  if (strcmp(name, "--normalize") == 0 || strcmp(name, "--dither") == 0) {
    // Again the first letter decides, 'n' for --normalize and otherwise --dither; another flag
    // added to this branch would need a full comparison.
    if (name[2] == 'n') options->Normalize = 1;
    else options->Dither = 1;
    if (!state->ChainOption) state->ChainOption = name;
    return;
  }
  if (strcmp(name, "--separate") == 0) options->Separate = 1;
  else if (strcmp(name, "--signed") == 0) options->Signed = 1;
  else if (strcmp(name, "--stdint") == 0) options->Stdint = 1;
  else options->Const = 1;
  // --separate, --signed, --stdint and --const shape the C source, so this mark gets them refused
  // for info and wav.
  if (!state->SectionOption) state->SectionOption = name;
}

int ApplyOperand(ParseState *state, const char *operand) {
  CliOptions *options = state->Options;
  // The command must be the first operand but not the first argument: "-o kick.c c kick.wav" is
  // accepted, because options do not change the count.
  if (state->OperandCount == 0) {
    if (strcmp(operand, "info") == 0) options->Command = CLI_COMMAND_INFO;
    else if (strcmp(operand, "c") == 0) options->Command = CLI_COMMAND_C;
    else if (strcmp(operand, "wav") == 0) options->Command = CLI_COMMAND_WAV;
    else if (strcmp(operand, "bank") == 0) options->Command = CLI_COMMAND_BANK;
    else return Fail(state, "unknown command '%s' (expected info, c, wav or bank)", operand);
  } else if (state->OperandCount == 1) {
    // A lone "-" arrives here as well, since ParseCliOptions treats it as an operand.
    options->InputPath = operand;
  } else {
    // By the third operand the command is known, so the message can speak of a manifest or an
    // input file. Both formats take one string, as Fail requires.
    return Fail(state,
                options->Command == CLI_COMMAND_BANK ? "unexpected argument '%s' (one manifest per run)"
                                                     : "unexpected argument '%s' (one input file per run)",
                operand);
  }
  ++state->OperandCount;
  return 1;
}

// The default stands for wav; CheckCombination calls this only after it has refused a line without
// a command.
const char *CommandName(int command) {
  switch (command) {
    case CLI_COMMAND_INFO: return "info";
    case CLI_COMMAND_C: return "c";
    case CLI_COMMAND_BANK: return "bank";
    default: return "wav";
  }
}

// 1 for the options of the bank command itself (the others belong to the
// sounds' lines of its manifest).
int IsBankOption(const char *name) {
  // An option missing from this list is remembered as SoundOption, and the bank command is then
  // refused. The short -o needs no entry, as ParseCliOptions has turned it into --output by then.
  static const char *const names[] = {"--output", "--header", "--decoder", "--prefix", "--depfile", "--no-date"};
  for (const char *known : names)
    if (strcmp(name, known) == 0) return 1;
  return 0;
}

// The checks of the conversion options against each other.
int CheckChain(ParseState *state) {
  // Runs last for info, c and wav. It reads only the finished options, so the order in which they
  // were given does not matter.
  CliOptions *options = state->Options;
  char message[CLI_ERROR_CAPACITY];
  if (options->FitGiven && options->Rate)
    return Fail(state, "%s", "--fit chooses the rate itself: give --fit or --rate, not both");
  // Used in a message only when the codec is not pcm, so two names are enough; a further codec
  // would need its own case.
  const char *codec = options->Codec == SOUND_CODEC_ULAW ? "ulaw" : "ima-adpcm";
  if (options->Codec != SOUND_CODEC_PCM) {
    // Names the first conflict in the order bits, signed, dither, separate, whatever the order on
    // the line: --codec ulaw --dither --signed reports --signed.
    const char *pcmOnly = options->Bits ? "--bits" : options->Signed ? "--signed" : options->Dither ? "--dither"
                                                   : options->Separate ? "--separate" : nullptr;
    if (pcmOnly) {
      snprintf(message, sizeof message, "%s does not apply to --codec %s (it applies to pcm)", pcmOnly, codec);
      return Fail(state, "%s", message);
    }
  }
  // Bits is 0 when no --bits was given, and the result is then 8 bits wide, so --dither alone
  // passes.
  if (options->Dither && options->Bits == 16)
    return Fail(state, "%s", "--dither applies when the result is narrowed to 8 bits, not to --bits 16");
  if (options->Block) {
    if (options->Codec != SOUND_CODEC_IMA_ADPCM)
      return Fail(state, "%s", "--block applies to --codec ima-adpcm only");
    // The allowed sizes depend on the channel count, which --mono or --stereo may set after
    // --block; that is why this waits for the end of the line.
    const int channels = options->Channels ? options->Channels : 1;
    // The block's header word per channel, then whole groups of 4 bytes per
    // channel; a WAV file's block align is 16 bits.
    if (ImaAdpcmFramesPerBlock(channels, options->Block) == 0 || options->Block > 0xFFFF) {
      // For mono the message gives 8 to 65532 bytes in steps of 4, for stereo 16 to 65528 in steps
      // of 8; the upper ends are the largest multiples of the step below 65536.
      snprintf(message, sizeof message,
               "--block: a block of a %s mix is %d to %d bytes in steps of %d, not %d",
               channels == 1 ? "mono" : "stereo", 8 * channels, 0x10000 - 4 * channels, 4 * channels,
               options->Block);
      return Fail(state, "%s", message);
    }
  }
  return 1;
}

// The checks that need the whole command line.
int CheckCombination(ParseState *state) {
  // The order of the checks decides which error is reported when several apply, and later checks
  // build on earlier ones: the command is known first, then the input, and the output path is not
  // null once the info branch is past.
  CliOptions *options = state->Options;
  if (options->Command == CLI_COMMAND_NONE) return Fail(state, "%s", "missing command (info, c, wav or bank)");
  if (!options->InputPath)
    return Fail(state, "%s", options->Command == CLI_COMMAND_BANK ? "missing manifest" : "missing input file");
  char message[CLI_ERROR_CAPACITY];
  const char *command = CommandName(options->Command);
  if (options->Prefix && options->Command != CLI_COMMAND_BANK) {
    snprintf(message, sizeof message, "--prefix does not apply to the %s command (it names a bank's table)", command);
    return Fail(state, "%s", message);
  }
  // Only c and bank write a date line that the option could leave out.
  if (options->NoDate && options->Command != CLI_COMMAND_BANK && options->Command != CLI_COMMAND_C) {
    snprintf(message, sizeof message, "--no-date does not apply to the %s command (it writes no date)", command);
    return Fail(state, "%s", message);
  }
  if (options->DepfilePath && options->Command == CLI_COMMAND_INFO)
    return Fail(state, "%s", "--depfile does not apply to the info command (it writes no file)");
  if (options->Command == CLI_COMMAND_INFO) {
    // info takes the options that decide the output's data, and says its size.
    const char *unused = options->OutputPath ? "--output" : state->SectionOption;
    // --output has no mark in the state and is looked up through its path. --first and --last are
    // not tested, because info accepts them.
    if (unused) {
      snprintf(message, sizeof message, "%s does not apply to the info command", unused);
      return Fail(state, "%s", message);
    }
    return CheckChain(state);
  }
  // Placed after the info branch, since info prints its result and needs no output file; the
  // string comparisons below depend on OutputPath being set.
  if (!options->OutputPath) {
    snprintf(message, sizeof message, "the %s command needs an output file (-o PATH)", command);
    return Fail(state, "%s", message);
  }
  // The dependency file has to name the output as a file, which standard output is not.
  if (options->DepfilePath && strcmp(options->OutputPath, "-") == 0)
    return Fail(state, "%s", "--depfile: the output must be a file (-o PATH) for the dependency file to name it");
  if (options->DepfilePath &&
      (strcmp(options->DepfilePath, options->OutputPath) == 0 ||
       (options->HeaderPath && strcmp(options->DepfilePath, options->HeaderPath) == 0) ||
       (options->DecoderPath && strcmp(options->DepfilePath, options->DecoderPath) == 0)))
    return Fail(state, "%s", "--depfile: the dependency file must be a file of its own");
  if (options->Command == CLI_COMMAND_BANK) {
    // The sounds' own options are given on their lines of the manifest.
    if (state->SoundOption) {
      snprintf(message, sizeof message,
               "%s does not apply to the bank command (give it on the sound's line of the manifest)",
               state->SoundOption);
      return Fail(state, "%s", message);
    }
    // HeaderPath is optional and must be tested for null before the comparison.
    if (options->HeaderPath && strcmp(options->HeaderPath, options->OutputPath) == 0)
      return Fail(state, "%s", "--header: the header and the C file must be different files");
    if (options->DecoderPath && (strcmp(options->DecoderPath, options->OutputPath) == 0 ||
                                 (options->HeaderPath && strcmp(options->DecoderPath, options->HeaderPath) == 0)))
      return Fail(state, "%s",
                  "--decoder: the decoder header must be a file of its own, not the C file or --header's");
    // CheckChain is skipped because its options all count as sound options and were refused just
    // above.
    return 1;
  }
  const char *notForWav = state->SectionOption ? state->SectionOption : state->FrameOption;
  // Only c and wav get here, and c accepts both kinds. With --first and --const on one line,
  // --const is named, since the section option is preferred.
  if (options->Command == CLI_COMMAND_WAV && notForWav) {
    snprintf(message, sizeof message, "%s does not apply to the wav command (it saves the whole mix)", notForWav);
    return Fail(state, "%s", message);
  }
  if (options->HeaderPath && strcmp(options->HeaderPath, options->OutputPath) == 0)
    return Fail(state, "%s", "--header: the header and the C file must be different files");
  if (options->DecoderPath && (strcmp(options->DecoderPath, options->OutputPath) == 0 ||
                               (options->HeaderPath && strcmp(options->DecoderPath, options->HeaderPath) == 0)))
    return Fail(state, "%s", "--decoder: the decoder header must be a file of its own, not the C file or --header's");
  // --separate --fit 32K is refused, while --separate --rate 16000 without --name passes, because
  // UsesTargetWriter is 0 for a plain pcm conversion that has no name.
  if (options->Command == CLI_COMMAND_C && options->Separate && UsesTargetWriter(options))
    return Fail(state, "%s",
                "--separate does not apply to the C file of --target, --decoder, --fit, a codec or --name with "
                "conversion options (one array of the encoded bytes)");
  // Equal numbers are accepted and mean a section of one frame. With only one of the two given
  // there is nothing to compare yet, as the length of the file is not known here.
  if (options->FirstGiven && options->LastGiven && options->First > options->Last) {
    snprintf(message, sizeof message, "--first %d lies after --last %d", options->First, options->Last);
    return Fail(state, "%s", message);
  }
  return CheckChain(state);
}

}  // namespace

// Fills *options from scratch and returns CLI_PARSE_RUN when the line is complete and consistent.
// error needs room for CLI_ERROR_CAPACITY characters and holds a message only for CLI_PARSE_ERROR.
// Paths and names in *options point into argv, which must outlive them.
int ParseCliOptions(int argc, char **argv, CliOptions *options, char *error) {
  // Much of the parsing relies on this: 0 or null in a field means that its option was not given.
  memset(options, 0, sizeof *options);
  error[0] = '\0';
  // Set by name so that the default does not depend on the number behind the pcm codec.
  options->Codec = SOUND_CODEC_PCM;
  ParseState state = {options, error, 0, 0, 0, 0, 0, 0};
  int operandsOnly = 0;
  for (int i = 1; i < argc; ++i) {
    const char *arg = argv[i];
    // A lone "-" is an operand, not an option, and so is an empty argument. arg[1] is read only
    // when arg[0] is a dash, so the test stays within the text.
    if (operandsOnly || arg[0] != '-' || arg[1] == '\0') {
      if (!ApplyOperand(&state, arg)) return CLI_PARSE_ERROR;
      continue;
    }
    // After this a file whose name starts with a dash can be given, and a second "--" is an
    // operand itself.
    if (strcmp(arg, "--") == 0) {
      operandsOnly = 1;
      continue;
    }
    // Returns at once, without CheckCombination, so --help needs no command or file. Arguments
    // before it have already been applied, and an error among them is reported instead.
    if (strcmp(arg, "-h") == 0 || strcmp(arg, "--help") == 0) return CLI_PARSE_HELP;
    if (strcmp(arg, "--version") == 0) return CLI_PARSE_VERSION;

    // -o PATH and -oPATH are --output.
    char name[32];
    // Null means that no value was attached. "--output=" gives an empty text instead, which does
    // not fall through to the next argument but is left to the option's own check.
    const char *value = 0;
    if (arg[1] == 'o') {
      snprintf(name, sizeof name, "--output");
      // "-oout.c" gives "out.c"; a bare "-o" leaves value null, and the next argument is taken
      // below.
      if (arg[2]) value = arg + 2;
    } else if (arg[1] == '-') {
      // The split is at the first '=', so "--fader=2=75" gives the name --fader and the value
      // "2=75", whose own '=' is for ParseStrip.
      const char *equals = strchr(arg, '=');
      size_t length = equals ? (size_t)(equals - arg) : strlen(arg);
      // A name cut to 31 characters is still longer than every known one, so it matches nothing
      // and ends as an unknown option.
      if (length >= sizeof name) length = sizeof name - 1;  // too long to be known
      memcpy(name, arg, length);
      name[length] = '\0';
      if (equals) value = equals + 1;
    } else {
      // Single-dash options other than -o and -h end here; letters cannot be combined behind one
      // dash.
      Fail(&state, "unknown option '%s'", arg);
      return CLI_PARSE_ERROR;
    }

    // From here on option, the text from the table, is passed along instead of name, which is a
    // buffer of this pass through the loop only.
    if (const char *option = ValueOptionName(name)) {
      if (!state.SoundOption && !IsBankOption(option)) state.SoundOption = option;
      if (!value) {
        if (i + 1 >= argc) {
          Fail(&state, "%s needs a value", name);
          return CLI_PARSE_ERROR;
        }
        // The next argument is taken even if it starts with a dash; "--trim-silence -60" and "-o
        // -" depend on that. Advancing i keeps the loop from reading it again as an argument of
        // its own.
        value = argv[++i];
      }
      if (!ApplyValueOption(&state, option, value)) return CLI_PARSE_ERROR;
      continue;
    }
    const char *flag = FlagName(name);
    // --help and --version can match here only with a value attached, as in "--help=x", because
    // the plain forms have returned above.
    if (value && (flag || strcmp(name, "--help") == 0 || strcmp(name, "--version") == 0)) {
      Fail(&state, "%s takes no value", name);
      return CLI_PARSE_ERROR;
    }
    if (flag) {
      if (!state.SoundOption && !IsBankOption(flag)) state.SoundOption = flag;
      ApplyFlag(&state, flag);
      continue;
    }
    // Quotes the argument as typed, since name may have been cut and lacks any value.
    Fail(&state, "unknown option '%s'", arg);
    return CLI_PARSE_ERROR;
  }
  return CheckCombination(&state) ? CLI_PARSE_RUN : CLI_PARSE_ERROR;
}

// Tells whether any option beyond the mix itself was given. It counts what the user wrote, not its
// effect: --codec pcm gives 1 although the codec is the default, while --bits or --fader alone
// give 0.
int UsesConversionChain(const CliOptions *options) {
  return options->TrimGiven || options->Normalize || options->Rate || options->Dither || options->CodecGiven ||
         options->Block || options->DecoderPath || options->Target || options->FitGiven;
}

// Here the codec itself is tested, not whether it was given, so --codec pcm alone gives 0. With
// --name kick it gives 1, through UsesConversionChain; likewise --rate 16000 counts only together
// with a name.
int UsesTargetWriter(const CliOptions *options) {
  return options->Target || options->DecoderPath || options->FitGiven || options->Codec != SOUND_CODEC_PCM ||
         (options->Name && UsesConversionChain(options));
}

// Code that needs the block size should ask here instead of reading Block, which is 0 when the
// default applies.
int ImaBlockBytes(const CliOptions *options) {
  return options->Block ? options->Block : IMA_ADPCM_DEFAULT_BLOCK;
}

// Returns one string literal, which the caller must not free or change. Its ranges, defaults and
// option names are written by hand, so a change to the name tables or to a limit checked above has
// to be repeated in this text.
const char *CliHelpText(void) {
  return "Usage: quendrel-cli info FILE [mix options] [--first F] [--last L]\n"
         "                       [conversion options]\n"
         "       quendrel-cli c FILE -o OUT.c [mix options] [--first F] [--last L]\n"
         "                    [--separate] [--signed] [--stdint] [--const]\n"
         "                    [--name NAME] [--header OUT.h] [conversion options]\n"
         "                    [--target T] [--decoder OUT.h]\n"
         "       quendrel-cli wav FILE -o OUT.wav [mix options] [conversion options]\n"
         "       quendrel-cli bank MANIFEST -o OUT.c [--header OUT.h] [--decoder OUT.h]\n"
         "                       [--prefix P] [--depfile OUT.d] [--no-date]\n"
         "\n"
         "Turns a WAV file (PCM or extensible PCM, 1 to 8 channels of 8, 16 or 24\n"
         "bits) into a mix and writes it as C source or as a WAV file, byte for byte\n"
         "as Quendrel does. Files of 32-bit integer or 32- or 64-bit float samples\n"
         "(floats held at full scale), and of fewer bits than a 16- or 24-bit\n"
         "container (12 or 20, say), are mixed at 16 bits and written at --bits.\n"
         "FILE may be - for standard input, or a pipe or FIFO, read to its end.\n"
         "\n"
         "Commands:\n"
         "  info               print the format fields and the number of frames of FILE;\n"
         "                     with mix or conversion options, also the output's frames,\n"
         "                     rate, channels, bits, codec and bytes of data\n"
         "  c                  write the section of the mix as C source BYTE arrays\n"
         "  wav                save the whole mix as a WAV file\n"
         "  bank               write every sound MANIFEST lists as one C unit: each\n"
         "                     sound's data and descriptor as c --name NAME writes\n"
         "                     them, the table quendrel_bank[] of their descriptors,\n"
         "                     the indices SOUND_NAME and QUENDREL_BANK_COUNT; one\n"
         "                     sound a line, NAME FILE [options of c], such as\n"
         "                       kick drums/kick.wav --rate 16000 --codec ima-adpcm\n"
         "                       snare \"my drums/snare.wav\" --normalize  # a comment\n"
         "                     (FILE relative to the manifest's folder)\n"
         "\n"
         "Mix options (c, wav, info):\n"
         "  --mono, --stereo   one or two channels in the mix (default: mono;\n"
         "                     stereo needs a file of two or more channels)\n"
         "  --bits 8|16        bits per sample of the mix (default: 8; 16 needs a file\n"
         "                     of more than 8 bits); with conversion options, the\n"
         "                     width written after them (the mix is then 16 bits)\n"
         "  --fader N=POS      fader of strip N at POS, 0 to 100 (default: 100); it sets\n"
         "                     the level of input channel N, whichever strip routes it\n"
         "  --route N=IN:OUT   strip N reads input channel IN and feeds mix channel OUT\n"
         "                     (default: strip N reads channel N and feeds channel 0)\n"
         "                     Strips and channels are counted from 0; strip N is in use\n"
         "                     when the file has more than N channels.\n"
         "\n"
         "C options (c):\n"
         "  --first F          first frame of the section (default: 0; info too)\n"
         "  --last L           last frame of the section (default: the last frame)\n"
         "  --separate         one array per channel (default: one interleaved array)\n"
         "  --signed           signed values (default: unsigned)\n"
         "  --stdint           elements of the <stdint.h> type that holds the values\n"
         "                     written (uint8_t, int8_t, uint16_t or int16_t), and the\n"
         "                     include (default: BYTE, which the includer defines)\n"
         "  --const            const arrays, which compilers for flash-based parts\n"
         "                     place in read-only memory\n"
         "  --name NAME        the array is NAME (NAME0, NAME1, ... with --separate) and\n"
         "                     its count NAME_NUM_ELEMENTS in upper case (default: data\n"
         "                     and NUM_ELEMENTS); NAME must be a C identifier; with any\n"
         "                     conversion option, --target or --decoder, also the\n"
         "                     descriptor NAME_sound and NAME_RATE, NAME_CHANNELS,\n"
         "                     NAME_FRAMES and NAME_BYTES\n"
         "  --header OUT.h     also write a header with an include guard, the count and\n"
         "                     an extern declaration of each array, so that OUT.c can be\n"
         "                     compiled on its own and used from other files\n"
         "  --target T         C for a part: generic (const, <stdint.h>), avr (data in\n"
         "                     program memory) or arm (const, 4-byte aligned)\n"
         "  --decoder OUT.h    also write the header that decodes the data:\n"
         "                     quendrel_decode() and struct quendrel_sound\n"
         "\n"
         "Conversion options (c, wav, info), applied in this order after the mix:\n"
         "  --trim-silence DB  drop the leading and trailing frames whose every channel\n"
         "                     stays below DB dBFS (0 or below, such as -60)\n"
         "  --normalize        a gain that takes the peak to full scale\n"
         "  --rate HZ          resample to HZ frames per second, 1000 to 192000\n"
         "  --fit BYTES        the highest rate, up to the sound's own, at which the\n"
         "                     data fits in BYTES (K and M suffixes, 1024-based); the\n"
         "                     rate chosen is said on standard error\n"
         "  --dither           TPDF dither when narrowing to 8 bits\n"
         "  --codec C          pcm (default), ulaw (8 bits a sample) or ima-adpcm\n"
         "                     (4 bits a sample, WAV format 0x0011 blocks)\n"
         "  --block BYTES      bytes of an IMA ADPCM block (default: 256)\n"
         "\n"
         "Bank options (bank):\n"
         "  --prefix P         the table is P[], its indices P_NAME and its count\n"
         "                     P_COUNT (P in upper case), for a second bank\n"
         "\n"
         "Other options:\n"
         "  --depfile OUT.d    also write a dependency file in Make's syntax naming the\n"
         "                     output and every file read (c, wav, bank)\n"
         "  --no-date          leave the date line out of the C files (c, bank)\n"
         "  -o, --output PATH  the file to write, never FILE itself; an existing file\n"
         "                     is replaced only once the new one is complete, and keeps\n"
         "                     its permissions (through a symbolic link, the file it\n"
         "                     points to), and left as it is (its time stamp too) when\n"
         "                     its bytes would not change; - writes to standard\n"
         "                     output, and a FIFO or device is written straight through\n"
         "  -h, --help         print this help and exit\n"
         "  --version          print the version and exit\n"
         "  --                 end of options: later arguments are operands\n"
         "\n"
         "The date line of the C header is the local time, or, when SOURCE_DATE_EPOCH\n"
         "is set to a number of seconds since 1970-01-01 00:00 UTC, that moment in UTC.\n"
         "\n"
         "Exit status: 0 done; 1 the file could not be read or was refused, it does\n"
         "not allow what was asked (--stereo on a mono file, --bits 16 on an 8-bit\n"
         "file, a strip or frame it does not have, a budget it cannot fit), or the\n"
         "output could not be written; 2 the arguments are wrong whatever the file.\n";
}
