/*
 * Works out the C names that a sound's or a bank's name gives in the written files, and refuses a
 * name when it, or one made from it, is already spoken for. SoundCNames and BankCNames derive the
 * names; CheckNames tests them against a reserved table built on first use and two rules about
 * prefixes. TakeSoundCNames adds a second test, against the names already recorded for the same
 * file. That record is the caller's CFileNames, so the bank's names must go in through
 * TakeBankCNames before the sounds', or a clash between them goes unreported. Checks return 1 for
 * accepted, or 0 with the reason in message.
 */
#include "c_names.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "c_text.h"

namespace {

// Which files a name form is written in.
enum FormUse : unsigned {
  // Each use is a bit position, so a form can belong to several uses at once; SoundCNames tests
  // the bit with 1u << use. The CNameUse values must therefore stay distinct and below the width
  // of unsigned.
  FORM_ARRAYS = 1u << C_NAME_ARRAYS,
  FORM_SOUND = 1u << C_NAME_SOUND,
  FORM_AVR_SOUND = 1u << C_NAME_AVR_SOUND,
  FORM_TARGET = FORM_SOUND | FORM_AVR_SOUND,
  FORM_ALL = FORM_ARRAYS | FORM_TARGET
};

// A name a sound's name N gives: N followed by After, in upper case when
// Upper is set.
struct SoundForm {
  // Appended exactly as written here. Upper changes the sound's name alone, so the suffix of a
  // macro has to be in capitals already: kick with _RATE gives KICK_RATE.
  const char *After;
  int Upper;
  // Put into messages just before the derived name, so it needs its article: "gives the macro
  // KICK_RATE".
  const char *What;
  unsigned Uses;
};

// Every name a sound's files declare for it, and those they are to declare
// (the loop, codec and block macros), so that a name accepted today stays
// valid when they join.
const SoundForm kSoundForms[] = {
    {"", 0, "the array", FORM_ALL},
    {"0", 0, "the array of channel 0", FORM_ARRAYS},
    {"1", 0, "the array of channel 1", FORM_ARRAYS},
    {"_NUM_ELEMENTS", 1, "the macro", FORM_ALL},
    {"_BYTES", 1, "the macro", FORM_TARGET},
    {"_FRAMES", 1, "the macro", FORM_TARGET},
    {"_RATE", 1, "the macro", FORM_TARGET},
    {"_CHANNELS", 1, "the macro", FORM_TARGET},
    {"_CODEC", 1, "the macro", FORM_TARGET},
    {"_BLOCK", 1, "the macro", FORM_TARGET},
    {"_LOOP_START", 1, "the macro", FORM_TARGET},
    {"_LOOP_END", 1, "the macro", FORM_TARGET},
    {"_sound", 0, "the descriptor", FORM_TARGET},
    {"_part_address", 0, "the function", FORM_AVR_SOUND},
};

// Who holds a reserved name, as messages say it.
const char kCKeyword[] = "a C keyword";
const char kGnuKeyword[] = "a keyword of GNU C and C23";
const char kCxxKeyword[] = "a C++ keyword";
const char kCxxNamespace[] = "the namespace of C++'s standard library";
const char kStddef[] = "a name of <stddef.h>";
const char kStdint[] = "a name of <stdint.h>";
const char kInttypes[] = "a name of <inttypes.h>, which <avr/pgmspace.h> includes";
const char kPgmspace[] = "a name of <avr/pgmspace.h>";
const char kDecoder[] = "a name of the decoder header";
const char kElementType[] = "the element type of the arrays, which the includer defines";
const char kEntryPoint[] = "the program's entry point";
const char kCompiler[] = "reserved for the compiler (it begins with __, or with _ and a capital)";

// These alone make IsCIdentifier fail. Words of the other lists pass as identifiers and are
// refused afterwards as reserved, with a message that names their owner.
const char *const kCKeywords[] = {
    "auto",     "break",    "case",     "char",     "const",    "continue",      "default",      "do",
    "double",   "else",     "enum",     "extern",   "float",    "for",           "goto",         "if",
    "inline",   "int",      "long",     "register", "restrict", "return",        "short",        "signed",
    "sizeof",   "static",   "struct",   "switch",   "typedef",  "union",         "unsigned",     "void",
    "volatile", "while",    "_Alignas", "_Alignof", "_Atomic",  "_Bool",         "_Complex",     "_Generic",
    "_Imaginary", "_Noreturn", "_Static_assert", "_Thread_local"};

// asm and typeof are keywords in avr-gcc's and Arduino's default gnu11.
const char *const kGnuKeywords[] = {"asm", "typeof", "typeof_unqual"};

// Those of C++20 that C does not have, its alternative tokens included.
const char *const kCxxKeywords[] = {
    "alignas",     "alignof",      "and",       "and_eq",     "bitand",      "bitor",        "bool",
    "catch",       "char8_t",      "char16_t",  "char32_t",   "class",       "compl",        "concept",
    "consteval",   "constexpr",    "constinit", "const_cast", "co_await",    "co_return",    "co_yield",
    "decltype",    "delete",       "dynamic_cast", "explicit", "export",     "false",        "friend",
    "mutable",     "namespace",    "new",       "noexcept",   "not",         "not_eq",       "nullptr",
    "operator",    "or",           "or_eq",     "private",    "protected",   "public",       "reinterpret_cast",
    "requires",    "static_assert", "static_cast", "template", "this",       "thread_local", "throw",
    "true",        "try",          "typeid",    "typename",   "using",       "virtual",      "wchar_t",
    "xor",         "xor_eq"};

const char *const kStddefNames[] = {"NULL", "offsetof", "size_t", "ptrdiff_t", "max_align_t", "nullptr_t"};

// The names that AddWidthNames cannot build from its widths of 8, 16, 32 and 64, among them the
// 24-bit types.
const char *const kStdintOthers[] = {"intptr_t",    "uintptr_t",    "intmax_t",     "uintmax_t",  "INTPTR_MIN",
                                     "INTPTR_MAX",  "UINTPTR_MAX",  "INTMAX_MIN",   "INTMAX_MAX", "UINTMAX_MAX",
                                     "PTRDIFF_MIN", "PTRDIFF_MAX",  "SIG_ATOMIC_MIN", "SIG_ATOMIC_MAX",
                                     "SIZE_MAX",    "WCHAR_MIN",    "WCHAR_MAX",    "WINT_MIN",   "WINT_MAX",
                                     "INTMAX_C",    "UINTMAX_C",    "int24_t",      "uint24_t",   "INT24_MIN",
                                     "INT24_MAX",   "UINT24_MAX"};

const char *const kInttypesOthers[] = {"imaxdiv_t",   "imaxabs",      "imaxdiv", "strtoimax", "strtoumax",
                                       "wcstoimax",   "wcstoumax",    "int_farptr_t", "uint_farptr_t"};

const char *const kPgmspaceNames[] = {
    "PROGMEM",       "PGM_P",          "PGM_VOID_P",    "memccpy_P",    "memchr_P",      "memcmp_P",
    "memcmp_PF",     "memcpy_P",       "memcpy_PF",     "memmem_P",     "memrchr_P",     "strcasecmp_P",
    "strcasecmp_PF", "strcasestr_P",   "strcat_P",      "strcat_PF",    "strchr_P",      "strchrnul_P",
    "strcmp_P",      "strcmp_PF",      "strcpy_P",      "strcpy_PF",    "strcspn_P",     "strlcat_P",
    "strlcat_PF",    "strlcpy_P",      "strlcpy_PF",    "strlen_P",     "strlen_PF",     "strncasecmp_P",
    "strncasecmp_PF", "strncat_P",     "strncat_PF",    "strncmp_P",    "strncmp_PF",    "strncpy_P",
    "strncpy_PF",    "strnlen_P",      "strnlen_PF",    "strpbrk_P",    "strrchr_P",     "strsep_P",
    "strspn_P",      "strstr_P",       "strstr_PF",     "strtok_P",     "strtok_rP"};

// Every name the decoder header declares, and those it is to declare for
// the QOA codec and for data read through a source.
const char *const kDecoderNames[] = {
    "QUENDREL_DECODER_H",  "QUENDREL_PCM",          "QUENDREL_ULAW",        "QUENDREL_IMA_ADPCM",
    "QUENDREL_QOA",        "QUENDREL_PART_BYTES",   "QUENDREL_OBJECT_BYTES", "QUENDREL_FAR_ADDRESS",
    "QUENDREL_READ_FAR",
    "QUENDREL_READ_FAR_WORD", "QUENDREL_TABLE",     "QUENDREL_TABLE_AT",    "quendrel_table_at",
    "QUENDREL_TABLE_WORD", "QUENDREL_ULAW_KIND",    "QUENDREL_PCM16_KIND",
    "QUENDREL_PCM8_KIND",  "quendrel_sound",        "quendrel_reader",      "quendrel_ima_state",
    "quendrel_stream",     "quendrel_source",       "quendrel_seek",        "quendrel_start_reader",
    "quendrel_find_part",  "quendrel_fetch_group",  "quendrel_next",        "quendrel_ulaw",
    "quendrel_block_frames", "quendrel_frames_held", "quendrel_ima_run",     "quendrel_ima_steps",     "quendrel_plain_sample", "quendrel_plain_run",
    "quendrel_decode_at",  "quendrel_decode",       "quendrel_stream_start", "quendrel_stream_read",
    "QUENDREL_QOA_FRAME_FRAMES", "quendrel_qoa_state", "quendrel_qoa_frame_bytes", "quendrel_next_big16",
    "quendrel_qoa_nudge",  "quendrel_qoa_run",      "quendrel_qoa_residuals", "QUENDREL_SOURCE_BUFFER",
    "QUENDREL_NO_SOURCE",  "quendrel_fill_window",
    "quendrel_next_from_source", "quendrel_decode_through", "QUENDREL_NOINLINE", "QUENDREL_ALWAYS_INLINE",
    "quendrel_flash_at",   "quendrel_object_at", "quendrel_ima_nibble", "quendrel_ima_nibbles",
    "quendrel_ima_at",     "QUENDREL_IMA_AT",       "QUENDREL_IMA_BYTE",     "QUENDREL_IMA_PAST"};

// Maps a name to its owner's text. The pointer itself matters: IsCIdentifier recognises a C
// keyword by comparing it with kCKeyword, so keywords must be added with that array and not with
// an equal string.
typedef std::unordered_map<std::string, const char *> ReservedTable;

// The array's size is deduced from the argument, so a list can grow without a count to update.
// emplace keeps an existing entry, so a name found in two lists stays with the owner added first.
template <size_t N>
void Add(ReservedTable *table, const char *const (&names)[N], const char *owner) {
  for (const char *name : names) table->emplace(name, owner);
}

// <stdint.h>'s exact-, least- and fast-width names and <inttypes.h>'s
// format macros, made from their parts.
void AddWidthNames(ReservedTable *table) {
  static const char *const kWidths[] = {"8", "16", "32", "64"};
  static const char *const kKinds[] = {"", "_LEAST", "_FAST"};
  for (const char *width : kWidths) {
    for (const char *kind : kKinds) {
      // The types use the kind in lower case and the limits in capitals: _LEAST with 8 gives
      // int_least8_t here and INT_LEAST8_MAX below.
      std::string lower = kind;
      for (char &c : lower) c = (char)tolower((unsigned char)c);
      table->emplace("int" + lower + width + "_t", kStdint);
      table->emplace("uint" + lower + width + "_t", kStdint);
      table->emplace(std::string("INT") + kind + width + "_MIN", kStdint);
      table->emplace(std::string("INT") + kind + width + "_MAX", kStdint);
      table->emplace(std::string("UINT") + kind + width + "_MAX", kStdint);
      // The format macros have no underscore before the kind, so one character is skipped: PRId,
      // _LEAST and 8 give PRIdLEAST8. The empty kind must not be skipped into, as that would step
      // past its terminator; it gives PRId8.
      for (const char *format : {"PRId", "PRIi", "PRIo", "PRIu", "PRIx", "PRIX", "SCNd", "SCNi", "SCNo", "SCNu",
                                 "SCNx"})
        table->emplace(format + std::string(kind + (kind[0] ? 1 : 0)) + width, kInttypes);
    }
    // The constant macros exist for the plain widths and not for the least and fast kinds, hence
    // their place outside the inner loop.
    table->emplace(std::string("INT") + width + "_C", kStdint);
    table->emplace(std::string("UINT") + width + "_C", kStdint);
  }
  for (const char *format : {"PRId", "PRIi", "PRIo", "PRIu", "PRIx", "PRIX", "SCNd", "SCNi", "SCNo", "SCNu", "SCNx"}) {
    table->emplace(format + std::string("MAX"), kInttypes);
    table->emplace(format + std::string("PTR"), kInttypes);
  }
}

// The order decides which owner a message names if lists ever overlap, since earlier entries win.
// A new list takes effect only once it is added here.
ReservedTable MakeReservedTable() {
  ReservedTable table;
  Add(&table, kCKeywords, kCKeyword);
  Add(&table, kGnuKeywords, kGnuKeyword);
  Add(&table, kCxxKeywords, kCxxKeyword);
  table.emplace("std", kCxxNamespace);
  Add(&table, kStddefNames, kStddef);
  AddWidthNames(&table);
  Add(&table, kStdintOthers, kStdint);
  Add(&table, kInttypesOthers, kInttypes);
  Add(&table, kPgmspaceNames, kPgmspace);
  Add(&table, kDecoderNames, kDecoder);
  table.emplace("BYTE", kElementType);
  table.emplace("main", kEntryPoint);
  return table;
}

// Built at the first call and then shared; the language makes the initialisation of a local static
// happen once even if threads arrive together.
const ReservedTable &Reserved() {
  static const ReservedTable table = MakeReservedTable();
  return table;
}

// message must have room for ERROR_TEXT_CAPACITY characters; longer text is cut and still
// terminated. The text goes through "%s" because it can quote what the user typed, where a % would
// otherwise be read as a format.
void Say(char *message, const std::string &text) { snprintf(message, ERROR_TEXT_CAPACITY, "%s", text.c_str()); }

// The table's own entries, without the rule for the compiler's names.
// The player's and the AVR output's headers keep every name of their own
// prefixes: their macros make functions whose names the header's text does
// not spell out, and the next voice kind joins them without a table's edit.
const char kPlayer[] = "a name of the player header";
const char kAvrPwm[] = "a name of the AVR PWM header";
// Matched from the start of a name and with regard to case, which is why each prefix appears in
// both spellings. A longer name such as quendrel_player_loud is reserved too.
const struct {
  const char *Prefix;
  const char *Owner;
} kReservedPrefixes[] = {{"quendrel_player", kPlayer}, {"QUENDREL_PLAYER", kPlayer},
                         {"quendrel_avr_pwm", kAvrPwm}, {"QUENDREL_AVR_PWM", kAvrPwm}};

// Looks for the exact name first and then for the prefixes, and returns null when neither claims
// it. The owner's text is static, so callers may keep the pointer.
const char *ListedOwner(const std::string &name) {
  const ReservedTable &table = Reserved();
  const auto found = table.find(name);
  if (found != table.end()) return found->second;
  for (const auto &each : kReservedPrefixes)
    if (name.compare(0, strlen(each.Prefix), each.Prefix) == 0) return each.Owner;
  return nullptr;
}

// The owner of a name that a sound's or a prefix's name gives: the table's,
// or the compiler's for a double underscore. (Its names begin as the name
// does, so a name the rule lets through, _kick, gives _KICK_RATE, which no
// compiler declares.)
const char *GivenNameOwner(const std::string &name) {
  // Catches the name "_", which passes as an identifier and is too short for the rule in
  // IsReservedCName, but gives __NUM_ELEMENTS.
  if (name.compare(0, 2, "__") == 0) return kCompiler;
  return ListedOwner(name);
}

// The check of a name and of the names it gives against the table.
int CheckNames(const char *name, const std::vector<WrittenCName> &names, char *message) {
  // Must come first: it is also what stops a null name before the code below builds strings from
  // it. The quoted text is cut to 100 characters so that the explanation after it still has room.
  if (!IsCIdentifier(name)) {
    Say(message, "'" + std::string(name ? name : "").substr(0, 100) +
                     "' is not a C identifier (letters, digits and '_', not a digit first, not a keyword, at most 63 "
                     "characters)");
    return 0;
  }
  const char *owner = nullptr;
  if (IsReservedCName(name, &owner)) {
    Say(message, std::string("'") + name + "' is " + owner);
    return 0;
  }
  // A free name can still give a taken one: with C_NAME_SOUND, quendrel gives the descriptor
  // quendrel_sound, which the decoder header declares. The name itself is also in the list and is
  // skipped, having just passed the stricter test.
  for (const WrittenCName &each : names) {
    if (each.Name == name) continue;
    if ((owner = GivenNameOwner(each.Name)) != nullptr) {
      Say(message, std::string("'") + name + "' gives " + each.What + " " + each.Name + ", " + owner);
      return 0;
    }
  }
  return 1;
}

}  // namespace

// Null and over-long text give 0, and so does empty text, whose terminator fails the test of the
// first character. The ranges are spelled out rather than left to isalpha, so the answer does not
// depend on the locale.
int IsCIdentifier(const char *text) {
  if (!text || strlen(text) > C_NAME_LONGEST) return 0;
  const char *p = text;
  if (!((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || *p == '_')) return 0;
  for (; *p; ++p)
    if (!((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') || *p == '_'))
      return 0;
  // C's keywords are not its identifiers.
  return ListedOwner(text) != kCKeyword;
}

// name must not be null. The name itself comes first, from the form with an empty suffix. Numbered
// parts are added for the AVR use when there are at least two: kick with 3 parts also gives
// kick_0, kick_1 and kick_2, while 0 or 1 adds none.
std::vector<WrittenCName> SoundCNames(const char *name, CNameUse use, size_t parts) {
  std::vector<WrittenCName> names;
  const std::string own = name;
  const std::string upper = UpperCase(name);
  for (const SoundForm &form : kSoundForms)
    if (form.Uses & (1u << use)) names.push_back({(form.Upper ? upper : own) + form.After, form.What});
  if (use == C_NAME_AVR_SOUND && parts > 1)
    for (size_t part = 0; part < parts; ++part) names.push_back({own + "_" + std::to_string(part), "a part of the data"});
  return names;
}

// A null prefix gives SOUND_KICK for kick; the prefix effects gives EFFECTS_KICK.
std::string BankIndexCName(const char *prefix, const char *soundName) {
  return (prefix ? UpperCase(prefix) + "_" : std::string("SOUND_")) + UpperCase(soundName);
}

// A null prefix stands for the default bank: quendrel_bank, quendrel_bank_index,
// QUENDREL_BANK_COUNT and quendrel_bank_source.
std::vector<WrittenCName> BankCNames(const char *prefix) {
  const std::string table = prefix ? prefix : "quendrel_bank";
  return {{table, "the bank's table"},
          {table + "_index", "the enum of the bank's indices"},
          {UpperCase(table.c_str()) + "_COUNT", "the bank's count"},
          {table + "_source", "the bank's source"}};
}

// owner must point to a variable; it is set to null when the result is 0. The table is asked
// before the underscore rule, so _Bool is reported as a C keyword rather than as the compiler's.
// _kick passes, its second character being neither an underscore nor a capital.
int IsReservedCName(const std::string &name, const char **owner) {
  if ((*owner = ListedOwner(name)) != nullptr) return 1;
  if (name.size() >= 2 && name[0] == '_' && (name[1] == '_' || (name[1] >= 'A' && name[1] <= 'Z'))) {
    *owner = kCompiler;
    return 1;
  }
  return 0;
}

int CheckSoundCName(const char *name, CNameUse use, char *message) {
  // The names are derived only from a valid identifier, because SoundCNames cannot take null;
  // CheckNames then repeats the test and writes the message. With a part count of 0, names of
  // numbered parts are not looked at here, but TakeSoundCNames does check them.
  return CheckNames(name, IsCIdentifier(name) ? SoundCNames(name, use, 0) : std::vector<WrittenCName>(), message);
}

int CheckBankPrefixCName(const char *prefix, char *message) {
  // A null prefix is refused here, although BankCNames would take it as the default bank.
  return CheckNames(prefix, IsCIdentifier(prefix) ? BankCNames(prefix) : std::vector<WrittenCName>(), message);
}

// Records without checking: a name already present keeps its earlier holder and nothing is
// reported.
void TakeBankCNames(CFileNames *file, const char *prefix) {
  for (const WrittenCName &each : BankCNames(prefix)) file->Taken.emplace(each.Name, std::make_pair("the bank", each.What));
}

// Tests all the names before recording the first, so a refused sound leaves the file's record as
// it was. owner is the text by which later messages refer to this sound.
int TakeSoundCNames(CFileNames *file, const char *name, CNameUse use, size_t parts, const char *prefix,
                    const std::string &owner, char *message) {
  std::vector<WrittenCName> names = SoundCNames(name, use, parts);
  if (!CheckNames(name, names, message)) return 0;
  // Added after CheckNames, and last, because the loop below recognises the index by its being the
  // final element. Anything appended after it would take over its reserved-name test.
  names.push_back({BankIndexCName(prefix, name), "the index"});
  for (const WrittenCName &each : names) {
    // Catches names that differ only in case: after kick, the name Kick is free itself but gives
    // KICK_NUM_ELEMENTS again.
    const auto taken = file->Taken.find(each.Name);
    if (taken != file->Taken.end()) {
      const std::string &other = taken->second.first;
      // "the bank" is compared with the text TakeBankCNames stores, so the two must stay the same.
      // A bank's entry already says whose it is, as in "the bank's count"; a sound's entry needs
      // its owner added.
      const std::string theirs = std::string(taken->second.second) + (other == "the bank" ? "" : " of " + other);
      const std::string ours = each.Name == name ? "the name " + each.Name
                                                 : "the name " + std::string(name) + " gives " + each.What + " " +
                                                       each.Name + ", which";
      Say(message, ours + " is " + theirs);
      return 0;
    }
    // The index is the bank's alone; the sound's own names were checked above.
    const char *reservedBy = &each == &names.back() ? GivenNameOwner(each.Name) : nullptr;
    // Prefix and name can be harmless apart and clash together: int8 and max give INT8_MAX, a name
    // of <stdint.h>.
    if (reservedBy) {
      Say(message, "the name " + std::string(name) + " gives the index " + each.Name + ", " + reservedBy);
      return 0;
    }
  }
  for (const WrittenCName &each : names) file->Taken.emplace(each.Name, std::make_pair(owner, each.What));
  return 1;
}
