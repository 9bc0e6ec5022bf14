#include "c_text.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "c_source_writer.h"
#include "compare_ahead.h"
#include "file_names.h"
#include "parallel_work.h"

namespace {

// The text goes out through one buffer handed to WriteFile whole.
const DWORD kTextBufferBytes = 1u << 20;

}  // namespace

// Two characters for each value from 0 to 99, found at twice the value: 47 is at offsets 94 and
// 95.
const char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

void BeginText(TextSink *out, HANDLE file) {
  out->File = file;
  out->Used = 0;
  out->Failed = 0;
  out->Growing = nullptr;
  out->Slots = nullptr;
  out->SlotCount = 0;
  out->Block = GlobalAlloc(GMEM_FIXED, kTextBufferBytes);
  if (out->Block) {
    out->Buffer = (char *)out->Block;
    out->Capacity = kTextBufferBytes;
  } else {
    out->Buffer = out->Spare;
    out->Capacity = sizeof out->Spare;
  }
}

int EndText(TextSink *out) {
  int ok = Flush(out);
  delete[] out->Slots;
  out->Slots = nullptr;
  out->SlotCount = 0;
  if (out->Block) GlobalFree(out->Block);
  out->Block = nullptr;
  out->Buffer = out->Spare;
  out->Capacity = sizeof out->Spare;
  return ok;
}

int Flush(TextSink *out) {
  if (out->Failed) return 0;
  DWORD done = 0;
  while (done < out->Used) {
    DWORD written = 0;
    // WriteFile may take fewer bytes than asked, hence the loop; a success with 0 bytes counts as
    // failure, or the loop would never end.
    if (!WriteFile(out->File, out->Buffer + done, out->Used - done, &written, nullptr) || written == 0) {
      out->Failed = 1;
      return 0;
    }
    done += written;
  }
  out->Used = 0;
  return 1;
}

namespace {

// Room for bytes more: a file's sink writes what is pending, a piece's grows.
int MakeRoom(TextSink *out, DWORD bytes) {
  PieceBuffer *piece = out->Growing;
  if (!piece) return Flush(out);
  unsigned long long wanted = 2ull * piece->Capacity;
  if (wanted < (unsigned long long)out->Used + bytes) wanted = (unsigned long long)out->Used + bytes;
  // A piece's text is one write: it stays within what a DWORD counts, and
  // what the process can address.
  if (wanted > 0xFFFFFFFFull) wanted = 0xFFFFFFFFull;
  const size_t capacity = wanted <= (size_t)-1 ? (size_t)wanted : (size_t)-1;
  char *grown = capacity - out->Used >= bytes ? new (std::nothrow) char[capacity] : nullptr;
  if (!grown) {
    out->Failed = 1;
    return 0;
  }
  memcpy(grown, out->Buffer, out->Used);
  piece->Text.reset(grown);
  piece->Capacity = capacity;
  out->Buffer = grown;
  out->Capacity = (DWORD)capacity;
  return 1;
}

}  // namespace

char *Reserve(TextSink *out, DWORD bytes) {
  if (out->Failed) return nullptr;
  if (out->Capacity - out->Used < bytes && !MakeRoom(out, bytes)) return nullptr;
  return out->Buffer + out->Used;
}

void Append(TextSink *out, const char *text, size_t length) {
  while (length > 0 && !out->Failed) {
    DWORD room = out->Capacity - out->Used;
    if (room == 0) {
      MakeRoom(out, length < 65536 ? (DWORD)length : 65536u);
      continue;
    }
    DWORD part = length < room ? (DWORD)length : room;
    memcpy(out->Buffer + out->Used, text, part);
    out->Used += part;
    text += part;
    length -= part;
  }
}

void AppendText(TextSink *out, const char *text) { Append(out, text, strlen(text)); }

void AppendString(TextSink *out, const std::string &text) { Append(out, text.data(), text.size()); }

void AppendFormatted(TextSink *out, const char *format, long long value) {
  char line[128];
  int length = snprintf(line, sizeof line, format, value);
  // snprintf returns the length the whole text needs, even when cut, so it is limited to the 127
  // characters line can hold.
  if (length > 0) Append(out, line, (size_t)length < sizeof line ? (size_t)length : sizeof line - 1);
}

namespace {

// Writes length bytes at text after what is pending.
int WriteAfterPending(TextSink *out, const char *text, size_t length) {
  if (!Flush(out)) return 0;
  while (length > 0) {
    const DWORD part = length < (1u << 30) ? (DWORD)length : (1u << 30);
    DWORD written = 0;
    if (!WriteFile(out->File, text, part, &written, nullptr) || written == 0) {
      out->Failed = 1;
      return 0;
    }
    text += written;
    length -= written;
  }
  return 1;
}

// A piece's text, and whether its buffer could be had.
struct PieceText {
  PieceBuffer Buffer;
  DWORD Used;
  int Made;
  int Held;  // the file a save compares with holds the text where it goes
};

// Where each piece's text goes in a file whose writes are held against the
// file there: the pieces' lengths as they are made, and the place of every
// piece whose pieces before are all made.
struct PiecePlaces {
  std::mutex Lock;
  std::condition_variable Known;
  std::vector<unsigned long long> Start;  // the place of each piece, and of the end
  std::vector<DWORD> Length;              // each piece's bytes, once made
  std::vector<char> Made;
  size_t Placed;                          // the pieces whose place is known
};

// Records a made piece's length, and waits until its place is known.
unsigned long long PlaceOf(PiecePlaces *places, size_t piece, DWORD length) {
  std::unique_lock<std::mutex> hold(places->Lock);
  places->Length[piece] = length;
  places->Made[piece] = 1;
  const size_t before = places->Placed;
  while (places->Placed < places->Made.size() && places->Made[places->Placed]) {
    places->Start[places->Placed + 1] = places->Start[places->Placed] + places->Length[places->Placed];
    ++places->Placed;
  }
  if (places->Placed > before) places->Known.notify_all();
  // The pieces before this one were taken before it, and are being made.
  while (places->Placed <= piece) places->Known.wait(hold);
  return places->Start[piece];
}

// The pieces made on every processor, each by make(sink, piece) into a sink
// of its own that starts with room for reserve(piece) bytes (and grows
// past them if it must), and written to out in order. A save that compares
// first has each piece compared where it goes on the thread that made it,
// once the pieces before it are made, and only a piece that differs is
// written (and compared again) in order.
void WritePieces(TextSink *out, size_t pieces, const std::function<size_t(size_t piece)> &reserve,
                 const std::function<void(TextSink *sink, size_t piece)> &make) {
  unsigned long long place = 0;
  if (!Flush(out)) return;
  std::unique_ptr<PiecePlaces> places;
  if (ComparesAhead(out->File, &place)) {
    places.reset(new (std::nothrow) PiecePlaces);
    if (places) {
      places->Start.assign(pieces + 1, 0);
      places->Length.assign(pieces, 0);
      places->Made.assign(pieces, 0);
      places->Start[0] = place;
      places->Placed = 0;
    }
  }
  // Two slots a thread keep every thread busy while the writer catches up.
  // Their buffers stay with the file's sink for its next run of pieces (a
  // text written as its data is made runs one for every piece of data), so
  // that their pages are had once.
  std::vector<PieceText> slots(2 * (size_t)WorkThreads());
  for (PieceText &slot : slots) slot.Buffer.Capacity = 0;
  if (out->SlotCount < slots.size()) {
    delete[] out->Slots;
    out->Slots = new (std::nothrow) PieceBuffer[slots.size()]();
    out->SlotCount = out->Slots ? slots.size() : 0;
  }
  for (size_t i = 0; i < out->SlotCount && i < slots.size(); ++i) slots[i].Buffer = std::move(out->Slots[i]);
  RunOrderedPieces(
      pieces, (unsigned)slots.size(),
      [&](size_t piece, unsigned slot) {
        PieceText &text = slots[slot];
        text.Made = 0;
        text.Held = 0;
        text.Used = 0;
        const size_t needed = reserve(piece);
        if (text.Buffer.Capacity < needed) {
          text.Buffer.Text.reset(new (std::nothrow) char[needed]);
          text.Buffer.Capacity = text.Buffer.Text ? needed : 0;
        }
        if (text.Buffer.Text) {
          TextSink sink;
          memset(&sink, 0, sizeof sink);
          sink.File = INVALID_HANDLE_VALUE;
          sink.Buffer = text.Buffer.Text.get();
          sink.Capacity = (DWORD)text.Buffer.Capacity;
          sink.Growing = &text.Buffer;
          make(&sink, piece);
          text.Used = sink.Used;
          text.Made = !sink.Failed;
        }
        // Every piece is placed, made or not, so that none waits for it.
        if (places) {
          const unsigned long long at = PlaceOf(places.get(), piece, text.Used);
          text.Held = text.Made && ExistingHoldsAt(out->File, at, text.Buffer.Text.get(), text.Used);
        }
      },
      [&](size_t piece, unsigned slot) {
        const PieceText &text = slots[slot];
        if (!text.Made) {
          out->Failed = 1;
          return 0;
        }
        if (text.Held && TakeHeldBytes(out->File, places->Start[piece], text.Used)) return 1;
        return WriteAfterPending(out, text.Buffer.Text.get(), text.Used);
      });
  for (size_t i = 0; i < out->SlotCount && i < slots.size(); ++i) out->Slots[i] = std::move(slots[i].Buffer);
}

// A text piece's first room: most of a bank's sounds fit, and a larger one
// grows.
constexpr size_t kTextPieceStart = 256 * 1024;

}  // namespace

void WriteLinesInPieces(TextSink *out, size_t lines,
                        const std::function<void(TextSink *piece, size_t firstLine, size_t endLine)> &make) {
  if (out->Failed) return;
  const size_t pieces = (lines + kPieceLines - 1) / kPieceLines;
  // Inside a piece of its own the lines are made there.
  if (pieces < 2 || out->Growing) {
    make(out, 0, lines);
    return;
  }
  auto endOf = [lines](size_t piece) { return (piece + 1) * kPieceLines < lines ? (piece + 1) * kPieceLines : lines; };
  // Room for every line: a piece never grows.
  WritePieces(
      out, pieces, [&](size_t piece) { return (endOf(piece) - piece * kPieceLines) * kLineReserve; },
      [&](TextSink *sink, size_t piece) { make(sink, piece * kPieceLines, endOf(piece)); });
}

void WriteTextsInPieces(TextSink *out, size_t count, const std::function<void(TextSink *piece, size_t index)> &make) {
  if (out->Failed) return;
  if (count < 2 || out->Growing) {
    for (size_t index = 0; index < count && !out->Failed; ++index) make(out, index);
    return;
  }
  WritePieces(out, count, [](size_t) { return kTextPieceStart; }, make);
}

void WriteCommentHead(TextSink *out, LPCSTR path) {
  AppendText(out, "/**********************************************************************\r\n");
  AppendText(out, "* Written by Quendrel\r\n");
  if (!ExportWithoutDate) {
    char date[128];
    ExportDateText(date, sizeof date);
    AppendText(out, "* Date:\t\t\t\t");
    AppendText(out, date);
    AppendText(out, "\r\n");
  }
  // The name is appended as it is, however long.
  AppendText(out, "* FileName:\t\t\t");
  AppendText(out, FileNamePart(path));
  AppendText(out, "\r\n");
}

void WriteCommentTop(TextSink *out, LPCSTR path, int interleaved, int isSigned, long long channels,
                     long long frames, long long bits) {
  WriteCommentHead(out, path);
  AppendText(out, interleaved ? "* Interleaved:\t\tYes\r\n" : "* Interleaved:\t\tNo\r\n");
  AppendText(out, isSigned ? "* Signed:\t\t\tYes\r\n" : "* Signed:\t\t\tNo\r\n");
  AppendFormatted(out, "* No. of channels:\t%lld\r\n", channels);
  AppendFormatted(out, "* No. of samples:\t%lld\r\n", frames);
  AppendFormatted(out, "* Bits/Sample:\t\t%lld\r\n", bits);
}

void WriteCommentEnd(TextSink *out) {
  AppendText(out, "**********************************************************************/\r\n");
}

namespace {

// The character of UTF-8 that starts at text, its length into *length; 0
// when the bytes there are not UTF-8 (one byte is then taken).
unsigned long Utf8Character(const unsigned char *text, int *length) {
  *length = 1;
  int extra = text[0] >= 0xF0 && text[0] <= 0xF4 ? 3 : text[0] >= 0xE0 ? 2 : text[0] >= 0xC2 ? 1 : 0;
  if (extra == 0 || text[0] > 0xF4) return 0;
  unsigned long character = text[0] & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    if ((text[i] & 0xC0) != 0x80) return 0;
    character = character << 6 | (text[i] & 0x3F);
  }
  static const unsigned long lowest[] = {0, 0x80, 0x800, 0x10000};
  if (character < lowest[extra] || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) return 0;
  *length = extra + 1;
  return character;
}

}  // namespace

std::string IncludeGuard(LPCSTR path) {
  std::string guard;
  const unsigned char *p = (const unsigned char *)FileNamePart(path);
  while (*p) {
    if (*p < 0x80) {
      guard += isalnum(*p) ? (char)toupper(*p) : '_';
      ++p;
      continue;
    }
    // Each letter beyond ASCII is spelt as C spells it in a universal
    // character name, so that names of other scripts keep guards of their
    // own; a byte that is not UTF-8 is spelt by its value.
    int length = 1;
    unsigned long character = Utf8Character(p, &length);
    char spelt[16];
    if (character == 0) snprintf(spelt, sizeof spelt, "X%02X", *p);
    else if (character <= 0xFFFF) snprintf(spelt, sizeof spelt, "U%04lX", character);
    else snprintf(spelt, sizeof spelt, "U%08lX", character);
    guard += spelt;
    p += length;
  }
  if (guard.empty() || isdigit((unsigned char)guard[0])) guard = "INCLUDE_" + guard;
  return guard;
}

std::string UpperCase(const char *name) {
  std::string text;
  // The cast keeps bytes above 127 from reaching toupper as negative values, which it doesn't
  // accept.
  for (const char *p = name; *p; ++p) text += (char)toupper((unsigned char)*p);
  return text;
}
