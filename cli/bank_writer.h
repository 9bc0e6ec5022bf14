// Writing a bank: the sounds of a manifest in one C unit and its header.
//
// The C file, CR LF line ends:
//   a comment block (the date line, unless left out, the file's name, the
//   number of sounds and the target);
//   #include <stdint.h>, <avr/pgmspace.h> for avr, and the decoder header;
//   each sound as the target's C file writes it (its macros, arrays and
//   descriptor NAME_sound), in the manifest's order, under a comment naming
//   it and its file;
//   #define QUENDREL_BANK_COUNT, the number of sounds;
//   enum quendrel_bank_index { SOUND_NAME = 0, ... }, NAME in upper case;
//   const struct quendrel_sound *const quendrel_bank[QUENDREL_BANK_COUNT],
//     the descriptors in the manifest's order.
// With a prefix P the table is P, its enum P_index, the indices P_NAME and
// the count P_COUNT (P in upper case in the macros).
// The header declares each sound's macros, arrays and descriptor, then the
// count, the enum and the table, with C linkage.
#ifndef QUENDREL_CLI_BANK_WRITER_H
#define QUENDREL_CLI_BANK_WRITER_H

#include <string>
#include <vector>

#include "encoded_sound.h"
#include "sound_loop.h"
#include "kernel.h"
#include "c_text.h"
#include "target_c_writer.h"

// One sound of a bank as it is written.
struct BankEntry {
  std::string Name;            // the sound's name, a C identifier
  std::string File;            // its file, as the manifest names it
  const EncodedSound *Sound;   // its encoded data
  SoundLoop Loop = {0, 0};     // its loop in the encoded frames; none when empty
};

struct BankText {
  std::vector<BankEntry> Entries;  // in the manifest's order
  CTarget Target;                  // the target of every sound
  const char *Prefix;              // the table's name; null: quendrel_bank
  const char *DecoderPath;         // the decoder header the C file includes; null: quendrel_decoder.h
  const char *ImagePath = nullptr; // a bank image's file (--image), which holds the data; null: the unit holds it
  unsigned long Align = 0;         // with an image: each sound's start a multiple of it
  int HasUnit = 1;                 // with an image: 1 when a C unit (-o) defines the descriptors
};

// The names a bank's table, enum, indices and count take.
std::string BankTableName(const BankText *bank);
std::string BankIndexName(const BankText *bank, const std::string &soundName);
std::string BankCountName(const BankText *bank);

// The pieces every bank's files share: the comment block, a sound's line
// above its definitions, the count and the enum, the table's declarator.
void WriteBankComment(TextSink *out, LPCSTR path, const BankText *bank);
void WriteBankEntryComment(TextSink *out, const BankEntry &entry);
void WriteBankIndexEnum(TextSink *out, const BankText *bank);
std::string BankTableDeclarator(const BankText *bank);
// Declarations with C linkage, for a C++ compiler.
std::string WithCLinkage(const std::string &declarations);
// The unit's end: the enum, the table declared with C linkage, and the
// table of every sound's descriptor.
void WriteBankTable(TextSink *out, const BankText *bank);
// A bank header's opening (the comment block, the include guard, the
// target's includes, C linkage opened) and its end (C linkage and the guard
// closed).
void BeginBankHeader(TextSink *out, LPCSTR path, const BankText *bank);
void EndBankHeader(TextSink *out);
// The options the target's writer takes for one sound of the bank.
TargetCOptions BankEntryOptions(const BankText *bank, const BankEntry &entry);

// The C file into an open file, path naming it in the FileName line; nonzero
// when every write succeeded.
int WriteBankSourceToHandle(HANDLE file, LPCSTR path, const BankText *bank);
// The header into an open file, path naming it in its text and guard.
int WriteBankHeaderToHandle(HANDLE file, LPCSTR path, const BankText *bank);

#endif
