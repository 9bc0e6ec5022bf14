// Command-line parsing of quendrel-cli.
#include "cli_options.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

#include "option_parse_state.h"
#include "target_export.h"

// Formats one message into the caller's error text, cut at ERROR_TEXT_CAPACITY, and returns 0 so
// that a parser can report and give up in a single return statement. The format must hold exactly
// one string conversion, since one argument is passed.
int Fail(ParseState *state, const char *format, const char *argument) {
  snprintf(state->Error, ERROR_TEXT_CAPACITY, format, argument);
  return 0;
}

namespace {

// Keeps the first option of the C file given, and the first besides --target.
void NoteSectionOption(ParseState *state, const char *name) {
  // Only the pointer is kept, so name has to be text that lasts as long as the state: the tables
  // of ValueOptionName and FlagName supply it.
  if (!state->SectionOption) state->SectionOption = name;
  if (strcmp(name, "--target") != 0 && !state->SectionOptionBesidesTarget) state->SectionOptionBesidesTarget = name;
}

// A decimal number of digits only, 0 to INT_MAX, up to the end of the text
// or the stop character; *end is set after the last digit.
int ParseCount(const char *text, char stop, int *value, const char **end) {
  // The limit is tested after each digit, so n never exceeds INT_MAX before it is multiplied by
  // ten, and a long long holds that product however many digits follow.
  long long n = 0;
  const char *p = text;
  if (*p < '0' || *p > '9') return 0;
  while (*p >= '0' && *p <= '9') {
    n = n * 10 + (*p - '0');
    if (n > INT_MAX) return 0;
    ++p;
  }
  // With '\0' as stop the whole text has to be digits, so "12x" fails. On failure neither *value
  // nor *end is written.
  if (*p != stop) return 0;
  *value = (int)n;
  if (end) *end = p;
  return 1;
}

// Reads the "STRIP=" in front of a fader or route value and leaves *rest at what follows: "2=75"
// gives strip 2 and rest "75".
int ParseStrip(ParseState *state, const char *option, const char *text, int *strip, const char **rest) {
  if (!ParseCount(text, '=', strip, rest) || *strip >= MIX_STRIP_COUNT) {
    char message[ERROR_TEXT_CAPACITY];
    // The message is formatted twice. This pass fills in the option and the highest strip, and
    // '%%s' comes out as '%s', which Fail then fills with the user's text.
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
  // Digits alone are held to 32 bits, so the largest suffix, a factor of 2 to the 20th, still fits
  // in 64 bits and the range can be tested after scaling. "32K" gives 32768; "4096M" gives
  // 4294967296, one too many, and is refused.
  unsigned long long n = 0;
  const char *p = text;
  if (*p < '0' || *p > '9') return 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    n = n * 10 + (unsigned)(*p - '0');
    if (n > 0xFFFFFFFFull) return 0;
  }
  if (*p == 'K' || *p == 'k') {
    n *= 1024;
    ++p;
  } else if (*p == 'M' || *p == 'm') {
    n *= 1024 * 1024;
    ++p;
  }
  // Anything after the suffix is refused, so "32KB" fails, as does a zero budget.
  if (*p || n == 0 || n > 0xFFFFFFFFull) return 0;
  *bytes = (unsigned long)n;
  return 1;
}

// Takes STRIP=POSITION. Nothing is stored until both numbers are accepted, and a later --fader for
// the same strip replaces the earlier one.
int ParseFader(ParseState *state, const char *text) {
  int strip = 0, position = 0;
  const char *rest = 0;
  if (!ParseStrip(state, "--fader", text, &strip, &rest)) return 0;
  if (!ParseCount(rest, '\0', &position, 0) || position > 100)
    return Fail(state, "--fader: the position must be a whole number from 0 to 100 in '%s'", text);
  state->Options->FaderGiven[strip] = 1;
  state->Options->FaderPos[strip] = position;
  return 1;
}

// Takes STRIP=IN:OUT, so "1=0:1" sends input channel 0 to mix channel 1 on strip 1. The channels
// are held only to ParseCount's range here.
int ParseRoute(ParseState *state, const char *text) {
  int strip = 0, in = 0, out = 0;
  const char *rest = 0;
  if (!ParseStrip(state, "--route", text, &strip, &rest)) return 0;
  const char *colon = 0;
  // The order matters: colon is null until the first ParseCount succeeds, and the short circuit
  // keeps colon + 1 from being formed before that.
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
  // A name added here also needs its branch in ApplyValueOption, whose last branch treats whatever
  // reaches it as --first or --last.
  static const char *const names[] = {"--output", "--bits",    "--fader",         "--route", "--first",
                                      "--last",   "--name",    "--header",        "--rate",  "--codec",
                                      "--block",  "--decoder", "--trim-silence",  "--target", "--fit",
                                      "--prefix", "--depfile", "--player", "--avr-pwm", "--stamp",
                                      "--loop", "--effort", "--image", "--align"};
  for (const char *known : names)
    if (strcmp(name, known) == 0) return known;
  return 0;
}

// The same for the flags.
const char *FlagName(const char *name) {
  // A flag added here needs a branch in ApplyFlag too, or it falls through to the last else and
  // sets Const.
  static const char *const names[] = {"--mono",  "--stereo",    "--separate", "--signed",
                                      "--stdint", "--const",    "--normalize", "--dither",
                                      "--no-date", "--compare", "--count-code"};
  for (const char *known : names)
    if (strcmp(name, known) == 0) return known;
  return 0;
}

// The options of the conversion chain and the codecs that take a value.
int ApplyChainOption(ParseState *state, const char *name, const char *value) {
  // Each branch stores its value or returns through Fail, so the notes at the end are made only
  // for accepted options. In the messages, %.100s keeps a long value from crowding out the rest of
  // the sentence.
  CliOptions *options = state->Options;
  if (strcmp(name, "--trim-silence") == 0) {
    if (!ParseTrimLevel(value, &options->TrimDb))
      return Fail(state, "--trim-silence: expected a level in dBFS, 0 or below (such as -60), not '%.100s'",
                  value);
    options->TrimGiven = 1;
  } else if (strcmp(name, "--rate") == 0) {
    int rate = 0;
    // The lower bound also keeps 0 out, which Rate uses for "not given".
    if (!ParseCount(value, '\0', &rate, 0) || rate < (int)CLI_LOWEST_RATE || rate > (int)CLI_HIGHEST_RATE)
      return Fail(state, "--rate: the rate is a whole number of hertz from 1000 to 192000, not '%.100s'", value);
    options->Rate = (unsigned)rate;
  } else if (strcmp(name, "--codec") == 0) {
    if (strcmp(value, "pcm") == 0) options->Codec = SOUND_CODEC_PCM;
    else if (strcmp(value, "ulaw") == 0) options->Codec = SOUND_CODEC_ULAW;
    else if (strcmp(value, "ima-adpcm") == 0) options->Codec = SOUND_CODEC_IMA_ADPCM;
    else if (strcmp(value, "qoa") == 0) options->Codec = SOUND_CODEC_QOA;
    else return Fail(state, "--codec: expected pcm, ulaw, ima-adpcm or qoa, not '%.100s'", value);
    // Set for pcm as well: naming the default codec still turns on the conversion chain in
    // UsesConversionChain, though Codec itself is unchanged.
    options->CodecGiven = 1;
  } else if (strcmp(name, "--block") == 0) {
    // Checked against the mix's channels once the whole line is read.
    int block = 0;
    // Zero is refused because Block 0 means not given, and ImaBlockBytes would then return the
    // default.
    if (!ParseCount(value, '\0', &block, 0) || block == 0)
      return Fail(state, "--block: expected a number of bytes, not '%.100s'", value);
    options->Block = block;
  } else if (strcmp(name, "--effort") == 0) {
    if (strcmp(value, "best") == 0) options->EffortFast = 0;
    else if (strcmp(value, "fast") == 0) options->EffortFast = 1;
    else return Fail(state, "--effort: expected best or fast, not '%.100s'", value);
  } else if (strcmp(name, "--decoder") == 0) {
    // An empty value arrives from "--decoder=" or from an empty argument after the option.
    if (!*value) return Fail(state, "%s: the decoder header's path is empty", name);
    if (strcmp(value, "-") == 0)
      return Fail(state, "%s: the decoder header cannot go to standard output; name a file", name);
    options->DecoderPath = value;
  } else if (strcmp(name, "--player") == 0 || strcmp(name, "--avr-pwm") == 0) {
    // Both options share the checks; player then picks which of the two path fields is assigned.
    const int player = strcmp(name, "--player") == 0;
    if (!*value) return Fail(state, "%s: the header's path is empty", name);
    if (strcmp(value, "-") == 0) return Fail(state, "%s: the header cannot go to standard output; name a file", name);
    (player ? options->PlayerPath : options->AvrPwmPath) = value;
  } else if (strcmp(name, "--target") == 0) {
    if (strcmp(value, "generic") == 0) options->Target = CLI_TARGET_GENERIC;
    else if (strcmp(value, "avr") == 0) options->Target = CLI_TARGET_AVR;
    else if (strcmp(value, "arm") == 0) options->Target = CLI_TARGET_ARM;
    else return Fail(state, "--target: expected generic, avr or arm, not '%.100s'", value);
  } else {  // --fit
    // Reached by elimination: ApplyValueOption sends only the names tested in this function, so a
    // new one needs its own branch before this else.
    if (!ParseBudget(value, &options->FitBytes))
      return Fail(state,
                  "--fit: expected a number of bytes from 1 to 4294967295, with an optional K or M "
                  "(1024-based), such as 32K, not '%.100s'",
                  value);
    options->FitGiven = 1;
  }
  // --decoder and --target shape the C file; the others the data.
  const int forC = strcmp(name, "--decoder") == 0 || strcmp(name, "--target") == 0 ||
                   strcmp(name, "--player") == 0 || strcmp(name, "--avr-pwm") == 0;
  // The two notes exclude each other: an option of the C file is noted as a section option, any
  // other as the chain option, the first one given being kept.
  if (forC) NoteSectionOption(state, name);
  if (!forC && !state->ChainOption) state->ChainOption = name;
  return 1;
}

// Stores one option's value, or returns 0 with the error text set. Paths and names are stored as
// pointers into the value, not copied, so the arguments must outlive the options.
int ApplyValueOption(ParseState *state, const char *name, const char *value) {
  CliOptions *options = state->Options;
  // This list has to match the branches of ApplyChainOption; a name missing here would drop to the
  // frame-number code at the end.
  if (strcmp(name, "--trim-silence") == 0 || strcmp(name, "--rate") == 0 || strcmp(name, "--codec") == 0 ||
      strcmp(name, "--block") == 0 || strcmp(name, "--decoder") == 0 || strcmp(name, "--target") == 0 ||
      strcmp(name, "--fit") == 0 || strcmp(name, "--player") == 0 || strcmp(name, "--avr-pwm") == 0 ||
      strcmp(name, "--effort") == 0)
    return ApplyChainOption(state, name, value);
  if (strcmp(name, "--loop") == 0) {
    if (!ParseLoopChoice(value, &options->Loop))
      return Fail(state,
                  "--loop: expected FIRST:LAST (frames of the input, FIRST not after LAST), section or none, not "
                  "'%.100s'",
                  value);
    options->LoopGiven = 1;
    if (!state->ChainOption) state->ChainOption = name;
    return 1;
  }
  if (strcmp(name, "--prefix") == 0) {
    char clash[ERROR_TEXT_CAPACITY];
    // clash supplies the reason shown to the user, with its length capped in the message.
    if (!CheckBankPrefixCName(value, clash)) return Fail(state, "--prefix: %.240s", clash);
    options->Prefix = value;
    return 1;
  }
  if (strcmp(name, "--image") == 0) {
    if (!*value) return Fail(state, "%s: the image's path is empty", name);
    if (strcmp(value, "-") == 0) return Fail(state, "%s: the image cannot go to standard output; name a file", name);
    options->ImagePath = value;
    return 1;
  }
  if (strcmp(name, "--align") == 0) {
    unsigned long bytes = 0;
    // A power of two shares no bit with the number below it: 4096 & 4095 is 0, while 6 & 5 is 4
    // and is refused. Zero would pass that test, but ParseBudget has already turned it away.
    if (!ParseBudget(value, &bytes) || bytes > CLI_LARGEST_IMAGE_ALIGN || (bytes & (bytes - 1)) != 0)
      return Fail(state,
                  "--align: expected a power of two from 1 to 1M bytes, with an optional K (1024-based), such as "
                  "4096 for an erase sector, not '%.100s'",
                  value);
    options->Align = bytes;
    return 1;
  }
  if (strcmp(name, "--stamp") == 0) {
    if (!*value || strcmp(value, "-") == 0) return Fail(state, "%s: name the stamp's file", name);
    options->StampPath = value;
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
    // Unlike the other output paths, "-" is not refused here.
    if (!*value) return Fail(state, "%s: the output path is empty", name);
    options->OutputPath = value;
    return 1;
  }
  if (strcmp(name, "--name") == 0) {
    // The target's names are checked once the options say it is its C file.
    char clash[ERROR_TEXT_CAPACITY];
    if (!CheckSoundCName(value, C_NAME_ARRAYS, clash)) return Fail(state, "--name: %.240s", clash);
    options->Name = value;
    NoteSectionOption(state, name);
    return 1;
  }
  if (strcmp(name, "--header") == 0) {
    if (!*value) return Fail(state, "%s: the header path is empty", name);
    if (strcmp(value, "-") == 0) return Fail(state, "%s: the header cannot go to standard output; name a file", name);
    options->HeaderPath = value;
    NoteSectionOption(state, name);
    return 1;
  }
  if (strcmp(name, "--bits") == 0) {
    // The text is compared, not its number, so "08" is refused and the first character is enough
    // to tell the widths apart below.
    if (strcmp(value, "8") != 0 && strcmp(value, "16") != 0)
      return Fail(state, "--bits: the mix has 8 or 16 bits, not '%s'", value);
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
  // What is left is --first or --last, which share this parse. The two frames are not compared
  // with each other here, as the other one may still follow on the line.
  if (!ParseCount(value, '\0', &frame, 0)) {
    char message[ERROR_TEXT_CAPACITY];
    // As in ParseStrip, the option's name goes in now and the doubled percent sign leaves a '%s'
    // for Fail.
    snprintf(message, sizeof message, "%s: expected a frame number, not '%%s'", name);
    return Fail(state, message, value);
  }
  if (strcmp(name, "--first") == 0) {
    options->FirstGiven = 1;
    options->First = frame;
  } else {
    options->LastGiven = 1;
    options->Last = frame;
  }
  if (!state->FrameOption) state->FrameOption = name;
  return 1;
}

// name is one of the texts of FlagName.
void ApplyFlag(ParseState *state, const char *name) {
  // The first three flags set their field and return without a note in the state; the others also
  // record the first option of their group. No flag can fail.
  CliOptions *options = state->Options;
  if (strcmp(name, "--no-date") == 0) {
    options->NoDate = 1;
    return;
  }
  if (strcmp(name, "--compare") == 0) {
    options->Compare = 1;
    return;
  }
  if (strcmp(name, "--count-code") == 0) {
    options->CountCode = 1;
    return;
  }
  if (strcmp(name, "--mono") == 0 || strcmp(name, "--stereo") == 0) {
    // name[2] is the first letter after the dashes, 'm' or 's'. If both are given, the later one
    // wins.
    options->Channels = name[2] == 'm' ? 1 : 2;
    if (!state->MixOption) state->MixOption = name;
    return;
  }
  if (strcmp(name, "--normalize") == 0 || strcmp(name, "--dither") == 0) {
    if (name[2] == 'n') options->Normalize = 1;
    else options->Dither = 1;
    if (!state->ChainOption) state->ChainOption = name;
    return;
  }
  if (strcmp(name, "--separate") == 0) options->Separate = 1;
  else if (strcmp(name, "--signed") == 0) options->Signed = 1;
  else if (strcmp(name, "--stdint") == 0) options->Stdint = 1;
  else options->Const = 1;
  NoteSectionOption(state, name);
}

// The first operand is the command and the second the input path; a third is refused. The count
// rises only when an operand is accepted.
int ApplyOperand(ParseState *state, const char *operand) {
  CliOptions *options = state->Options;
  if (state->OperandCount == 0) {
    if (strcmp(operand, "info") == 0) options->Command = CLI_COMMAND_INFO;
    else if (strcmp(operand, "c") == 0) options->Command = CLI_COMMAND_C;
    else if (strcmp(operand, "wav") == 0) options->Command = CLI_COMMAND_WAV;
    else if (strcmp(operand, "bank") == 0) options->Command = CLI_COMMAND_BANK;
    else if (strcmp(operand, "bin") == 0) options->Command = CLI_COMMAND_BIN;
    else return Fail(state, "unknown command '%s' (expected info, c, wav, bank or bin)", operand);
  } else if (state->OperandCount == 1) {
    options->InputPath = operand;
  } else {
    // Command was set by the first operand, so the message can speak of a manifest or an input
    // file.
    return Fail(state,
                options->Command == CLI_COMMAND_BANK ? "unexpected argument '%s' (one manifest per run)"
                                                     : "unexpected argument '%s' (one input file per run)",
                operand);
  }
  ++state->OperandCount;
  return 1;
}

// 1 for the options of the bank command itself (the others belong to the
// sounds' lines of its manifest).
int IsBankOption(const char *name) {
  // ParseCliOptions notes the first option outside this list in SoundOption, so a new option of
  // the bank command must be added here as well.
  static const char *const names[] = {"--output", "--header", "--decoder", "--prefix", "--depfile",
                                      "--stamp",  "--no-date", "--image",   "--align"};
  for (const char *known : names)
    if (strcmp(name, known) == 0) return 1;
  return 0;
}

}  // namespace

// Works through the arguments once, stopping at the first error, then derives CarriesLoop and
// leaves the rules between options to CheckCombination. Help and version return at once, so later
// arguments go unread and the combination unchecked.
int ParseCliOptions(int argc, char **argv, CliOptions *options, char *error) {
  // Zero is the "not given" value of the fields, and null that of the paths; the codec's default
  // is set by name below.
  memset(options, 0, sizeof *options);
  error[0] = '\0';
  options->Codec = SOUND_CODEC_PCM;
  // The initializer is positional, so it depends on the order of ParseState's fields.
  ParseState state = {options, error, 0, 0, 0, 0, 0, 0, 0};
  int operandsOnly = 0;
  for (int i = 1; i < argc; ++i) {
    const char *arg = argv[i];
    // A lone "-" and an empty argument count as operands; the tests run left to right, so arg[1]
    // is read only after a leading '-'.
    if (operandsOnly || arg[0] != '-' || arg[1] == '\0') {
      if (!ApplyOperand(&state, arg)) return CLI_PARSE_ERROR;
      continue;
    }
    if (strcmp(arg, "--") == 0) {
      operandsOnly = 1;
      continue;
    }
    if (strcmp(arg, "-h") == 0 || strcmp(arg, "--help") == 0) return CLI_PARSE_HELP;
    if (strcmp(arg, "--version") == 0) return CLI_PARSE_VERSION;

    // -o PATH and -oPATH are --output.
    char name[32];
    const char *value = 0;
    // Everything after -o is the path: "-oout.c" gives "out.c", and "-o=x" gives "=x".
    if (arg[1] == 'o') {
      snprintf(name, sizeof name, "--output");
      if (arg[2]) value = arg + 2;
    } else if (arg[1] == '-') {
      const char *equals = strchr(arg, '=');
      size_t length = equals ? (size_t)(equals - arg) : strlen(arg);
      // Cut to 31 characters, the name is still longer than any in the tables, so it matches none
      // and ends as an unknown option.
      if (length >= sizeof name) length = sizeof name - 1;  // too long to be known
      memcpy(name, arg, length);
      name[length] = '\0';
      if (equals) value = equals + 1;
    } else {
      Fail(&state, "unknown option '%s'", arg);
      return CLI_PARSE_ERROR;
    }

    if (const char *option = ValueOptionName(name)) {
      if (!state.SoundOption && !IsBankOption(option)) state.SoundOption = option;
      // "--output=" has an empty but non-null value, so it does not take the next argument.
      if (!value) {
        if (i + 1 >= argc) {
          Fail(&state, "%s needs a value", name);
          return CLI_PARSE_ERROR;
        }
        // The next argument is taken even if it starts with '-', which lets "--trim-silence -60"
        // work; it also means "-o --help" names a file.
        value = argv[++i];
      }
      if (!ApplyValueOption(&state, option, value)) return CLI_PARSE_ERROR;
      continue;
    }
    const char *flag = FlagName(name);
    // "--help=x" gets past the exact comparisons above and is caught here, as is "--mono=1".
    if (value && (flag || strcmp(name, "--help") == 0 || strcmp(name, "--version") == 0)) {
      Fail(&state, "%s takes no value", name);
      return CLI_PARSE_ERROR;
    }
    if (flag) {
      if (!state.SoundOption && !IsBankOption(flag)) state.SoundOption = flag;
      ApplyFlag(&state, flag);
      continue;
    }
    Fail(&state, "unknown option '%s'", arg);
    return CLI_PARSE_ERROR;
  }
  // Options may come in any order, so this waits until the whole line has been read.
  options->CarriesLoop = UsesConversionChain(options);
  return CheckCombination(&state) ? CLI_PARSE_RUN : CLI_PARSE_ERROR;
}

int UsesConversionChain(const CliOptions *options) {
  // bin writes the encoded bytes, which the chain makes.
  return options->Command == CLI_COMMAND_BIN || options->TrimGiven || options->Normalize || options->Rate || options->Dither || options->CodecGiven ||
         options->Block || options->DecoderPath || options->Target || options->FitGiven || options->PlayerPath ||
         options->AvrPwmPath || options->LoopGiven;
}

int UsesTargetWriter(const CliOptions *options) {
  // "--codec pcm" alone turns on the chain but not this writer. A name counts only together with
  // the chain: --name with --normalize gives 1, --name by itself 0.
  return options->Command == CLI_COMMAND_BIN || options->Target || options->DecoderPath || options->FitGiven || options->PlayerPath ||
         options->AvrPwmPath || options->LoopGiven || options->Codec != SOUND_CODEC_PCM ||
         (options->Name && UsesConversionChain(options));
}

int ImaBlockBytes(const CliOptions *options) {
  // Block is 0 only when --block was not given, as the parser refuses a zero.
  return options->Block ? options->Block : IMA_ADPCM_DEFAULT_BLOCK;
}
