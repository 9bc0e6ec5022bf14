// The table of names: what it refuses and why, and that it holds every
// name the decoder header and the written C declare.
#include "c_names.h"

#include <gtest/gtest.h>
#include <string.h>

#include <regex>
#include <set>
#include <string>

#include "c_text.h"
#include "target_c_writer.h"
#include "target_test_sound.h"
#include "wav_test_files.h"

namespace {

// Turns the verdict and its wording into one string, empty for an accepted name, so that a single
// comparison covers both what CheckSoundCName decides and what it says.
std::string Checked(const char *name, CNameUse use) {
  char message[ERROR_TEXT_CAPACITY];
  // The buffer starts uninitialised and is read only after a refusal, the one case in which the
  // check promises a reason. The conversion to std::string copies the text before the buffer goes
  // out of scope.
  return CheckSoundCName(name, use, message) ? "" : message;
}

// The same name can pass for one use and fail for another: "quendrel" is accepted for
// C_NAME_ARRAYS, which gives no descriptor, and refused for C_NAME_SOUND, where it gives
// quendrel_sound. The rows therefore pair a name with a use.
TEST(CNames, EachRefusedNameSaysWhatItMeets) {
  const struct {
    const char *Name;
    CNameUse Use;
    // Held against the whole message, so a change to the wording in the table has to be made here
    // too.
    const char *Message;  // "" when the name is accepted
  } cases[] = {
      {"kick", C_NAME_SOUND, ""},
      {"Door_Bell2", C_NAME_AVR_SOUND, ""},
      {"_kick", C_NAME_SOUND, ""},  // its macros _KICK_RATE are no compiler's
      {"data", C_NAME_SOUND, ""},
      {"sound", C_NAME_SOUND, ""},
      {"quendrel", C_NAME_ARRAYS, ""},  // no descriptor in the window's kind of file
      {"2kick", C_NAME_SOUND,
       "'2kick' is not a C identifier (letters, digits and '_', not a digit first, not a keyword, at most 63 "
       "characters)"},
      {"static", C_NAME_ARRAYS,
       "'static' is not a C identifier (letters, digits and '_', not a digit first, not a keyword, at most 63 "
       "characters)"},
      {"class", C_NAME_ARRAYS, "'class' is a C++ keyword"},
      {"this", C_NAME_SOUND, "'this' is a C++ keyword"},
      {"true", C_NAME_SOUND, "'true' is a C++ keyword"},
      {"and_eq", C_NAME_SOUND, "'and_eq' is a C++ keyword"},
      {"typeof", C_NAME_SOUND, "'typeof' is a keyword of GNU C and C23"},
      {"std", C_NAME_SOUND, "'std' is the namespace of C++'s standard library"},
      {"NULL", C_NAME_SOUND, "'NULL' is a name of <stddef.h>"},
      {"size_t", C_NAME_ARRAYS, "'size_t' is a name of <stddef.h>"},
      {"uint8_t", C_NAME_SOUND, "'uint8_t' is a name of <stdint.h>"},
      {"int_least16_t", C_NAME_SOUND, "'int_least16_t' is a name of <stdint.h>"},
      {"UINT_FAST32_MAX", C_NAME_SOUND, "'UINT_FAST32_MAX' is a name of <stdint.h>"},
      {"INT64_C", C_NAME_SOUND, "'INT64_C' is a name of <stdint.h>"},
      {"PRIxLEAST8", C_NAME_SOUND, "'PRIxLEAST8' is a name of <inttypes.h>, which <avr/pgmspace.h> includes"},
      {"PROGMEM", C_NAME_SOUND, "'PROGMEM' is a name of <avr/pgmspace.h>"},
      {"memcpy_P", C_NAME_SOUND, "'memcpy_P' is a name of <avr/pgmspace.h>"},
      {"quendrel_decode", C_NAME_SOUND, "'quendrel_decode' is a name of the decoder header"},
      {"QUENDREL_IMA_ADPCM", C_NAME_SOUND, "'QUENDREL_IMA_ADPCM' is a name of the decoder header"},
      {"QUENDREL_QOA", C_NAME_SOUND, "'QUENDREL_QOA' is a name of the decoder header"},
      {"quendrel", C_NAME_SOUND, "'quendrel' gives the descriptor quendrel_sound, a name of the decoder header"},
      {"BYTE", C_NAME_ARRAYS, "'BYTE' is the element type of the arrays, which the includer defines"},
      {"main", C_NAME_SOUND, "'main' is the program's entry point"},
      {"__attribute__", C_NAME_SOUND,
       "'__attribute__' is reserved for the compiler (it begins with __, or with _ and a capital)"},
      {"_Pragma", C_NAME_SOUND, "'_Pragma' is reserved for the compiler (it begins with __, or with _ and a capital)"},
      {"_", C_NAME_SOUND,
       "'_' gives the macro __NUM_ELEMENTS, reserved for the compiler (it begins with __, or with _ and a capital)"},
  };
  // One side is a std::string, so the texts are compared and not the pointers. A mismatch does not
  // end the loop, and the name streamed after it tells which row failed.
  for (const auto &c : cases) EXPECT_EQ(c.Message, Checked(c.Name, c.Use)) << c.Name;
  // 63 and 64 letters stand on either side of C_NAME_LONGEST. The limit is on the sound's name
  // alone: these 63 letters pass although the descriptor, with _sound added, has 69.
  EXPECT_EQ("", Checked(std::string(63, 'a').c_str(), C_NAME_SOUND));
  EXPECT_NE("", Checked(std::string(64, 'a').c_str(), C_NAME_SOUND));
}

// A prefix can fail in two ways, both tried here: by being reserved itself, as new is, or by
// giving a reserved name, as quendrel does with quendrel_source.
TEST(CNames, APrefixIsHeldAgainstTheTableWithItsOwnNames) {
  char message[ERROR_TEXT_CAPACITY];
  EXPECT_TRUE(CheckBankPrefixCName("drums", message));
  // The table's name when no prefix is given must stay usable as an explicit prefix.
  EXPECT_TRUE(CheckBankPrefixCName("quendrel_bank", message));
  EXPECT_FALSE(CheckBankPrefixCName("new", message));
  EXPECT_STREQ("'new' is a C++ keyword", message);
  EXPECT_FALSE(CheckBankPrefixCName("quendrel", message));
  EXPECT_STREQ("'quendrel' gives the bank's source quendrel_source, a name of the decoder header", message);
}

// Takes the sounds in order: "" when all are taken, else the first clash.
std::string Taken(const std::vector<std::string> &names, const char *prefix, CNameUse use, size_t firstParts) {
  CFileNames file;
  // The bank's names go in before any sound's, so that in a clash between the two it is the sound
  // that is refused, with a message that names the bank.
  TakeBankCNames(&file, prefix);
  char message[ERROR_TEXT_CAPACITY];
  for (size_t i = 0; i < names.size(); ++i)
    if (!TakeSoundCNames(&file, names[i].c_str(), use, i == 0 ? firstParts : 0, prefix,
                         names[i] + " (line " + std::to_string(i + 1) + ")", message))
      return message;
  return "";
}

// Order matters to the message. With kick first, kick_sound is itself the taken name; with
// kick_sound first, kick is refused for the descriptor it gives. Case matters too: kick_2 and
// KICK2 live side by side.
TEST(CNames, TheSoundsOfABankMeetNeitherEachOtherNorTheBanksNames) {
  const struct {
    std::vector<std::string> Names;
    const char *Prefix;
    CNameUse Use;
    // With 3 parts on avr, kick_1 is already one of kick's arrays; with 1 part kick has no
    // numbered arrays, and a sound named kick_0 is free to follow it.
    size_t FirstParts;
    const char *Message;
  } cases[] = {
      {{"kick", "snare", "kick_2", "KICK2"}, nullptr, C_NAME_SOUND, 0, ""},
      {{"kick", "kick_0"}, nullptr, C_NAME_AVR_SOUND, 1, ""},  // kick is not split
      {{"kick", "kick_sound"}, nullptr, C_NAME_SOUND, 0, "the name kick_sound is the descriptor of kick (line 1)"},
      {{"kick_sound", "kick"}, nullptr, C_NAME_SOUND, 0,
       "the name kick gives the descriptor kick_sound, which is the array of kick_sound (line 1)"},
      {{"kick", "KICK_RATE"}, nullptr, C_NAME_SOUND, 0, "the name KICK_RATE is the macro of kick (line 1)"},
      {{"kick", "KICK_LOOP_START"}, nullptr, C_NAME_SOUND, 0, "the name KICK_LOOP_START is the macro of kick (line 1)"},
      {{"kick", "SOUND_KICK"}, nullptr, C_NAME_SOUND, 0, "the name SOUND_KICK is the index of kick (line 1)"},
      {{"kick", "DRUMS_KICK"}, "drums", C_NAME_SOUND, 0, "the name DRUMS_KICK is the index of kick (line 1)"},
      {{"kick_rate", "sound_kick"}, nullptr, C_NAME_SOUND, 0,
       "the name sound_kick gives the macro SOUND_KICK_RATE, which is the index of kick_rate (line 1)"},
      {{"kick", "kick_part_address"}, nullptr, C_NAME_AVR_SOUND, 0,
       "the name kick_part_address is the function of kick (line 1)"},
      {{"kick", "kick_1"}, nullptr, C_NAME_AVR_SOUND, 3, "the name kick_1 is a part of the data of kick (line 1)"},
      {{"quendrel_bank_index"}, nullptr, C_NAME_SOUND, 0, "the name quendrel_bank_index is the enum of the bank's indices"},
      {{"drums_source"}, "drums", C_NAME_SOUND, 0, "the name drums_source is the bank's source"},
      {{"count"}, "drums", C_NAME_SOUND, 0, "the name count gives the index DRUMS_COUNT, which is the bank's count"},
      {{"max"}, "INT8", C_NAME_SOUND, 0, "the name max gives the index INT8_MAX, a name of <stdint.h>"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.Message, Taken(c.Names, c.Prefix, c.Use, c.FirstParts)) << c.Names.back();
}

// Gathers the first capture group of every match, each name once however often it is declared.
// Matches do not overlap, so a pattern that begins with a newline must not also consume the one
// that ends its line, or the declaration on the next line would be missed.
std::set<std::string> Matches(const std::string &text, const char *pattern) {
  std::set<std::string> found;
  // The iterator keeps a pointer to the regex, which therefore has to be a named object that
  // outlives the loop.
  const std::regex re(pattern);
  for (std::sregex_iterator i(text.begin(), text.end(), re), end; i != end; ++i) found.insert((*i)[1].str());
  return found;
}

// A name a shipped header comes to declare joins the table, or this fails.
TEST(CNames, EveryNameTheShippedHeadersDeclareIsRefused) {
  const struct {
    const char *Path;
    const char *Owner;
    // A floor on the names found: if a header's layout changed so that the patterns stopped
    // matching, the loop over the names would otherwise pass with nothing to check.
    size_t Least;
  } kHeaders[] = {{QUENDREL_DECODER_HEADER_PATH, "a name of the decoder header", 20},
                  {QUENDREL_PLAYER_HEADER_PATH, "a name of the player header", 20},
                  {QUENDREL_AVR_PWM_HEADER_PATH, "a name of the AVR PWM header", 4}};
  for (const auto &header : kHeaders) {
    const std::string text = FileText(header.Path);
    ASSERT_FALSE(text.empty()) << header.Path;
    std::set<std::string> declared;
    // The leading newline ties each pattern to the start of a line, which leaves out indented
    // members. In the function pattern the name is the word right before the first parenthesis:
    // "static inline int f(" yields f, not int.
    for (const char *pattern : {R"(\n#define (\w+))", R"(\nstruct (\w+) \{)", R"(\nstatic inline [^(;]*?\b(\w+)\()",
                                R"(\n(?:static )?const [^=;(]*?\b(\w+) *\[)", R"(\ntypedef [^;]*?\b(\w+);)"})
      for (const std::string &name : Matches(text, pattern)) declared.insert(name);
    EXPECT_GE(declared.size(), header.Least) << header.Path;
    for (const std::string &name : declared) {
      // Stays null when the table lacks the name; the failure is then reported once, and the
      // comparison of owners is skipped.
      const char *owner = nullptr;
      EXPECT_TRUE(IsReservedCName(name, &owner)) << name;
      if (owner) {
        EXPECT_STREQ(header.Owner, owner) << name;
      }
    }
  }
}

// A name the target's C file comes to declare for a sound joins the
// sound's names, or this fails.
TEST(CNames, TheSoundsNamesAreAllThatItsFilesDeclare) {
  // Over avr-gcc's object limit: split into parts.
  const TestEncodedSound split =
      EncodedOver(SOUND_CODEC_PCM, 1, 8, 0, 0, 40000, RandomBytes(7, 40000));
  for (CTarget target : {C_TARGET_GENERIC, C_TARGET_AVR, C_TARGET_ARM}) {
    TargetCOptions options;
    // Every option the test does not set is left zero.
    memset(&options, 0, sizeof options);
    options.Target = target;
    options.Name = "kick";
    const std::string c = ScratchPath("kick.c"), h = ScratchPath("kick.h");
    ASSERT_TRUE(WriteTargetCSource(c.c_str(), &split.Sound, &options));
    ASSERT_TRUE(WriteTargetCHeader(h.c_str(), &split.Sound, &options));
    // Source and header are searched as one text, since a name declared in either can clash.
    const std::string text = FileText(c) + FileText(h);
    std::set<std::string> declared;
    for (const char *pattern : {R"(\n#define (\w+))", R"(uint8_t (\w+)\[)", R"(struct quendrel_sound (\w+)[ ;])",
                                R"(\nstatic [^(;]*?\b(\w+)\()"})
      for (const std::string &name : Matches(text, pattern)) declared.insert(name);
    // The guard comes from the header's path and not from the sound's name, so SoundCNames does
    // not list it. It must be worked out from the same path the header was written to.
    declared.erase(IncludeGuard(h.c_str()));
    const CNameUse use = target == C_TARGET_AVR ? C_NAME_AVR_SOUND : C_NAME_SOUND;
    std::set<std::string> listed;
    for (const WrittenCName &each : SoundCNames("kick", use, target == C_TARGET_AVR ? 3 : 1)) listed.insert(each.Name);
    // The check runs one way: each declared name must be listed, while a listed name that the
    // files do not declare passes.
    for (const std::string &name : declared) EXPECT_EQ(1u, listed.count(name)) << CTargetName(target) << ": " << name;
    // Guards against patterns that find too little; avr has the higher floor for its address
    // function and the parts of its data.
    EXPECT_GE(declared.size(), target == C_TARGET_AVR ? 10u : 7u) << CTargetName(target);
    RemoveFile(c);
    RemoveFile(h);
  }
}

}  // namespace
