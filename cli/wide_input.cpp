#include "wide_input.h"

#include <math.h>
#include <string.h>

#include "byte_cursor.h"
#include "riff_id.h"
#include "sample_loop.h"
#include "wav_reader.h"

namespace {

// The float sub-format {00000003-0000-0010-8000-00AA00389B71}.
int IsFloatSubFormat(const GUID &format) {
  static const BYTE tail[8] = {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  return format.Data1 == WAVE_FORMAT_IEEE_FLOAT_TAG && format.Data2 == 0 && format.Data3 == 0x0010 &&
         memcmp(format.Data4, tail, 8) == 0;
}

int IsFloatFormat(const SoundData *sound) {
  return sound->wFormatTag == WAVE_FORMAT_IEEE_FLOAT_TAG ||
         (sound->wFormatTag == WAVE_FORMAT_EXTENSIBLE_TAG && sound->cbSize >= 22 && IsFloatSubFormat(sound->SubFormat));
}

// The fmt chunk's fields, from a body of size bytes that lie in the image.
void ReadFormat(const BYTE *image, LONG body, DWORD size, SoundData *sound) {
  LONG cursor = body;
  sound->wFormatTag = (WORD)ReadU16(image, &cursor);
  sound->nChannels = (WORD)ReadU16(image, &cursor);
  sound->nSamplesPerSec = ReadU32(image, &cursor);
  sound->nAvgBytesPerSec = ReadU32(image, &cursor);
  sound->nBlockAlign = (WORD)ReadU16(image, &cursor);
  sound->wBitsPerSample = (WORD)ReadU16(image, &cursor);
  if (sound->wFormatTag != WAVE_FORMAT_EXTENSIBLE_TAG || size < 40) return;
  sound->cbSize = (WORD)ReadU16(image, &cursor);
  sound->ValidBits = (WORD)ReadU16(image, &cursor);
  sound->ChannelMask = ReadU32(image, &cursor);
  sound->SubFormat.Data1 = ReadU32(image, &cursor);
  sound->SubFormat.Data2 = (WORD)ReadU16(image, &cursor);
  sound->SubFormat.Data3 = (WORD)ReadU16(image, &cursor);
  ReadBytes(image, &cursor, sound->SubFormat.Data4, 8);
}

// The container of a PCM sample in bytes: the block align's share of one
// channel, when the file states one that holds its bits.
int ContainerBytes(const SoundData *sound) {
  if (sound->nChannels == 0 || sound->nBlockAlign % sound->nChannels != 0) return 0;
  return sound->nBlockAlign / sound->nChannels;
}

int IsPcm(const SoundData *sound) {
  return sound->wFormatTag == WAVE_FORMAT_PCM_TAG ||
         (sound->wFormatTag == WAVE_FORMAT_EXTENSIBLE_TAG && sound->ExtIsPcm == 1);
}

// The width a wide sample is read at: 32 or 64 for floats and 32-bit
// integers, the container's bits for narrower samples in a wider one.
int StoredBits(const SoundData *sound) {
  const int bits = sound->wBitsPerSample;
  if (IsFloatFormat(sound) || bits == 32) return bits;
  return ContainerBytes(sound) * 8;
}

// A float sample in 24 bits at scale (8388608 for full scale 1.0), held to
// the range; a sample beyond full scale (an over) that is held so counts in
// *clipped.
int FloatTo24(double value, double scale, size_t *clipped) {
  if (!(value == value)) return 0;  // NaN
  double scaled = floor(value * scale + 0.5);
  // 1.0 itself rounds one step past the top: full scale, not an over.
  if (scaled > 8388607.0) {
    *clipped += value > 1.0;
    return 8388607;
  }
  if (scaled < -8388608.0) {
    ++*clipped;
    return -8388608;
  }
  return (int)scaled;
}

double FloatAt(const BYTE *in, LONG *from, int stored) {
  if (stored == 32) {
    DWORD word = ReadU32(in, from);
    float f;
    memcpy(&f, &word, 4);
    return f;
  }
  unsigned long long low = ReadU32(in, from), high = ReadU32(in, from);
  unsigned long long word = low | high << 32;
  double d;
  memcpy(&d, &word, 8);
  return d;
}

// The scale of a float original's samples in 24 bits: full scale 1.0 at
// 8388608, or, to normalise a sound with overs, a scale that takes its peak
// to the top of the range, so that no over is clipped before the gain of
// the chain can take it back. *gain is the scale against full scale's.
double FloatScale(const SoundData *original, int stored, unsigned long long count, int normalize, double *gain) {
  *gain = 1.0;
  if (!normalize) return 8388608.0;
  double highest = 0.0, lowest = 0.0;
  LONG from = 0;
  for (unsigned long long i = 0; i < count; ++i) {
    const double value = FloatAt(original->SampleData, &from, stored);
    // NaN and the infinities are no level: silence and full scale.
    if (!isfinite(value)) continue;
    if (value > highest) highest = value;
    if (value < lowest) lowest = value;
  }
  if (highest <= 1.0 && lowest >= -1.0) return 8388608.0;
  double scale = highest > 0.0 ? 8388607.0 / highest : 8388608.0;
  if (lowest < 0.0 && 8388608.0 / -lowest < scale) scale = 8388608.0 / -lowest;
  *gain = scale / 8388608.0;
  return scale;
}

}  // namespace

int ParseFloatWave(SoundData *sound, DWORD length) {
  const BYTE *image = sound->FileImage;
  if (length < 12 || !SameRiffId((const char *)image, "RIFF") || !SameRiffId((const char *)image + 8, "WAVE")) return 0;
  LONG cursor = 0;
  ReadBytes(image, &cursor, sound->RiffId, 4);
  sound->RiffSize = (LONG)ReadU32(image, &cursor);
  ReadBytes(image, &cursor, sound->WaveId, 4);
  sound->RiffFound = 1;
  sound->WaveFound = 1;
  // Every read is bounded by the image; a chunk that runs past its end ends
  // the walk, and a data chunk longer than the file holds what is there.
  while ((DWORD)cursor + 8 <= length && !sound->DataFound) {
    char id[4];
    ReadBytes(image, &cursor, id, 4);
    const DWORD size = ReadU32(image, &cursor);
    const LONG body = cursor;
    const DWORD present = length - (DWORD)body;
    if (SameRiffId(id, "FMT ")) {
      if (size < 16 || present < 16) return 0;
      memcpy(sound->FmtId, id, 4);
      sound->FmtSize = (LONG)size;
      sound->FmtFound = 1;
      ReadFormat(image, body, size < present ? size : present, sound);
      if (!IsFloatFormat(sound)) return 0;
    } else if (SameRiffId(id, "DATA")) {
      if (!sound->FmtFound) return 0;
      memcpy(sound->DataId, id, 4);
      sound->DataFound = 1;
      sound->DataOffset = body;
      sound->SampleData = sound->FileImage + body;
      // As the reader: a file cut short holds the samples that are there,
      // and a size a streaming writer left unknown (0 or 0xFFFFFFFF) runs
      // to the end of the file.
      sound->StatedDataSize = size;
      sound->DataSize = size < present && size != 0 ? size : present;
    }
    const unsigned long long next = (unsigned long long)body + size + (size & 1);
    if (next > length) break;
    cursor = (LONG)next;
  }
  const int bits = sound->wBitsPerSample;
  if (!sound->DataFound || (bits != 32 && bits != 64) || sound->nChannels < 1 || sound->nChannels > 8) return 0;
  const DWORD frameBytes = (DWORD)sound->nChannels * (DWORD)(bits / 8);
  sound->NumSamples = (LONG)(sound->DataSize / frameBytes);
  sound->MarkerStart = 0;
  sound->MarkerEnd = sound->NumSamples - 1;
  ReadSampleLoop(sound, image, length);
  return 1;
}

int IsWideInput(const SoundData *original) {
  const int bits = original->wBitsPerSample;
  if (IsFloatFormat(original)) return bits == 32 || bits == 64;
  if (!IsPcm(original)) return 0;
  if (bits == 32) return 1;
  const int container = ContainerBytes(original);
  return bits % 8 != 0 && (container == 2 || container == 3) && bits < container * 8;
}

int WidenOriginal(const SoundData *original, SoundData *widened, int normalize, WideningResult *result) {
  result->Gain = 1.0;
  result->Clipped = 0;
  const int channels = original->nChannels;
  const int stored = StoredBits(original);
  const DWORD frames = original->DataSize / ((DWORD)channels * (DWORD)(stored / 8));
  if (!NewPcmRecordLike(original, 24, frames, widened)) return 0;
  BYTE *samples = widened->SampleData;

  const int isFloat = IsFloatFormat(original);
  const BYTE *in = original->SampleData;
  LONG from = 0, to = 0;
  const unsigned long long count = (unsigned long long)frames * channels;
  const double scale = isFloat ? FloatScale(original, stored, count, normalize, &result->Gain) : 0.0;
  for (unsigned long long i = 0; i < count; ++i) {
    int value = 0;
    if (isFloat) {
      value = FloatTo24(FloatAt(in, &from, stored), scale, &result->Clipped);
    } else if (stored == 32) {
      value = (int)ReadU32(in, &from) >> 8;  // the top 24 bits, arithmetically
    } else if (stored == 24) {
      value = ReadS24(in, &from);
    } else {
      value = (int)(short)ReadU16(in, &from) * 256;
    }
    WriteU24(samples, &to, value);
  }
  return 1;
}
