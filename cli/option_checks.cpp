// The checks of quendrel-cli's options against each other and the command.
#include <stdio.h>
#include <string.h>

#include "option_parse_state.h"
#include "target_export.h"

namespace {

const char *CommandName(int command) {
  switch (command) {
    case CLI_COMMAND_INFO: return "info";
    case CLI_COMMAND_C: return "c";
    case CLI_COMMAND_BANK: return "bank";
    case CLI_COMMAND_BIN: return "bin";
    default: return "wav";
  }
}

// The checks of the conversion options against each other.
int CheckChain(ParseState *state) {
  CliOptions *options = state->Options;
  char message[ERROR_TEXT_CAPACITY];
  if (options->FitGiven && options->Rate)
    return Fail(state, "%s", "--fit chooses the rate itself: give --fit or --rate, not both");
  const char *codec = SoundCodecName(options->Codec);
  if (options->Codec != SOUND_CODEC_PCM) {
    const char *pcmOnly = options->Bits ? "--bits" : options->Signed ? "--signed" : options->Dither ? "--dither"
                                                   : options->Separate ? "--separate" : nullptr;
    if (pcmOnly) {
      snprintf(message, sizeof message, "%s does not apply to --codec %s (it applies to pcm)", pcmOnly, codec);
      return Fail(state, "%s", message);
    }
  }
  if (options->Dither && options->Bits == 16)
    return Fail(state, "%s", "--dither applies when the result is narrowed to 8 bits, not to --bits 16");
  // --compare's table holds an ima-adpcm row, which they shape.
  const int imaAdpcm = options->Codec == SOUND_CODEC_IMA_ADPCM || options->Compare;
  if (options->EffortFast && !imaAdpcm)
    return Fail(state, "%s", "--effort applies to --codec ima-adpcm only");
  if (options->Block) {
    if (!imaAdpcm)
      return Fail(state, "%s", "--block applies to --codec ima-adpcm only");
    const int channels = options->Channels ? options->Channels : 1;
    // The block's header word per channel, then whole groups of 4 bytes per
    // channel; a WAV file's block align is 16 bits.
    if (ImaAdpcmFramesPerBlock(channels, options->Block) == 0 || options->Block > 0xFFFF) {
      snprintf(message, sizeof message,
               "--block: a block of a %s mix is %d to %d bytes in steps of %d, not %d",
               channels == 1 ? "mono" : "stereo", 8 * channels, 0x10000 - 4 * channels, 4 * channels,
               options->Block);
      return Fail(state, "%s", message);
    }
  }
  return 1;
}

// --count-code needs a part the code is measured on, and a budget or info.
int CheckCountCode(ParseState *state) {
  const CliOptions *options = state->Options;
  if (!options->CountCode) return 1;
  if (options->Command == CLI_COMMAND_WAV || options->Command == CLI_COMMAND_BANK || options->Compare)
    return Fail(state, "--count-code does not apply to %s",
                options->Compare                          ? "info --compare"
                : options->Command == CLI_COMMAND_BANK ? "the bank command (its sounds share one decoder)"
                                                       : "the wav command");
  if (options->Target != CLI_TARGET_AVR && options->Target != CLI_TARGET_ARM)
    return Fail(state, "%s",
                options->Target == CLI_TARGET_GENERIC
                    ? "--count-code: --target generic has no figure for the code (its compiler is yours): give "
                      "--target avr or arm"
                    : "--count-code needs --target avr or arm, the part whose code it counts");
  if (options->Command != CLI_COMMAND_INFO && !options->FitGiven)
    return Fail(state, "%s", "--count-code counts the code into --fit's budget: give --fit BYTES too");
  return 1;
}

// info --compare lists every codec and width at one rate.
int CheckCompare(ParseState *state) {
  const CliOptions *options = state->Options;
  if (options->CodecGiven)
    return Fail(state, "%s", "--codec does not apply to info --compare (its table holds every codec)");
  if (options->Bits)
    return Fail(state, "%s", "--bits does not apply to info --compare (its table holds pcm8 and pcm16)");
  if (options->FitGiven)
    return Fail(state, "%s",
                "--fit does not apply to info --compare (its table compares the codecs at one rate: give --rate)");
  return CheckChain(state);
}

// The player's headers are files of their own: not the C file, its header,
// the decoder header, the dependency file or the stamp, nor each other.
int CheckPlayerPaths(ParseState *state) {
  const CliOptions *options = state->Options;
  const char *const others[] = {options->OutputPath, options->HeaderPath, options->DecoderPath,
                                options->DepfilePath, options->StampPath};
  const char *const names[] = {"--player", "--avr-pwm"};
  const char *const paths[] = {options->PlayerPath, options->AvrPwmPath};
  for (int i = 0; i < 2; ++i) {
    if (!paths[i]) continue;
    int clash = i == 1 && paths[0] && strcmp(paths[0], paths[1]) == 0;
    for (const char *other : others)
      if (other && strcmp(other, paths[i]) == 0) clash = 1;
    if (clash) return Fail(state, "%s: the header must be a file of its own", names[i]);
  }
  return 1;
}

// A bank that writes an image: the header is its index, the C unit (-o)
// optional; every file named must be one of its own.
int CheckImageBank(ParseState *state) {
  const CliOptions *options = state->Options;
  char message[ERROR_TEXT_CAPACITY];
  if (state->SoundOption) {
    snprintf(message, sizeof message,
             "%s does not apply to the bank command (give it on the sound's line of the manifest)", state->SoundOption);
    return Fail(state, "%s", message);
  }
  if (!options->HeaderPath)
    return Fail(state, "%s", "--image: the bank needs a header for the image's sounds (--header PATH)");
  const char *paths[] = {options->ImagePath, options->OutputPath, options->HeaderPath, options->DecoderPath,
                         options->DepfilePath, options->StampPath};
  const char *names[] = {"--image", "--output", "--header", "--decoder", "--depfile", "--stamp"};
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < i; ++j)
      if (paths[i] && paths[j] && strcmp(paths[i], paths[j]) == 0) {
        snprintf(message, sizeof message, "%s: the file is also %s's; each must be a file of its own", names[i],
                 names[j]);
        return Fail(state, "%s", message);
      }
  if (options->DepfilePath && options->OutputPath && strcmp(options->OutputPath, "-") == 0)
    return Fail(state, "%s", "--depfile: the output must be a file (-o PATH) for the dependency file to name it");
  return 1;
}

}  // namespace

int CheckCombination(ParseState *state) {
  CliOptions *options = state->Options;
  if (options->Command == CLI_COMMAND_NONE) return Fail(state, "%s", "missing command (info, c, wav, bank or bin)");
  if (!options->InputPath)
    return Fail(state, "%s", options->Command == CLI_COMMAND_BANK ? "missing manifest" : "missing input file");
  char message[ERROR_TEXT_CAPACITY];
  const char *command = CommandName(options->Command);
  if (options->Prefix && options->Command != CLI_COMMAND_BANK) {
    snprintf(message, sizeof message, "--prefix does not apply to the %s command (it names a bank's table)", command);
    return Fail(state, "%s", message);
  }
  if ((options->ImagePath || options->Align) && options->Command != CLI_COMMAND_BANK) {
    snprintf(message, sizeof message, "%s does not apply to the %s command (it writes a bank's image)",
             options->ImagePath ? "--image" : "--align", command);
    return Fail(state, "%s", message);
  }
  if (options->Align && !options->ImagePath)
    return Fail(state, "%s", "--align applies to a bank's image: give --image FILE");
  if (options->ImagePath) return CheckImageBank(state);
  if (options->NoDate && options->Command != CLI_COMMAND_BANK && options->Command != CLI_COMMAND_C &&
      options->Command != CLI_COMMAND_BIN) {
    snprintf(message, sizeof message, "--no-date does not apply to the %s command (it writes no date)", command);
    return Fail(state, "%s", message);
  }
  const char *player = options->PlayerPath ? "--player" : options->AvrPwmPath ? "--avr-pwm" : nullptr;
  if (player && options->Command != CLI_COMMAND_C) {
    snprintf(message, sizeof message, "%s does not apply to the %s command (the c command writes it)", player,
             command);
    return Fail(state, "%s", message);
  }
  if (options->Compare && options->Command != CLI_COMMAND_INFO) {
    snprintf(message, sizeof message, "--compare does not apply to the %s command (info prints the table)", command);
    return Fail(state, "%s", message);
  }
  if (!CheckCountCode(state)) return 0;
  if (options->DepfilePath && options->Command == CLI_COMMAND_INFO)
    return Fail(state, "%s", "--depfile does not apply to the info command (it writes no file)");
  if (options->StampPath && options->Command == CLI_COMMAND_INFO)
    return Fail(state, "%s", "--stamp does not apply to the info command (it writes no file)");
  if (options->Command == CLI_COMMAND_INFO) {
    // info takes the options that decide the output's data, and says its size.
    // With --count-code, --target names the part whose code it counts.
    const char *unused = options->OutputPath ? "--output"
                         : options->CountCode ? state->SectionOptionBesidesTarget
                                              : state->SectionOption;
    if (unused) {
      snprintf(message, sizeof message, "%s does not apply to the info command", unused);
      return Fail(state, "%s", message);
    }
    return options->Compare ? CheckCompare(state) : CheckChain(state);
  }
  if (!options->OutputPath) {
    snprintf(message, sizeof message, "the %s command needs an output file (-o PATH)", command);
    return Fail(state, "%s", message);
  }
  if (options->DepfilePath && strcmp(options->OutputPath, "-") == 0)
    return Fail(state, "%s", "--depfile: the output must be a file (-o PATH) for the dependency file to name it");
  if (options->DepfilePath &&
      (strcmp(options->DepfilePath, options->OutputPath) == 0 ||
       (options->HeaderPath && strcmp(options->DepfilePath, options->HeaderPath) == 0) ||
       (options->DecoderPath && strcmp(options->DepfilePath, options->DecoderPath) == 0)))
    return Fail(state, "%s", "--depfile: the dependency file must be a file of its own");
  if (options->StampPath &&
      (strcmp(options->StampPath, options->OutputPath) == 0 ||
       (options->HeaderPath && strcmp(options->StampPath, options->HeaderPath) == 0) ||
       (options->DecoderPath && strcmp(options->StampPath, options->DecoderPath) == 0) ||
       (options->DepfilePath && strcmp(options->StampPath, options->DepfilePath) == 0)))
    return Fail(state, "%s", "--stamp: the stamp must be a file of its own");
  if (options->Command == CLI_COMMAND_BANK) {
    // The sounds' own options are given on their lines of the manifest.
    if (state->SoundOption) {
      snprintf(message, sizeof message,
               "%s does not apply to the bank command (give it on the sound's line of the manifest)",
               state->SoundOption);
      return Fail(state, "%s", message);
    }
    if (options->HeaderPath && strcmp(options->HeaderPath, options->OutputPath) == 0)
      return Fail(state, "%s", "--header: the header and the C file must be different files");
    if (options->DecoderPath && (strcmp(options->DecoderPath, options->OutputPath) == 0 ||
                                 (options->HeaderPath && strcmp(options->DecoderPath, options->HeaderPath) == 0)))
      return Fail(state, "%s",
                  "--decoder: the decoder header must be a file of its own, not the C file or --header's");
    return 1;
  }
  if (options->Command == CLI_COMMAND_WAV && options->Codec == SOUND_CODEC_QOA)
    return Fail(state, "%s", "--codec qoa: a QOA stream has no WAV form (write it with the bin or c command)");
  if (options->Command == CLI_COMMAND_BIN && options->DecoderPath)
    return Fail(state, "%s", "--decoder does not apply to the bin command (the c command writes it)");
  if (options->Command == CLI_COMMAND_BIN && options->Separate)
    return Fail(state, "%s", "--separate does not apply to the bin command (it writes the encoded bytes as one run)");
  const char *notForWav = state->SectionOption ? state->SectionOption : state->FrameOption;
  if (options->Command == CLI_COMMAND_WAV && notForWav) {
    snprintf(message, sizeof message, "%s does not apply to the wav command (it saves the whole mix)", notForWav);
    return Fail(state, "%s", message);
  }
  if (options->HeaderPath && strcmp(options->HeaderPath, options->OutputPath) == 0)
    return Fail(state, "%s", "--header: the header and the C file must be different files");
  if (options->DecoderPath && (strcmp(options->DecoderPath, options->OutputPath) == 0 ||
                               (options->HeaderPath && strcmp(options->DecoderPath, options->HeaderPath) == 0)))
    return Fail(state, "%s", "--decoder: the decoder header must be a file of its own, not the C file or --header's");
  if (!CheckPlayerPaths(state)) return 0;
  if (options->Command == CLI_COMMAND_C && options->Separate && UsesTargetWriter(options))
    return Fail(state, "%s",
                "--separate does not apply to the C file of --target, --decoder, --fit, a codec or --name with "
                "conversion options (one array of the encoded bytes)");
  char clash[ERROR_TEXT_CAPACITY];
  if ((options->Command == CLI_COMMAND_C || options->Command == CLI_COMMAND_BIN) && options->Name &&
      UsesTargetWriter(options) &&
      !CheckSoundCName(options->Name, options->Target == CLI_TARGET_AVR ? C_NAME_AVR_SOUND : C_NAME_SOUND, clash))
    return Fail(state, "--name: %.240s", clash);
  if (options->FirstGiven && options->LastGiven && options->First > options->Last) {
    snprintf(message, sizeof message, "--first %d lies after --last %d", options->First, options->Last);
    return Fail(state, "%s", message);
  }
  return CheckChain(state);
}
