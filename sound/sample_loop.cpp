#include "sample_loop.h"

#include <string.h>

#include "byte_cursor.h"
#include "riff_id.h"

namespace {

// Offsets within a smpl chunk's body.
const DWORD kSamplePeriod = 8;    // nanoseconds a frame
const DWORD kUnityNote = 12;      // the MIDI note played at the file's own pitch
const DWORD kLoopCount = 28;      // loops that follow the sampler's fields
const DWORD kFirstLoop = 36;      // the first loop: id, type, start, end, fraction, play count
const DWORD kLoopBytes = 24;      // and sampler data of the size after the count

// The 32-bit field at offset of the image: chunks after the data of a
// mapped image may lie beyond a LONG cursor's reach.
DWORD FieldAt(const BYTE *image, unsigned long long offset) {
  LONG cursor = 0;
  return ReadU32(image + offset, &cursor);
}

// The first loop of a body that states size bytes, of which present are in
// the file, into the record; 0 when it has none. A chunk that states fewer
// bytes than its loops and sampler data take is malformed and holds none (as
// the widely used readers refuse it); a file cut short within the loop's
// start and end leaves them unread.
int TakeLoop(SoundData *sound, const BYTE *image, unsigned long long body, DWORD size, unsigned long long present) {
  if (size < kFirstLoop || present < kFirstLoop) return 0;
  const unsigned long long loops = FieldAt(image, body + kLoopCount);
  const unsigned long long samplerData = FieldAt(image, body + kLoopCount + 4);
  if (loops == 0 || kFirstLoop + loops * kLoopBytes + samplerData > size || present < kFirstLoop + 16) return 0;
  // Past the loop's id and type.
  const DWORD first = FieldAt(image, body + kFirstLoop + 8);
  const DWORD last = FieldAt(image, body + kFirstLoop + 12);
  if (first > last) return 0;
  sound->LoopFound = 1;
  sound->LoopFirst = first;
  sound->LoopLast = last;
  return 1;
}

}  // namespace

void ReadSampleLoop(SoundData *sound, const BYTE *image, DWORD length) {
  sound->LoopFound = 0;
  sound->LoopFirst = 0;
  sound->LoopLast = 0;
  if (!image || length < 12) return;
  // The chunks of the RIFF form, as far as the file holds them: a RIFF size
  // that states more (a file cut short) or is unknown is bounded by the file.
  unsigned long long cursor = 12;
  while (cursor + 8 <= length) {
    const char *id = (const char *)image + cursor;
    const DWORD size = FieldAt(image, cursor + 4);
    const unsigned long long body = cursor + 8;
    // Of several smpl chunks the last counts, as the widely used readers
    // take it.
    if (SameRiffId(id, "SMPL") && !TakeLoop(sound, image, body, size, length - body)) {
      sound->LoopFound = 0;
      sound->LoopFirst = 0;
      sound->LoopLast = 0;
    }
    // A data chunk of unknown size (a writer streaming to a pipe) runs to
    // the end of the file: nothing follows it.
    if (SameRiffId(id, "DATA") && (size == 0 || size == 0xFFFFFFFFu)) return;
    cursor = body + size + (size & 1u);
  }
}

void MakeSampleLoopBody(BYTE *body, DWORD rate, DWORD first, DWORD last) {
  memset(body, 0, SAMPLE_LOOP_CHUNK_BODY);
  LONG cursor = (LONG)kSamplePeriod;
  WriteU32(body, &cursor, rate ? (DWORD)((1000000000ull + rate / 2) / rate) : 0);
  cursor = (LONG)kUnityNote;
  WriteU32(body, &cursor, 60);  // middle C: the sound plays at its own pitch
  cursor = (LONG)kLoopCount;
  WriteU32(body, &cursor, 1);
  cursor = (LONG)kFirstLoop + 8;  // loop id 0, type 0 (forward)
  WriteU32(body, &cursor, first);
  WriteU32(body, &cursor, last);
}

void MakeSampleLoopChunk(BYTE *chunk, DWORD rate, DWORD first, DWORD last) {
  LONG cursor = 0;
  WriteBytes(chunk, &cursor, "smpl", 4);
  WriteU32(chunk, &cursor, SAMPLE_LOOP_CHUNK_BODY);
  MakeSampleLoopBody(chunk + cursor, rate, first, last);
}
