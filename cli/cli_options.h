// The command line of quendrel-cli: the command, the paths and the mix,
// section and C options as the user gave them. Parsing checks only what can
// be checked without the input file; the rest waits until it is read.
#ifndef QUENDREL_CLI_CLI_OPTIONS_H
#define QUENDREL_CLI_CLI_OPTIONS_H

#include "error_text.h"
#include "mixer.h"
#include "sound_codec.h"
#include "sound_loop.h"

#define CLI_PROGRAM_NAME "quendrel-cli"

// Commands.
#define CLI_COMMAND_NONE 0
#define CLI_COMMAND_INFO 1  // print the format fields of the file
#define CLI_COMMAND_C 2     // write the marked section of the mix as C source
#define CLI_COMMAND_WAV 3   // save the mix as a WAV file
#define CLI_COMMAND_BANK 4  // write the sounds of a manifest as one C unit
#define CLI_COMMAND_BIN 5   // write the encoded bytes of the section, the C array's, as a file

// Results of ParseCliOptions.
#define CLI_PARSE_RUN 0      // run the command
#define CLI_PARSE_HELP 1     // print the help text, exit 0
#define CLI_PARSE_VERSION 2  // print the version line, exit 0
#define CLI_PARSE_ERROR 3    // usage error, message in the error text

// Targets of --target.
#define CLI_TARGET_NONE 0     // not given: today's C file
#define CLI_TARGET_GENERIC 1  // const data, <stdint.h> types
#define CLI_TARGET_AVR 2      // data in program memory (PROGMEM)
#define CLI_TARGET_ARM 3      // const data, 4-byte aligned

// The range of --rate.
#define CLI_LOWEST_RATE 1000u
#define CLI_HIGHEST_RATE 192000u

typedef struct CliOptions {
  int Command;                          // a CLI_COMMAND_ value
  const char *InputPath;                // the WAV file to read (bank: the manifest)
  const char *OutputPath;               // -o: the file to write (c, wav); null if not given
  int Channels;                         // --mono 1, --stereo 2, 0 when neither was given
  int Bits;                             // --bits 8 or 16, 0 when not given
  int FaderGiven[MIX_STRIP_COUNT];      // 1 when --fader named strip i
  int FaderPos[MIX_STRIP_COUNT];        // its position, 0 to 100
  int RouteGiven[MIX_STRIP_COUNT];      // 1 when --route named strip i
  int RouteIn[MIX_STRIP_COUNT];         // its input channel (not yet checked against the file)
  int RouteOut[MIX_STRIP_COUNT];        // its mix channel (not yet checked against the mix)
  int FirstGiven;                       // 1 when --first was given
  int First;                            // first frame of the section
  int LastGiven;                        // 1 when --last was given
  int Last;                             // last frame of the section, inclusive
  int Separate;                         // --separate: one array per channel
  int Signed;                           // --signed: signed values
  int Stdint;                           // --stdint: <stdint.h> element types
  int Const;                            // --const: const arrays
  const char *Name;                     // --name: the arrays' name, a C identifier; null if not given
  const char *HeaderPath;               // --header: the header to write beside the C file; null if not given
  int TrimGiven;                        // 1 when --trim-silence was given
  double TrimDb;                        // its level in dBFS, 0 or below
  int Normalize;                        // --normalize: the section's peak to full scale
  unsigned Rate;                        // --rate: the output's frames per second; 0 when not given
  int Dither;                           // --dither: TPDF dither when narrowing to 8 bits
  int CodecGiven;                       // 1 when --codec was given
  SoundCodec Codec;                     // --codec, SOUND_CODEC_PCM when not given
  int Block;                            // --block: bytes of an IMA ADPCM block; 0 when not given
  int EffortFast;                       // --effort fast: IMA ADPCM's faster search; 0 for best (the default)
  const char *DecoderPath;              // --decoder: the decoder header to write; null if not given
  const char *PlayerPath;               // --player: the player header to write; null if not given
  const char *AvrPwmPath;               // --avr-pwm: the AVR's PWM output header to write; null if not given
  int Target;                           // --target, a CLI_TARGET_ value
  int FitGiven;                         // 1 when --fit was given
  unsigned long FitBytes;               // its budget of data bytes
  int CountCode;                        // --count-code: --fit's budget holds the decoder's (and player's) code too
  const char *Prefix;                   // --prefix (bank): the table's name, null for quendrel_bank
  const char *ImagePath;                // --image (bank): the binary of every sound's data; null if not given
  unsigned long Align;                  // --align (bank, with --image): each sound's start a multiple of it; 0 when not given
  const char *DepfilePath;              // --depfile: the dependency file to write; null if not given
  const char *StampPath;                // --stamp: the file made new once the outputs are in place; null if not given
  int NoDate;                           // --no-date: the C files without their date line
  int Compare;                          // --compare (info): the table of every codec's bytes and SNR
  int LoopGiven;                        // 1 when --loop was given
  LoopChoice Loop;                      // --loop: FIRST:LAST, section or none; the file's loop when not given
  int CarriesLoop;                      // 1 when the command line gave an option of the chain, the codecs,
                                        // the target or --loop: the sound then has a loop (as UsesConversionChain
                                        // says when parsed; a bank sets its target on every line later)
} CliOptions;

// Fills options from argv[1 .. argc - 1]. Options and operands may come in
// any order; "--" makes every later argument an operand. On CLI_PARSE_ERROR
// the error text (ERROR_TEXT_CAPACITY characters) says what is wrong.
int ParseCliOptions(int argc, char **argv, CliOptions *options, char *error);

// 1 when any option of the conversion chain or the codecs is given: the mix
// is then made at 16 bits and --bits is the width written at the end.
int UsesConversionChain(const CliOptions *options);

// 1 when the c command writes the target's C file (one array of the encoded
// bytes, its macros and descriptor): for --target, --decoder, --fit, --loop,
// a codec other than PCM, or --name with any conversion option; else today's
// C file over the converted data.
int UsesTargetWriter(const CliOptions *options);

// The alignment of a bank image's sounds when --align is not given.
#define CLI_DEFAULT_IMAGE_ALIGN 4ul
// The largest --align: a block of an SD card's erase, far above a sector.
#define CLI_LARGEST_IMAGE_ALIGN (1ul << 20)

// The bytes of an IMA ADPCM block: --block, or the default.
int ImaBlockBytes(const CliOptions *options);

#endif
