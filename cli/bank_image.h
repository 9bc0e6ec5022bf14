// A bank image: every sound's data in one binary for an SD card or an SPI
// flash, each sound's start a multiple of the alignment (zeros between),
// and the C that reads it through the firmware's source.
//
// The header, CR LF line ends:
//   the bank's comment block, with the image's file name and alignment;
//   an include guard, #include <stdint.h> (and <avr/pgmspace.h> for avr);
//   for each sound, under the comment naming it: NAME_OFFSET (its first
//     byte in the image) and the descriptor's fields as macros (NAME_BYTES,
//     _FRAMES, _RATE, _CHANNELS, _CODEC, _BLOCK, the loop's when it loops),
//     and, when a unit is written, extern NAME_sound;
//   P_COUNT and the enum of the indices; with a unit, the table P[] and
//     extern struct quendrel_source P_source (P the prefix, quendrel_bank
//     by default), with C linkage.
// The unit (-o): the includes and the decoder header, struct
// quendrel_source P_source (empty: the firmware sets read and context),
// each sound's macros and its descriptor (no data pointer, source
// &P_source, offset NAME_OFFSET), the enum and the table.
#ifndef QUENDREL_CLI_BANK_IMAGE_H
#define QUENDREL_CLI_BANK_IMAGE_H

#include <stdint.h>

#include <string>
#include <vector>

#include "bank_writer.h"
#include "kernel.h"

// Each sound's offset in the image, in the bank's order, and the image's
// bytes: 1, or 0 when the image would pass 4 GiB (the descriptor's offset
// is 32 bits).
int LayBankImage(const BankText *bank, std::vector<uint32_t> *offsets, uint32_t *bytes);

// The source's name: P_source.
std::string BankSourceName(const BankText *bank);

// The image into an open file; nonzero when every write succeeded.
int WriteBankImageToHandle(HANDLE file, const BankText *bank);
// The unit and the header of an image's bank into an open file, path
// naming it in its text (and the header's guard).
int WriteImageBankSourceToHandle(HANDLE file, LPCSTR path, const BankText *bank);
int WriteImageBankHeaderToHandle(HANDLE file, LPCSTR path, const BankText *bank);

#endif
