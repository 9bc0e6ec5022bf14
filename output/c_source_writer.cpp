// The C source writer. A marked section of an hour-long file is hundreds of
// millions of elements, gigabytes of text, so the writer does not call printf
// per element: it builds the text itself in one large buffer that goes to
// WriteFile whole. For long 8- and 16-bit sections the "%3d" text of every
// value a sample can hold is made once, in cells of eight characters, so that
// an element is one copy of a cell; the comments' indices are stepped as
// decimal text instead of divided out each line.
//
// What keeps it exact: the plain writer in
// output/testing/c_source_reference.cpp, one fprintf per fragment, is the
// definition; c_source_writer_test holds the two byte for byte on long and
// random sections of every width and layout, and output_bench measures them
// side by side.

#include "c_source_writer.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "c_text.h"
#include "safe_save.h"

int (*ExportClock)(struct tm *when) = nullptr;
int ExportWithoutDate = 0;

namespace {

template <int Bytes>
inline int LoadStored(const BYTE *p) {
  if (Bytes == 1) return p[0];
  if (Bytes == 2) return (short)(unsigned short)(p[0] | (p[1] << 8));
  if (Bytes == 3) return ((p[0] | (p[1] << 8) | (p[2] << 16)) ^ 0x800000) - 0x800000;
  return 0;
}

// The "%3d" text of every value an 8- or 16-bit sample can hold, indexed by
// the stored bits, each in a cell of 8 characters: an element is then one
// copy of a cell.
struct NumberTable {
  char Text[65536][8];  // the text, left-aligned in the cell
};

// The length of "%3d" of a value of at most five digits. Worked out from the
// value rather than looked up beside its text, so that where the next
// element goes never waits for a table read.
inline int Padded3Length(int value) {
  return 3 + (value >= 1000) + (value >= 10000) + (value <= -100) + (value <= -1000) +
         (value <= -10000);
}

// Below this many elements formatting each one beats making the table.
const long long kTableElements = 65536;

NumberTable *MakeNumberTable(int bytes, int bits, int isSigned) {
  NumberTable *table = (NumberTable *)GlobalAlloc(GMEM_FIXED, sizeof(NumberTable));
  if (!table) return nullptr;
  const int entries = bytes == 1 ? 256 : 65536;
  for (int i = 0; i < entries; ++i) {
    int stored = bytes == 1 ? i : (short)(unsigned short)i;
    char text[16];
    int length = PutPadded3(text, ExportValue(stored, bits, isSigned));
    memset(table->Text[i], ' ', 8);
    memcpy(table->Text[i], text, (size_t)length);
  }
  return table;
}

// An element index kept as decimal text, stepped without division.
struct DecimalText {
  char Digits[16];  // the digits, left-aligned
  int Length;       // how many
};

void SetDecimal(DecimalText *text, unsigned long long value) {
  char reversed[20];
  int n = 0;
  do {
    reversed[n++] = (char)('0' + value % 10);
    value /= 10;
  } while (value);
  for (int i = 0; i < n; ++i) text->Digits[i] = reversed[n - 1 - i];
  text->Length = n;
}

inline void AddDecimal(DecimalText *text, int step) {
  int carry = step;
  for (int i = text->Length - 1; carry && i >= 0; --i) {
    int digit = text->Digits[i] - '0' + carry;
    text->Digits[i] = (char)('0' + digit % 10);
    carry = digit / 10;
  }
  if (carry) {
    memmove(text->Digits + 1, text->Digits, (size_t)text->Length);
    text->Digits[0] = (char)('0' + carry);
    text->Length++;
  }
}

// Small tables for the "%3d" text of any value from -65535 to 65535, which
// stay in the first-level cache where a table of every 16-bit value would
// not: a value of three or more digits is its hundreds from one table and
// its last two digits from the pairs; a value of -99 to 99 is always three
// characters, the padding included.
struct CompactNumbers {
  char Hundreds[656][4];       // the digits of 1 to 655
  BYTE HundredsLength[656];    // how many
  char Small[199][4];          // "%3d" of -99 to 99
};

void MakeCompactNumbers(CompactNumbers *numbers) {
  memset(numbers, ' ', sizeof numbers->Hundreds + sizeof numbers->Small);
  for (unsigned h = 1; h < 656; ++h) numbers->HundredsLength[h] = (BYTE)PutDigits(numbers->Hundreds[h], h);
  numbers->HundredsLength[0] = 0;
  for (int v = -99; v <= 99; ++v) PutPadded3(numbers->Small[v + 99], v);
}

// The "%3d" text of value at p; returns its length.
inline int PutCompact(char *p, int value, const CompactNumbers &numbers) {
  if (value >= -99 && value <= 99) {
    memcpy(p, numbers.Small[value + 99], 4);
    return 3;
  }
  const int negative = value < 0;
  const unsigned magnitude = negative ? 0u - (unsigned)value : (unsigned)value;
  const unsigned hundreds = magnitude / 100, rest = magnitude - hundreds * 100;
  char *at = p;
  *at = '-';
  at += negative;
  memcpy(at, numbers.Hundreds[hundreds], 4);
  at += numbers.HundredsLength[hundreds];
  memcpy(at, kDigitPairs + 2 * rest, 2);
  return (int)(at + 2 - p);
}

template <int Bytes>
inline unsigned StoredBits(const BYTE *p) {
  return Bytes == 1 ? p[0] : (unsigned)(p[0] | (p[1] << 8));
}

// Lines firstLine .. endLine - 1 of the element lines below.
template <int Bytes>
void WriteElementLines(TextSink *out, const BYTE *first, long long stride, long long count, size_t firstLine,
                       size_t endLine, int bits, int isSigned, const NumberTable *table,
                       const CompactNumbers *compact, long long firstElement = 0) {
  const long long from = (long long)firstLine * 8;
  const long long to = (long long)endLine * 8 < count ? (long long)endLine * 8 : count;
  // first is element firstElement: the array's first, or a piece's.
  const BYTE *p = first ? first + (from - firstElement) * stride : nullptr;
  DecimalText firstIndex, lastIndex;  // the comment's indices of a full line
  SetDecimal(&firstIndex, (unsigned long long)from);
  SetDecimal(&lastIndex, (unsigned long long)from + 7);
  for (long long lineFirst = from; lineFirst < to; lineFirst += 8) {
    char *text = Reserve(out, kLineReserve);
    if (!text) return;
    char *at = text;
    long long lineEnd = count - lineFirst < 8 ? count : lineFirst + 8;
    if (Bytes == 1 || Bytes == 2) {
      if ((table || compact) && lineEnd < count) {
        for (int i = 0; i < 8; ++i, p += stride) {
          if (Bytes == 2 && compact) {
            at += PutCompact(at, ExportValue(LoadStored<Bytes>(p), bits, isSigned), *compact);
          } else if (Bytes == 1 && !isSigned && bits == 8) {
            // 0 to 255 in "%3d" is always three characters: every element
            // of the line has its place from the start.
            memcpy(at, table->Text[StoredBits<Bytes>(p)], 4);
            at += 3;
          } else {
            memcpy(at, table->Text[StoredBits<Bytes>(p)], 8);
            at += Padded3Length(ExportValue(LoadStored<Bytes>(p), bits, isSigned));
          }
          at[0] = ',';
          at[1] = ' ';
          at += 2;
        }
        memcpy(at, "// ", 3);
        memcpy(at + 3, firstIndex.Digits, sizeof firstIndex.Digits);
        at += 3 + firstIndex.Length;
        *at++ = '-';
        memcpy(at, lastIndex.Digits, sizeof lastIndex.Digits);
        at += lastIndex.Length;
        at[0] = '\r';
        at[1] = '\n';
        at += 2;
        out->Used += (DWORD)(at - text);
        AddDecimal(&firstIndex, 8);
        AddDecimal(&lastIndex, 8);
        continue;
      }
    }
    for (long long i = lineFirst; i < lineEnd; ++i, p += stride) {
      at += PutPadded3(at, ExportValue(LoadStored<Bytes>(p), bits, isSigned));
      if (i + 1 < count) {
        at[0] = ',';
        at[1] = ' ';
      } else {
        at[0] = '}';
        at[1] = ';';
      }
      at += 2;
    }
    at += PutLineComment(at, lineFirst, lineEnd - 1);
    out->Used += (DWORD)(at - text);
  }
}

// Element lines of one array of count elements, the first at first and the
// next stride bytes further on; Bytes is the sound's bytes per stored sample
// (0 for widths whose samples read as 0). With a table (8 bits only) the
// texts come from it; 16-bit texts are put together from compact tables.
// Long arrays are made in pieces on every processor.
template <int Bytes>
void WriteElements(TextSink *out, const BYTE *first, long long stride, long long count, int bits,
                   int isSigned, const NumberTable *table, const CompactNumbers *compact) {
  WriteLinesInPieces(out, (size_t)((count + 7) / 8), [&](TextSink *piece, size_t firstLine, size_t endLine) {
    WriteElementLines<Bytes>(piece, first, stride, count, firstLine, endLine, bits, isSigned, table, compact);
  });
}

// The element lines of one interleaved array whose stored samples come as
// they are made, a piece at a time: whole lines straight from a piece, a
// line that a piece leaves short kept until the next piece's bytes fill it.
struct ProducedLines {
  TextSink *Out;
  long long Count;  // elements of the array
  int Bits;
  int IsSigned;
  const NumberTable *Table;
  const CompactNumbers *Compact;
  long long At;       // elements come so far, the short line's not counted
  BYTE Line[16];      // the short line's stored samples
  long long LineElements;
};

// Lines of elements At .. At + elements - 1, held at data.
template <int Bytes>
void PutProducedLines(ProducedLines *lines, const BYTE *data, long long elements) {
  const size_t firstLine = (size_t)(lines->At / 8), count = (size_t)((elements + 7) / 8);
  const long long firstElement = lines->At;
  WriteLinesInPieces(lines->Out, count, [&](TextSink *piece, size_t first, size_t end) {
    WriteElementLines<Bytes>(piece, data, Bytes, lines->Count, firstLine + first, firstLine + end, lines->Bits,
                             lines->IsSigned, lines->Table, lines->Compact, firstElement);
  });
  lines->At += elements;
}

template <int Bytes>
int TakeStoredBytes(const uint8_t *bytes, size_t count, void *context) {
  ProducedLines *lines = (ProducedLines *)context;
  if (count % Bytes) return 0;  // pieces hold whole samples
  long long elements = (long long)(count / Bytes);
  if (elements > lines->Count - lines->At - lines->LineElements) return 0;
  while (elements > 0) {
    if (lines->LineElements > 0 || elements < 8) {
      long long fill = 8 - lines->LineElements < elements ? 8 - lines->LineElements : elements;
      memcpy(lines->Line + lines->LineElements * Bytes, bytes, (size_t)(fill * Bytes));
      lines->LineElements += fill;
      bytes += fill * Bytes;
      elements -= fill;
      if (lines->LineElements == 8 || lines->At + lines->LineElements == lines->Count) {
        const long long held = lines->LineElements;
        lines->LineElements = 0;
        PutProducedLines<Bytes>(lines, lines->Line, held);
      }
    } else {
      const long long whole = lines->At + elements == lines->Count ? elements : elements - elements % 8;
      PutProducedLines<Bytes>(lines, bytes, whole);
      bytes += whole * Bytes;
      elements -= whole;
    }
  }
  return !lines->Out->Failed;
}

// The array's lines from produce: 0 when it fails or falls short.
int WriteProducedArray(TextSink *out, const SoundData *sound, long long count, int bits, int isSigned,
                       const NumberTable *table, const CompactNumbers *compact, StoredBytesProducer produce,
                       void *context) {
  ProducedLines lines = {out, count, bits, isSigned, table, compact, 0, {0}, 0};
  const int whole = sound->wBitsPerSample == 8 ? produce(context, TakeStoredBytes<1>, &lines)
                                               : produce(context, TakeStoredBytes<2>, &lines);
  if (whole && lines.At == count) return 1;
  out->Failed = 1;
  return 0;
}

void WriteArray(TextSink *out, const SoundData *sound, int channel, int step, LONG firstFrame,
                long long count, int bits, int isSigned, const NumberTable *table,
                const CompactNumbers *compact) {
  const int bytes = sound->wBitsPerSample == 8 || sound->wBitsPerSample == 16 ||
                            sound->wBitsPerSample == 24
                        ? BytesPerSample(sound)
                        : 0;
  const BYTE *first = bytes ? sound->SampleData + SampleOffset(sound, channel, firstFrame) : nullptr;
  const long long stride = (long long)bytes * step;
  switch (bytes) {
    case 1: WriteElements<1>(out, first, stride, count, bits, isSigned, table, nullptr); break;
    case 2: WriteElements<2>(out, first, stride, count, bits, isSigned, nullptr, compact); break;
    case 3: WriteElements<3>(out, first, stride, count, bits, isSigned, nullptr, nullptr); break;
    default: WriteElements<0>(out, first, stride, count, bits, isSigned, nullptr, nullptr); break;
  }
}

void WriteHeader(TextSink *out, LPCSTR path, const SoundData *described, const ExportOptions *options,
                 long long frames) {
  WriteCommentTop(out, path, options->Interleaved, options->Signed, described->nChannels, frames,
                  described->wBitsPerSample);
  WriteCommentEnd(out);
}

// The words of the declarations: "BYTE data[NUM_ELEMENTS]" and its kin.
struct DeclarationWords {
  std::string Type;   // "BYTE", "const uint8_t", ...
  std::string Array;  // the array's name, before any channel number
  std::string Count;  // the count's macro
  int Stdint;         // the file includes <stdint.h>
  int ReadOnly;       // the arrays are const
};

DeclarationWords WordsFor(const CDeclarations *declarations, int bits, int isSigned) {
  DeclarationWords words;
  words.Type = "BYTE";
  words.Array = "data";
  words.Count = "NUM_ELEMENTS";
  words.Stdint = 0;
  words.ReadOnly = 0;
  if (!declarations) return words;
  if (declarations->ExactWidthTypes) {
    words.Stdint = 1;
    if (bits == 8) words.Type = isSigned ? "int8_t" : "uint8_t";
    else if (bits == 16) words.Type = isSigned ? "int16_t" : "uint16_t";
    else words.Type = isSigned ? "int32_t" : "uint32_t";
  }
  if (declarations->ReadOnly) words.Type = "const " + words.Type;
  words.ReadOnly = declarations->ReadOnly != 0;
  if (declarations->Name && declarations->Name[0]) {
    words.Array = declarations->Name;
    words.Count.clear();
    words.Count = UpperCase(declarations->Name) + "_NUM_ELEMENTS";
  }
  return words;
}

// "BYTE data", "BYTE data3": the start of one array's declaration.
std::string ArrayDeclarator(const DeclarationWords &words, int separate, int channel) {
  std::string text = words.Type + " " + words.Array;
  if (separate) text += std::to_string(channel);
  return text;
}

// After the comment block: the include the types need, then an empty line.
void WriteIncludes(TextSink *out, const DeclarationWords &words) {
  if (words.Stdint) AppendText(out, "#include <stdint.h>\r\n");
  AppendText(out, "\r\n");
}

void WriteCount(TextSink *out, const DeclarationWords &words, long long count) {
  AppendString(out, "#define " + words.Count + " " + std::to_string(count) + "\r\n");
  AppendText(out, "\r\n");
}

// const arrays are declared extern before they are defined, as the header
// declares them: compiled as C++ a const array is otherwise the file's own,
// out of reach of the program's other files. size is "[N]".
void WriteConstDeclarations(TextSink *out, const DeclarationWords &words, int arrays, int separate,
                            const std::string &size) {
  if (!words.ReadOnly) return;
  for (int k = 0; k < arrays; ++k) AppendString(out, "extern " + ArrayDeclarator(words, separate, k) + size + ";\r\n");
  AppendText(out, "\r\n");
}

// An empty section still declares its arrays, one placeholder element each,
// so that the file compiles as standard C; the count says 0.
void WriteEmptyBody(TextSink *out, const DeclarationWords &words, int channels, int separate) {
  WriteCount(out, words, 0);
  const int arrays = separate ? channels : 1;
  WriteConstDeclarations(out, words, arrays, separate, "[1]");
  for (int k = 0; k < arrays; ++k) {
    AppendString(out, ArrayDeclarator(words, separate, k) + "[1] = {0};// no samples\r\n");
    if (separate) AppendText(out, "\r\n");
  }
}

// Where the stored samples of a produced sound come from.
struct StoredProduction {
  StoredBytesProducer Produce;
  void *Context;
};

void WriteBody(TextSink *out, const SoundData *sound, const ExportOptions *options, int bits,
               long long frames, const DeclarationWords &words, const StoredProduction *produced = nullptr) {
  const int channels = sound->nChannels;
  const int separate = channels >= 2 && !options->Interleaved;
  const int isSigned = options->Signed != 0;
  if (frames == 0) {
    WriteEmptyBody(out, words, channels, separate);
    return;
  }
  NumberTable *table = nullptr;
  if (sound->wBitsPerSample == 8 && frames * channels >= kTableElements)
    table = MakeNumberTable(BytesPerSample(sound), bits, isSigned);
  CompactNumbers compact;
  const int useCompact = sound->wBitsPerSample == 16 && frames * channels >= 8;
  if (useCompact) MakeCompactNumbers(&compact);
  const std::string opening = "[" + words.Count + "] = {\r\n";
  if (!separate) {
    WriteCount(out, words, frames * channels);
    WriteConstDeclarations(out, words, 1, 0, "[" + words.Count + "]");
    AppendString(out, ArrayDeclarator(words, 0, 0) + opening);
    if (produced)
      WriteProducedArray(out, sound, frames * channels, bits, isSigned, table, useCompact ? &compact : nullptr,
                         produced->Produce, produced->Context);
    else
      WriteArray(out, sound, 0, 1, sound->MarkerStart, frames * channels, bits, isSigned, table,
                 useCompact ? &compact : nullptr);
  } else {
    WriteCount(out, words, frames);
    WriteConstDeclarations(out, words, channels, 1, "[" + words.Count + "]");
    for (int k = 0; k < channels; ++k) {
      AppendString(out, ArrayDeclarator(words, 1, k) + opening);
      WriteArray(out, sound, k, channels, sound->MarkerStart, frames, bits, isSigned, table,
                 useCompact ? &compact : nullptr);
      AppendText(out, "\r\n");
    }
  }
  if (table) GlobalFree(table);
}

void WriteHeaderBody(TextSink *out, LPCSTR path, const SoundData *sound, const ExportOptions *options,
                     long long frames, const DeclarationWords &words) {
  const int channels = sound->nChannels;
  const int separate = channels >= 2 && !options->Interleaved;
  const std::string guard = IncludeGuard(path);
  AppendText(out, "\r\n");
  AppendString(out, "#ifndef " + guard + "\r\n#define " + guard + "\r\n");
  if (words.Stdint) AppendText(out, "\r\n#include <stdint.h>\r\n");
  AppendText(out, "\r\n");
  WriteCount(out, words, frames == 0 ? 0 : separate ? frames : frames * channels);
  // An empty section's arrays hold one placeholder element.
  const std::string size = frames == 0 ? "[1];\r\n" : "[" + words.Count + "];\r\n";
  const int arrays = separate ? channels : 1;
  for (int k = 0; k < arrays; ++k) AppendString(out, "extern " + ArrayDeclarator(words, separate, k) + size);
  AppendText(out, "\r\n");
  AppendString(out, "#endif\r\n");
}

// The section must lie within the frames; an empty one (end just before
// start, as in a sound of no frames) is allowed. Anything else is refused
// before the target is touched.
int SectionFits(const SoundData *sound) {
  const LONG start = sound->MarkerStart, end = sound->MarkerEnd;
  return start >= 0 && end < sound->NumSamples && (long long)end >= (long long)start - 1;
}

// The text both writers share, into an open file; name is the FileName
// line's; body writes what follows the comment block.
template <typename Body>
int WriteTextTo(HANDLE file, LPCSTR name, const SoundData *sound, const ExportOptions *options, Body body) {
  const SoundData *described = options->Sound ? options->Sound : sound;
  const long long frames = (long long)sound->MarkerEnd - sound->MarkerStart + 1;
  TextSink out;
  BeginText(&out, file);
  WriteHeader(&out, name, described, options, frames);
  body(&out, described, frames);
  return EndText(&out);
}

// What a save of a text file hands its writer.
template <typename Body>
struct TextSave {
  const SoundData *Sound;
  const ExportOptions *Options;
  Body *Write;
};

template <typename Body>
int WriteSavedText(HANDLE file, LPCSTR path, void *context) {
  TextSave<Body> *save = (TextSave<Body> *)context;
  return WriteTextTo(file, path, save->Sound, save->Options, *save->Write);
}

// Saves the text at path through SaveFileSafely: a failed write leaves the
// file that was there as it was.
template <typename Body>
int WriteTextFile(LPCSTR path, const SoundData *sound, const ExportOptions *options, Body body,
                  char *reason = nullptr) {
  if (reason) reason[0] = '\0';
  if (!path || !sound || !options || !SectionFits(sound)) return 0;
  TextSave<Body> save = {sound, options, &body};
  return SaveFileSafely(path, WriteSavedText<Body>, &save, reason);
}

}  // namespace

int ExportValue(int stored, int bits, int isSigned) {
  switch (bits) {
    case 8: return isSigned ? stored - 128 : stored;
    case 16: return isSigned ? stored : stored + 32768;
    case 24: return isSigned ? stored : stored + 8388608;
    default: return stored;
  }
}

void FormatExportDate(char *text, int capacity, const struct tm *when) {
  static const char *const kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char *const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (!text || capacity <= 0) return;
  int hour = when->tm_hour;
  const char *marker = hour >= 12 ? "PM" : "AM";
  if (hour > 12) hour -= 12;
  else if (hour == 0) hour = 12;
  const char *day = when->tm_wday >= 0 && when->tm_wday < 7 ? kDays[when->tm_wday] : "???";
  const char *month = when->tm_mon >= 0 && when->tm_mon < 12 ? kMonths[when->tm_mon] : "???";
  snprintf(text, (size_t)capacity, "%s %s %02d %02d:%02d:%02d %s", day, month, when->tm_mday, hour,
           when->tm_min, when->tm_sec, marker);
}

void ExportDateText(char *text, int capacity) {
  struct tm when;
  memset(&when, 0, sizeof when);
  int known = 0;
  if (ExportClock) {
    known = ExportClock(&when);
  } else {
    time_t now = time(nullptr);
    struct tm *local = localtime(&now);
    if (local) {
      when = *local;
      known = 1;
    }
  }
  if (!known) memset(&when, 0, sizeof when);
  FormatExportDate(text, capacity, &when);
}

int WriteCSource(LPCSTR path, const SoundData *sound, const ExportOptions *options, char *reason) {
  return WriteCSourceDeclared(path, sound, options, nullptr, reason);
}

int WriteCSourceDeclared(LPCSTR path, const SoundData *sound, const ExportOptions *options,
                         const CDeclarations *declarations, char *reason) {
  return WriteTextFile(path, sound, options, [&](TextSink *out, const SoundData *described, long long frames) {
    const DeclarationWords words = WordsFor(declarations, described->wBitsPerSample, options->Signed != 0);
    WriteIncludes(out, words);
    WriteBody(out, sound, options, described->wBitsPerSample, frames, words);
  }, reason);
}

int WriteCSourceToHandle(HANDLE file, LPCSTR name, const SoundData *sound, const ExportOptions *options,
                         const CDeclarations *declarations) {
  if (!name || !sound || !options || !SectionFits(sound)) return 0;
  return WriteTextTo(file, name, sound, options, [&](TextSink *out, const SoundData *described, long long frames) {
    const DeclarationWords words = WordsFor(declarations, described->wBitsPerSample, options->Signed != 0);
    WriteIncludes(out, words);
    WriteBody(out, sound, options, described->wBitsPerSample, frames, words);
  });
}

int WriteProducedCSourceToHandle(HANDLE file, LPCSTR name, const SoundData *sound, const ExportOptions *options,
                                 const CDeclarations *declarations, StoredBytesProducer produce, void *context) {
  if (!name || !sound || !options || !SectionFits(sound) || !produce) return 0;
  if ((sound->wBitsPerSample != 8 && sound->wBitsPerSample != 16) ||
      (sound->nChannels >= 2 && !options->Interleaved))
    return 0;
  const StoredProduction produced = {produce, context};
  return WriteTextTo(file, name, sound, options, [&](TextSink *out, const SoundData *described, long long frames) {
    const DeclarationWords words = WordsFor(declarations, described->wBitsPerSample, options->Signed != 0);
    WriteIncludes(out, words);
    WriteBody(out, sound, options, described->wBitsPerSample, frames, words, &produced);
  });
}

int WriteCHeader(LPCSTR path, const SoundData *sound, const ExportOptions *options,
                 const CDeclarations *declarations) {
  return WriteTextFile(path, sound, options, [&](TextSink *out, const SoundData *described, long long frames) {
    const DeclarationWords words = WordsFor(declarations, described->wBitsPerSample, options->Signed != 0);
    WriteHeaderBody(out, path, sound, options, frames, words);
  });
}

int WriteCHeaderToHandle(HANDLE file, LPCSTR name, const SoundData *sound, const ExportOptions *options,
                         const CDeclarations *declarations) {
  if (!name || !sound || !options || !SectionFits(sound)) return 0;
  return WriteTextTo(file, name, sound, options, [&](TextSink *out, const SoundData *described, long long frames) {
    const DeclarationWords words = WordsFor(declarations, described->wBitsPerSample, options->Signed != 0);
    WriteHeaderBody(out, name, sound, options, frames, words);
  });
}
