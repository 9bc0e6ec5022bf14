// The decoder header (--decoder OUT.h): one self-contained C header that
// defines struct quendrel_sound, the descriptor of the C files
// WriteTargetCSource writes, and quendrel_decode, which decodes any of them
// on the part (PCM of 8 or 16 bits, mu-law, IMA ADPCM; the data read from
// program memory on AVR). C99, no allocation, no floating point.
#ifndef QUENDREL_OUTPUT_DECODER_HEADER_H
#define QUENDREL_OUTPUT_DECODER_HEADER_H

#include "kernel.h"
#include "target_c_writer.h"

// Saves the header at path (through SaveFileSafely): nonzero when every
// write succeeded, 0 otherwise, with the file that was there untouched.
int WriteDecoderHeader(LPCSTR path, CTarget target);
// The same text into a file or stream open for writing; path is the name
// the caller gave it (the text does not depend on it).
int WriteDecoderHeaderToHandle(HANDLE file, LPCSTR path, CTarget target);

// The player header (--player OUT.h), which includes the decoder header by
// the file name of decoderPath (null: quendrel_decoder.h), and the AVR's
// PWM output (--avr-pwm OUT.h), which includes the player header by the
// file name of playerPath (null: quendrel_player.h), into a file or stream
// open for writing.
int WritePlayerHeaderToHandle(HANDLE file, LPCSTR path, CTarget target, LPCSTR decoderPath);
int WriteAvrPwmHeaderToHandle(HANDLE file, LPCSTR path, CTarget target, LPCSTR playerPath);

#endif
