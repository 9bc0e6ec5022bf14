// The binary image of a bank's sounds and the C that reads it.
#include "bank_image.h"

#include <string.h>

#include "c_text.h"
#include "file_names.h"
#include "target_c_parts.h"

namespace {

// Turns a bank's sounds into a binary image laid out at aligned offsets, or into the C unit or
// header that describes that image. Each of the three writers works out the layout anew through
// LayBankImage, so image and text agree only when they are given the same entries, order and
// alignment. A layout that cannot be made returns 0 before anything reaches the file. The text
// writers fill a TextSink between BeginText and EndText and return what EndText reports.
int WriteAll(HANDLE file, const uint8_t *bytes, size_t count) {
  while (count > 0) {
    // WriteFile counts in a DWORD, so the size is cut to at most 1 MiB before the cast: 2.5 MiB
    // goes out as 1, 1 and 0.5.
    const DWORD piece = count > (1u << 20) ? (DWORD)(1u << 20) : (DWORD)count;
    DWORD written = 0;
    if (!WriteFile(file, bytes, piece, &written, nullptr) || written != piece) return 0;
    bytes += piece;
    count -= piece;
  }
  return 1;
}

std::string SourceDeclaration(const BankText *bank) {
  return "/* The image's reader: set read and context before a sound of the image is decoded. */\r\n"
         "extern struct quendrel_source " + BankSourceName(bank) + ";\r\n";
}

}  // namespace

int LayBankImage(const BankText *bank, std::vector<uint32_t> *offsets, uint32_t *bytes) {
  // An alignment of 0 counts as 1, as the rounding divides by it; the 64-bit sum lets the limit
  // check see a total past 4 GiB.
  const unsigned long long align = bank->Align ? bank->Align : 1;
  unsigned long long at = 0;
  offsets->clear();
  for (const BankEntry &entry : bank->Entries) {
    // Rounds up to a multiple: 10 with an alignment of 4 gives (10 + 3) / 4 * 4 = 12, and 12 stays
    // 12.
    at = (at + align - 1) / align * align;
    // Tests the sound's end, so its offset and the total both fit 32 bits. On failure offsets
    // holds just the sounds before this one and *bytes is untouched.
    if (at + entry.Sound->Bytes > 0xFFFFFFFFull) return 0;
    offsets->push_back((uint32_t)at);
    at += entry.Sound->Bytes;
  }
  *bytes = (uint32_t)at;
  return 1;
}

std::string BankSourceName(const BankText *bank) { return BankTableName(bank) + "_source"; }

int WriteBankImageToHandle(HANDLE file, const BankText *bank) {
  std::vector<uint32_t> offsets;
  uint32_t bytes = 0;
  if (!LayBankImage(bank, &offsets, &bytes)) return 0;
  // A gap is at most Align - 1 bytes, so one buffer of Align zeros covers each of them.
  const std::vector<uint8_t> zeros(bank->Align > 1 ? bank->Align : 1, 0);
  uint32_t at = 0;
  for (size_t i = 0; i < bank->Entries.size(); ++i) {
    if (!WriteAll(file, zeros.data(), offsets[i] - at)) return 0;
    const EncodedSound *sound = bank->Entries[i].Sound;
    if (!WriteAll(file, sound->Data, sound->Bytes)) return 0;
    at = offsets[i] + (uint32_t)sound->Bytes;
  }
  return 1;
}

int WriteImageBankSourceToHandle(HANDLE file, LPCSTR path, const BankText *bank) {
  std::vector<uint32_t> offsets;
  uint32_t bytes = 0;
  if (!LayBankImage(bank, &offsets, &bytes)) return 0;
  TextSink out;
  BeginText(&out, file);
  WriteBankComment(&out, path, bank);
  WriteTargetIncludes(&out, bank->Target);
  const char *decoder = bank->DecoderPath ? FileNamePart(bank->DecoderPath) : TARGET_C_DEFAULT_DECODER;
  AppendString(&out, std::string("#include \"") + decoder + "\"\r\n\r\n");
  // Each declared extern first, as the sounds are.
  AppendString(&out, WithCLinkage(SourceDeclaration(bank)));
  AppendString(&out, "struct quendrel_source " + BankSourceName(bank) + " = {0, 0};\r\n\r\n");
  for (size_t i = 0; i < bank->Entries.size(); ++i) {
    const TargetCOptions options = BankEntryOptions(bank, bank->Entries[i]);
    WriteBankEntryComment(&out, bank->Entries[i]);
    WriteImageSoundDefinitions(&out, bank->Entries[i].Sound, &options, offsets[i], BankSourceName(bank));
    AppendText(&out, "\r\n");
  }
  WriteBankTable(&out, bank);
  return EndText(&out);
}

int WriteImageBankHeaderToHandle(HANDLE file, LPCSTR path, const BankText *bank) {
  std::vector<uint32_t> offsets;
  uint32_t bytes = 0;
  if (!LayBankImage(bank, &offsets, &bytes)) return 0;
  TextSink out;
  BeginText(&out, file);
  BeginBankHeader(&out, path, bank);
  if (bank->HasUnit)
    AppendText(&out, "/* Defined in the decoder header. */\r\nstruct quendrel_sound;\r\nstruct quendrel_source;\r\n\r\n");
  for (size_t i = 0; i < bank->Entries.size(); ++i) {
    const TargetCOptions options = BankEntryOptions(bank, bank->Entries[i]);
    WriteBankEntryComment(&out, bank->Entries[i]);
    WriteImageSoundDeclarations(&out, bank->Entries[i].Sound, &options, offsets[i], bank->HasUnit);
  }
  WriteBankIndexEnum(&out, bank);
  if (bank->HasUnit)
    AppendString(&out, "extern " + BankTableDeclarator(bank) + ";\r\n" + SourceDeclaration(bank) + "\r\n");
  EndBankHeader(&out);
  return EndText(&out);
}
