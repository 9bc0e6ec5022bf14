// The text of the C files the writers make: one large buffer that goes to
// WriteFile whole, decimal numbers put together without printf, and the
// pieces every C file shares (the comment block, include guards).
#ifndef QUENDREL_OUTPUT_C_TEXT_H
#define QUENDREL_OUTPUT_C_TEXT_H

#include <stddef.h>

#include <functional>
#include <memory>
#include <string>

#include "kernel.h"

// More than any one element line can take: eight elements of at most 13
// characters and a comment of two indices.
const DWORD kLineReserve = 192;

// The text of one piece made on its own (WriteTextsInPieces), which grows
// as it is written. Its buffer is kept from piece to piece and never
// cleared: only the bytes a piece writes are touched.
struct PieceBuffer {
  std::unique_ptr<char[]> Text;
  size_t Capacity;  // bytes of Text
};

// Text on its way to a file.
struct TextSink {
  HANDLE File;      // target file
  char *Buffer;     // pending text
  DWORD Capacity;   // bytes of Buffer
  DWORD Used;       // pending bytes
  int Failed;       // a write has failed: nothing more is written
  char Spare[4096]; // the buffer when the large one cannot be had
  HGLOBAL Block;    // the large buffer, or null
  PieceBuffer *Growing;  // a piece's own text, grown where a file's sink would write, or null
  PieceBuffer *Slots;    // the pieces' buffers, kept from one run of pieces to the next until EndText, or null
  size_t SlotCount;      // buffers in Slots
};

// Starts text into file, which is open for writing.
void BeginText(TextSink *out, HANDLE file);
// Writes what is pending and releases the buffer: nonzero when every write
// succeeded.
int EndText(TextSink *out);
// Writes what is pending; 0 once a write has failed.
int Flush(TextSink *out);
// Room for at least bytes more characters (bytes <= the spare buffer's size),
// or null once a write has failed.
char *Reserve(TextSink *out, DWORD bytes);
void Append(TextSink *out, const char *text, size_t length);
void AppendText(TextSink *out, const char *text);
void AppendString(TextSink *out, const std::string &text);
// format holds one %lld.
void AppendFormatted(TextSink *out, const char *format, long long value);

// Lines of elements made on every processor: lines lines in pieces of
// kPieceLines, each made by make(piece, firstLine, endLine) into a sink of
// its own that holds kLineReserve bytes a line, and the pieces written to
// out in order as they are done, so that the text is the same as made in
// one run and writing goes on while the next pieces are made. Fewer lines
// than two pieces are made straight into out, in one call. A piece that
// cannot have its buffer fails the text as a failed write does. Where out's
// file is saved by a save that compares first (compare_ahead.h), each piece
// is compared on the thread that made it, and only one that differs is
// written.
const size_t kPieceLines = 8192;
void WriteLinesInPieces(TextSink *out, size_t lines,
                        const std::function<void(TextSink *piece, size_t firstLine, size_t endLine)> &make);

// Texts of any length made on every processor: count texts, each made by
// make(piece, index) into a sink of its own that grows as it is written,
// and written to out in order as they are done, as WriteLinesInPieces
// writes its pieces. For many small texts (the sounds of a bank): lines made
// in pieces inside a text are made there in one run.
void WriteTextsInPieces(TextSink *out, size_t count, const std::function<void(TextSink *piece, size_t index)> &make);

// The comment block's opening lines, up to and with the FileName line, which
// holds the last component of path.
void WriteCommentHead(TextSink *out, LPCSTR path);
// The comment block's lines up to the Bits/Sample line; the FileName line
// holds the last component of path.
void WriteCommentTop(TextSink *out, LPCSTR path, int interleaved, int isSigned, long long channels,
                     long long frames, long long bits);
// The comment block's last line.
void WriteCommentEnd(TextSink *out);

// The include guard of a header: its file name in upper case, every ASCII
// character that cannot be part of a macro name turned into '_', every
// other character spelt UXXXX or UXXXXXXXX by its code point (a byte that
// is not UTF-8 XHH).
std::string IncludeGuard(LPCSTR path);
// A name in upper case, for its macros.
std::string UpperCase(const char *name);

extern const char kDigitPairs[];

inline int DigitCount(unsigned value) {
  if (value < 10) return 1;
  if (value < 100) return 2;
  if (value < 1000) return 3;
  if (value < 10000) return 4;
  if (value < 100000) return 5;
  if (value < 1000000) return 6;
  if (value < 10000000) return 7;
  if (value < 100000000) return 8;
  if (value < 1000000000) return 9;
  return 10;
}

// Writes the decimal digits of value at p; returns their count.
inline int PutDigits(char *p, unsigned value) {
  const int n = DigitCount(value);
  char *at = p + n;
  while (value >= 100) {
    unsigned pair = (value % 100) * 2;
    value /= 100;
    *--at = kDigitPairs[pair + 1];
    *--at = kDigitPairs[pair];
  }
  if (value >= 10) {
    *--at = kDigitPairs[value * 2 + 1];
    *--at = kDigitPairs[value * 2];
  } else {
    *--at = (char)('0' + value);
  }
  return n;
}

// "%3d": right-aligned in at least three characters, the sign counted.
inline int PutPadded3(char *p, int value) {
  const unsigned magnitude = value < 0 ? 0u - (unsigned)value : (unsigned)value;
  const int length = DigitCount(magnitude) + (value < 0);
  char *at = p;
  for (int pad = length; pad < 3; ++pad) *at++ = ' ';
  if (value < 0) *at++ = '-';
  at += PutDigits(at, magnitude);
  return (int)(at - p);
}

// "// first-last" and the line end.
inline int PutLineComment(char *p, long long first, long long last) {
  char *start = p;
  *p++ = '/';
  *p++ = '/';
  *p++ = ' ';
  p += PutDigits(p, (unsigned)first);
  *p++ = '-';
  p += PutDigits(p, (unsigned)last);
  *p++ = '\r';
  *p++ = '\n';
  return (int)(p - start);
}

#endif
