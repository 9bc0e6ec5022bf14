#include "wav_writer.h"

#include <string.h>

#include "byte_cursor.h"
#include "riff_id.h"
#include "safe_save.h"
#include "wav_reader.h"

namespace {

const LONG kHeaderSize = 44;
// Sample bytes one file may hold: the header, the pad byte and every offset
// stay within a signed 32-bit size.
const DWORD kLargestData = 0x7FFFFFFFu - 64;

// 1 when the record can be written as a 44-byte-header PCM file. A mix always
// starts at byte 44 and is plain 8- or 16-bit PCM, also when its original was
// in the extensible format whose tag it carries over: it is written as PCM.
int HasPcmLayout(const SoundData *sound) {
  if (sound->DataOffset != kHeaderSize) return 0;
  return sound->wFormatTag == WAVE_FORMAT_PCM_TAG || sound->wFormatTag == WAVE_FORMAT_EXTENSIBLE_TAG;
}

int CanWrite(const SoundData *sound) {
  if (!SameRiffId(sound->RiffId, "RIFF") || !SameRiffId(sound->WaveId, "WAVE") ||
      !SameRiffId(sound->FmtId, "FMT "))
    return 0;
  if (!sound->DataFound || !HasPcmLayout(sound)) return 0;
  if (sound->DataSize > kLargestData) return 0;
  return sound->DataSize == 0 || sound->SampleData != nullptr;
}

void BuildFile(BYTE *buffer, const SoundData *sound) {
  DWORD pad = sound->DataSize & 1u;
  LONG cursor = 0;
  WriteBytes(buffer, &cursor, sound->RiffId, 4);
  WriteU32(buffer, &cursor, 36 + sound->DataSize + pad);
  WriteBytes(buffer, &cursor, sound->WaveId, 4);
  WriteBytes(buffer, &cursor, sound->FmtId, 4);
  WriteU32(buffer, &cursor, 16);
  WriteU16(buffer, &cursor, WAVE_FORMAT_PCM_TAG);
  WriteU16(buffer, &cursor, sound->nChannels);
  WriteU32(buffer, &cursor, sound->nSamplesPerSec);
  WriteU32(buffer, &cursor, sound->nAvgBytesPerSec);
  WriteU16(buffer, &cursor, sound->nBlockAlign);
  WriteU16(buffer, &cursor, sound->wBitsPerSample);
  WriteBytes(buffer, &cursor, sound->DataId, 4);
  WriteU32(buffer, &cursor, sound->DataSize);
  if (sound->DataSize) WriteBytes(buffer, &cursor, sound->SampleData, (int)sound->DataSize);
  if (pad) buffer[cursor] = 0;
}


// Only the whole of it counts as written: a short write is a failure.
int WriteAll(HANDLE file, const void *bytes, DWORD count) {
  DWORD written = 0;
  return WriteFile(file, bytes, count, &written, nullptr) && written == count;
}

// The header of a file that holds afterBytes of chunks after its data.
int WriteHeader(HANDLE file, const SoundData *sound, DWORD afterBytes) {
  if (!CanWrite(sound)) return 0;
  BYTE header[kHeaderSize + 1];
  SoundData headerOnly = *sound;
  headerOnly.DataSize = 0;
  BuildFile(header, &headerOnly);
  // The sizes are the whole sound's.
  LONG cursor = 4;
  WriteU32(header, &cursor, 36 + sound->DataSize + (sound->DataSize & 1u) + afterBytes);
  cursor = 40;
  WriteU32(header, &cursor, sound->DataSize);
  return WriteAll(file, header, (DWORD)kHeaderSize);
}

}  // namespace

int WriteWaveHeaderToHandle(HANDLE file, const SoundData *sound) { return WriteHeader(file, sound, 0); }

int WriteWaveWithChunksToHandle(HANDLE file, const SoundData *sound, const BYTE *after, DWORD afterBytes) {
  // A record that cannot be written writes nothing.
  if (!CanWrite(sound) || (afterBytes & 1u) || afterBytes > 0xFFFFu) return 0;
  const BYTE pad = 0;
  return WriteHeader(file, sound, afterBytes) &&
         (sound->DataSize == 0 || WriteAll(file, sound->SampleData, sound->DataSize)) &&
         (!(sound->DataSize & 1u) || WriteAll(file, &pad, 1)) && (afterBytes == 0 || WriteAll(file, after, afterBytes));
}

int WriteWaveToHandle(HANDLE file, const SoundData *sound) { return WriteWaveWithChunksToHandle(file, sound, nullptr, 0); }

int WriteWaveSaved(HANDLE file, LPCSTR, void *sound) { return WriteWaveToHandle(file, (const SoundData *)sound); }

int WriteWaveFile(LPCSTR path, const SoundData *sound, char *reason) {
  // A record that cannot be written, like a write that fails, leaves the
  // target as it was.
  return SaveFileSafely(path, WriteWaveSaved, (void *)sound, reason);
}
