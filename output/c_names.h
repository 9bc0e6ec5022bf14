// The names of the C this program writes: the names a sound's name gives
// (its array, macros and descriptor, a bank's table and indices), and the
// names they must not meet, those of C and C++, of the headers the written
// files include and of the decoder header. Every check of a sound's name
// reads this one table (quendrel-cli's --name, --prefix and bank lines, the
// window's Export for a Target), so that a name it accepts compiles as C
// and as C++; a name the files come to declare joins the table, and with it
// every check.
#ifndef QUENDREL_OUTPUT_C_NAMES_H
#define QUENDREL_OUTPUT_C_NAMES_H

#include <stddef.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "error_text.h"

// The longest name a sound takes: what every C99 compiler tells apart.
constexpr size_t C_NAME_LONGEST = 63;

// The kind of C file a sound's name is written into.
enum CNameUse {
  C_NAME_ARRAYS = 0,      // the window's kind: NAME (NAME0 and NAME1 apart) and NAME_NUM_ELEMENTS
  C_NAME_SOUND = 1,       // a target's C file: NAME, its macros and the descriptor NAME_sound
  C_NAME_AVR_SOUND = 2    // the same for avr, with NAME_part_address and, when split, NAME_0, NAME_1, ...
};

// One name a written file declares.
struct WrittenCName {
  std::string Name;  // the identifier
  const char *What;  // what it is, for messages: "the descriptor", "the macro", ...
};

// 1 when text is a C identifier (letters, digits and '_', not a digit first,
// not a C keyword) of at most C_NAME_LONGEST characters; says nothing of
// other clashes.
int IsCIdentifier(const char *text);

// The names a sound named name gives in a file of use; parts is the number
// of arrays its data is split into on avr (0 or 1: one). The first is name.
std::vector<WrittenCName> SoundCNames(const char *name, CNameUse use, size_t parts);
// The name of a bank's index of the sound: SOUND_NAME, or PREFIX_NAME with
// a prefix (null: none), in upper case.
std::string BankIndexCName(const char *prefix, const char *soundName);
// The names a bank declares of its own: its table (quendrel_bank or the
// prefix), the table's enum, its count, and the source it is to declare.
std::vector<WrittenCName> BankCNames(const char *prefix);

// Nonzero when the name, an identifier, is one that C, C++, the headers
// the written files include or the decoder header hold, with what holds it
// in *owner ("a C++ keyword", "a name of <stdint.h>", ...); 0 otherwise.
int IsReservedCName(const std::string &name, const char **owner);

// 1 when a sound can be named name in a file of use: an identifier that is
// neither reserved nor gives a reserved name; else 0 with the reason in
// message (ERROR_TEXT_CAPACITY characters), such as "'class' is a C++
// keyword" or "'quendrel' gives the descriptor quendrel_sound, a name of
// the decoder header".
int CheckSoundCName(const char *name, CNameUse use, char *message);
// The same for a bank's prefix, whose names are the bank's own and its
// indices' stem.
int CheckBankPrefixCName(const char *prefix, char *message);

// The names of one file of several sounds (a bank), gathered sound by sound
// in the file's order, each held against those before it.
struct CFileNames {
  // name -> who declares it: "kick (line 2)", "the bank", and what it is.
  std::unordered_map<std::string, std::pair<std::string, const char *>> Taken;
};

// Takes the bank's own names (prefix null: quendrel_bank's).
void TakeBankCNames(CFileNames *file, const char *prefix);
// Takes the names of a sound of the bank (its own names, and its index
// under prefix), owner saying which sound it is in messages ("kick (line
// 2)"): 1 when they pass CheckSoundCName and none is taken yet; else 0,
// nothing taken, with the clash in message (ERROR_TEXT_CAPACITY
// characters), such as "the name kick_sound is the descriptor of kick
// (line 2)".
int TakeSoundCNames(CFileNames *file, const char *name, CNameUse use, size_t parts, const char *prefix,
                    const std::string &owner, char *message);

#endif
