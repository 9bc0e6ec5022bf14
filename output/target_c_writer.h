// Writing an encoded sound as C that builds for a microcontroller: the
// encoded bytes (the data chunk a WAV file of that codec holds) in one
// uint8_t array, its macros and its descriptor, a const struct
// quendrel_sound that the decoder header (WriteDecoderHeader) decodes.
//
// The C file, CR LF line ends:
//   the comment block of every C file this program writes, with the rate,
//   the codec (and IMA ADPCM's block) and the target after Bits/Sample;
//   #include <stdint.h>, <avr/pgmspace.h> for avr, and the decoder header;
//   #define NAME_NUM_ELEMENTS, NAME_BYTES, NAME_FRAMES, NAME_RATE, NAME_CHANNELS,
//     and NAME_LOOP_START and NAME_LOOP_END (the descriptor's) when it loops;
//   const uint8_t NAME[NAME_NUM_ELEMENTS] = { ... }: decimal values, 8 to a
//     line, as the window's C files; avr: PROGMEM, and data over 32767
//     bytes split into NAME_0, NAME_1, ... of QUENDREL_PART_BYTES (16384)
//     each, the last holding the rest; arm: 4-byte aligned;
//   on avr, NAME_part_address, which gives the decoder each array's flash
//     address (past 64 KiB too); the descriptor's data pointer is then 0;
//   const struct quendrel_sound NAME_sound = { ... }, no loop unless the
//     options set one.
// The header (--header) declares the same macros, the arrays and the
// descriptor, with C linkage (through a declaration of struct quendrel_sound,
// so that it needs no decoder header of its own).
#ifndef QUENDREL_OUTPUT_TARGET_C_WRITER_H
#define QUENDREL_OUTPUT_TARGET_C_WRITER_H

#include "encoded_sound.h"
#include "kernel.h"

// What the C is built for.
enum CTarget {
  C_TARGET_GENERIC = 0,  // const data, <stdint.h> types
  C_TARGET_AVR = 1,      // data in program memory (PROGMEM), read through pgm_read_byte
  C_TARGET_ARM = 2       // const data, 4-byte aligned (Cortex-M, RP2040, Teensy, STM32)
};

// The name a descriptor gets when none is given: data_sound, DATA_FRAMES.
#define TARGET_C_DEFAULT_NAME "data"
// The decoder header a C file includes when no --decoder names one.
#define TARGET_C_DEFAULT_DECODER "quendrel_decoder.h"

// The options of one written sound. A zeroed record is the generic target,
// the default name and decoder, and no loop.
typedef struct TargetCOptions {
  CTarget Target;           // what the C is built for
  const char *Name;         // the sound's name, a C identifier: the array NAME, NAME_sound, NAME_FRAMES, ...; null: "data"
  const char *DecoderPath;  // the decoder header's path (--decoder): the C file includes its file name; null: "quendrel_decoder.h"
  size_t LoopStart;         // first frame of the loop
  size_t LoopEnd;           // the frame after the loop; equal to LoopStart (as when zeroed): no loop
} TargetCOptions;

// "generic", "avr" or "arm": nonzero, with target set; 0 for any other text.
int ParseCTarget(const char *text, CTarget *target);
// The target's name as the option takes it.
const char *CTargetName(CTarget target);

// Nonzero when the sound can be written as C: 1 or 2 channels, PCM of 8 or
// 16 bits, mu-law, or IMA ADPCM of a block that holds whole groups, and
// Bytes as the codec gives for Frames (EncodedDataBytes).
int IsWritableEncodedSound(const EncodedSound *sound);

// Saves the C file at path (through SaveFileSafely): nonzero when every
// write succeeded, 0 otherwise, with the file that was there untouched.
int WriteTargetCSource(LPCSTR path, const EncodedSound *sound, const TargetCOptions *options);
// The same text into a file or stream that is open for writing, with path's
// file name in the FileName line; the handle stays open.
int WriteTargetCSourceToHandle(HANDLE file, LPCSTR path, const EncodedSound *sound, const TargetCOptions *options);
// The header that goes with that C file, saved at path.
int WriteTargetCHeader(LPCSTR path, const EncodedSound *sound, const TargetCOptions *options);
// The same into an open file, path naming it in its text and guard.
int WriteTargetCHeaderToHandle(HANDLE file, LPCSTR path, const EncodedSound *sound, const TargetCOptions *options);

// The header of a sound's data kept as a file of its own (quendrel-cli
// bin): the comment block, an include guard and the macros NAME_BYTES,
// NAME_FRAMES, NAME_RATE, NAME_CHANNELS, NAME_CODEC (the decoder header's
// number, its name in a comment), NAME_BLOCK and, when the options loop,
// NAME_LOOP_START and NAME_LOOP_END; no array and no descriptor.
int WriteDataHeaderToHandle(HANDLE file, LPCSTR path, const EncodedSound *sound, const TargetCOptions *options);

#endif
