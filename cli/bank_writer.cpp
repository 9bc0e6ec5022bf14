// The C unit of a bank and its header.
#include "bank_writer.h"

#include <string.h>

#include "c_names.h"
#include "c_source_writer.h"
#include "c_text.h"
#include "file_names.h"
#include "target_c_parts.h"

// Turns a BankText into the text of one C unit or of its header, appended to a TextSink with CR LF
// line ends. WriteBankSourceToHandle and WriteBankHeaderToHandle drive the other functions between
// BeginText and EndText, and return what EndText returns. Both take the table, index and count
// names from the same three functions, so a unit and a header made from one BankText agree. What
// is written for a single sound goes through BankEntryOptions to the target's writer. The BankText
// is only read, but its strings must stay alive throughout, as the options point into them.
std::string BankTableName(const BankText *bank) { return bank->Prefix ? bank->Prefix : "quendrel_bank"; }

std::string BankIndexName(const BankText *bank, const std::string &soundName) {
  // The prefix is passed on as it is, null included; the defaults for the table and the count are
  // chosen in this file instead.
  return BankIndexCName(bank->Prefix, soundName.c_str());
}

std::string BankCountName(const BankText *bank) {
  // The prefix "drums" gives DRUMS_COUNT.
  return bank->Prefix ? UpperCase(bank->Prefix) + "_COUNT" : std::string("QUENDREL_BANK_COUNT");
}

void WriteBankComment(TextSink *out, LPCSTR path, const BankText *bank) {
  WriteCommentHead(out, path);
  AppendFormatted(out, "* Sounds:\t\t\t%lld\r\n", (long long)bank->Entries.size());
  AppendString(out, std::string("* Target:\t\t\t") + CTargetName(bank->Target) + "\r\n");
  if (bank->ImagePath) {
    AppendString(out, std::string("* Image:\t\t\t") + FileNamePart(bank->ImagePath) + "\r\n");
    AppendFormatted(out, "* Alignment:\t\t%lld bytes\r\n", (long long)bank->Align);
  }
  WriteCommentEnd(out);
  AppendText(out, "\r\n");
}

// The result borrows entry.Name and the bank's DecoderPath, so it may be used only while both live
// unchanged.
TargetCOptions BankEntryOptions(const BankText *bank, const BankEntry &entry) {
  TargetCOptions options;
  // Options not set below are read by the target's writer as zero or null, so the structure must
  // be cleared first.
  memset(&options, 0, sizeof options);
  options.Target = bank->Target;
  options.Name = entry.Name.c_str();
  options.DecoderPath = bank->DecoderPath;
  options.LoopStart = entry.Loop.Start;
  options.LoopEnd = entry.Loop.End;
  return options;
}

// One line naming the sound, its file and its format above its definitions.
void WriteBankEntryComment(TextSink *out, const BankEntry &entry) {
  const EncodedSound *sound = entry.Sound;
  // A file name holding "*/" would end the comment early.
  std::string file = entry.File;
  for (size_t at = file.find("*/"); at != std::string::npos; at = file.find("*/", at + 3)) file.insert(at + 1, "\\");
  std::string line = "/* " + entry.Name + ": " + file + ", " + std::to_string(sound->Rate) + " Hz, " +
                     std::to_string(sound->Channels) + (sound->Channels == 1 ? " channel, " : " channels, ") +
                     std::to_string(sound->Bits) + " bits, " + SoundCodecName(sound->Codec) + " */\r\n";
  AppendString(out, line);
}

void WriteBankIndexEnum(TextSink *out, const BankText *bank) {
  AppendString(out, "#define " + BankCountName(bank) + " " + std::to_string(bank->Entries.size()) + "\r\n\r\n");
  AppendString(out, "enum " + BankTableName(bank) + "_index {\r\n");
  // Each index is written with its number, the position of the sound in Entries; WriteBankTable
  // walks the same order, so an index picks its own descriptor.
  for (size_t i = 0; i < bank->Entries.size(); ++i)
    AppendString(out, "\t" + BankIndexName(bank, bank->Entries[i].Name) + " = " + std::to_string(i) +
                          (i + 1 < bank->Entries.size() ? ",\r\n" : "\r\n"));
  AppendText(out, "};\r\n\r\n");
}

// The declarations must end with a line break, as the #ifdef that follows has to start a line.
std::string WithCLinkage(const std::string &declarations) {
  return "#ifdef __cplusplus\r\nextern \"C\" {\r\n#endif\r\n" + declarations +
         "#ifdef __cplusplus\r\n}\r\n#endif\r\n\r\n";
}

void WriteBankTable(TextSink *out, const BankText *bank) {
  // The count macro must come first, as the table's declarator uses it as the array size.
  WriteBankIndexEnum(out, bank);
  // Declared extern first, as each sound is.
  AppendString(out, WithCLinkage("extern " + BankTableDeclarator(bank) + ";\r\n"));
  // In C++ a const object at file level is private to its unit unless declared extern before; the
  // declaration above keeps the table linkable from both languages.
  AppendString(out, BankTableDeclarator(bank) + " = {\r\n");
  for (size_t i = 0; i < bank->Entries.size(); ++i)
    AppendString(out, "\t&" + bank->Entries[i].Name + "_sound" + (i + 1 < bank->Entries.size() ? ",\r\n" : "\r\n"));
  AppendText(out, "};\r\n");
}

// Shared by the extern declarations and the definition, so type and size cannot differ. The second
// const makes the pointers themselves constant too.
std::string BankTableDeclarator(const BankText *bank) {
  return "const struct quendrel_sound *const " + BankTableName(bank) + "[" + BankCountName(bank) + "]";
}

namespace {

// A sound whose data's lines are too few to be made in pieces of their own.
bool IsShortBankEntry(const BankEntry &entry) { return entry.Sound->Bytes < 2 * 8 * kPieceLines; }

}  // namespace

int WriteBankSourceToHandle(HANDLE file, LPCSTR path, const BankText *bank) {
  TextSink out;
  BeginText(&out, file);
  WriteBankComment(&out, path, bank);
  WriteTargetIncludes(&out, bank->Target);
  // Just the file's name is included, without its folder, so the C compiler has to find the header
  // by its own search.
  const char *decoder = bank->DecoderPath ? FileNamePart(bank->DecoderPath) : TARGET_C_DEFAULT_DECODER;
  AppendString(&out, std::string("#include \"") + decoder + "\"\r\n\r\n");
  // Writes to the sink it is given, not to out, because short sounds are written into separate
  // pieces that may be made at the same time.
  auto writeEntry = [bank](TextSink *sink, const BankEntry &entry) {
    const TargetCOptions options = BankEntryOptions(bank, entry);
    WriteBankEntryComment(sink, entry);
    WriteTargetSoundDefinitions(sink, entry.Sound, &options);
    AppendText(sink, "\r\n");
  };
  // A sound whose lines are made in one run is one text of a run of such
  // sounds made on every processor; a longer one makes its own lines in
  // pieces on every processor.
  const std::vector<BankEntry> &entries = bank->Entries;
  // Sizes short, short, long, short give a run of entries 0 to 1, then entry 2 alone, then a run
  // of entry 3. Each turn moves first on by at least one.
  for (size_t first = 0; first < entries.size();) {
    size_t end = first;
    while (end < entries.size() && IsShortBankEntry(entries[end])) ++end;
    if (end == first) {
      writeEntry(&out, entries[first++]);
      continue;
    }
    // The index counts from the start of the run. The lambda sees first by reference, so first may
    // move on only after this call.
    WriteTextsInPieces(&out, end - first,
                       [&](TextSink *piece, size_t index) { writeEntry(piece, entries[first + index]); });
    first = end;
  }
  // Last, because the table takes the address of every descriptor defined above.
  WriteBankTable(&out, bank);
  return EndText(&out);
}

// Leaves the include guard and the extern "C" block open; EndBankHeader has to close them after
// the declarations.
void BeginBankHeader(TextSink *out, LPCSTR path, const BankText *bank) {
  const std::string guard = IncludeGuard(path);
  WriteBankComment(out, path, bank);
  AppendString(out, "#ifndef " + guard + "\r\n#define " + guard + "\r\n\r\n");
  WriteTargetIncludes(out, bank->Target);
  AppendText(out, "\r\n#ifdef __cplusplus\r\nextern \"C\" {\r\n#endif\r\n\r\n");
}

// Closes in reverse order of opening: the linkage block, then the guard.
void EndBankHeader(TextSink *out) { AppendText(out, "#ifdef __cplusplus\r\n}\r\n#endif\r\n\r\n#endif\r\n"); }

int WriteBankHeaderToHandle(HANDLE file, LPCSTR path, const BankText *bank) {
  TextSink out;
  BeginText(&out, file);
  BeginBankHeader(&out, path, bank);
  // An incomplete type is enough for extern declarations and pointers, so the header can be
  // included without the decoder header.
  AppendText(&out, "/* Defined in the decoder header. */\r\nstruct quendrel_sound;\r\n\r\n");
  for (const BankEntry &entry : bank->Entries) {
    const TargetCOptions options = BankEntryOptions(bank, entry);
    WriteBankEntryComment(&out, entry);
    WriteTargetSoundDeclarations(&out, entry.Sound, &options);
  }
  WriteBankIndexEnum(&out, bank);
  // Needs no WithCLinkage, as BeginBankHeader has already opened the extern "C" block.
  AppendString(&out, "extern " + BankTableDeclarator(bank) + ";\r\n\r\n");
  EndBankHeader(&out);
  return EndText(&out);
}
