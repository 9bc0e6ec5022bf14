/*
 * Gathers text in memory and passes it to WriteFile in large pieces. BeginText has to come first
 * and EndText last, because pending bytes reach the file only through a flush. The comment-block
 * writers and text helpers all end in Append, which flushes whenever the buffer fills. A failed
 * write sticks in the sink: later appends do nothing and EndText returns 0, so one check at the
 * end covers them all.
 */
#include "c_text.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "c_source_writer.h"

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
  out->Block = GlobalAlloc(GMEM_FIXED, kTextBufferBytes);
  if (out->Block) {
    // GMEM_FIXED makes the handle the memory's own address, so it needs no GlobalLock.
    out->Buffer = (char *)out->Block;
    out->Capacity = kTextBufferBytes;
  } else {
    out->Buffer = out->Spare;
    out->Capacity = sizeof out->Spare;
  }
}

int EndText(TextSink *out) {
  int ok = Flush(out);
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

// Used stays as it is: the caller adds the bytes it really put there, before any other call on the
// sink.
char *Reserve(TextSink *out, DWORD bytes) {
  if (out->Failed) return nullptr;
  if (out->Capacity - out->Used < bytes && !Flush(out)) return nullptr;
  return out->Buffer + out->Used;
}

// Text longer than the buffer goes out in pieces: 5000 bytes into an empty 4096-byte buffer are
// copied as 4096, flushed, then 904. If that flush fails, Failed ends the loop.
void Append(TextSink *out, const char *text, size_t length) {
  while (length > 0 && !out->Failed) {
    DWORD room = out->Capacity - out->Used;
    if (room == 0) {
      Flush(out);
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
  AppendText(out, PathFindFileNameA(path));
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

std::string IncludeGuard(LPCSTR path) {
  std::string guard;
  for (const char *p = PathFindFileNameA(path); *p; ++p)
    guard += isalnum((unsigned char)*p) ? (char)toupper((unsigned char)*p) : '_';
  // A macro name can't begin with a digit: 8bit.h gives INCLUDE_8BIT_H.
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
