#include "encoded_wav_writer.h"

#include "byte_cursor.h"
#include "ima_adpcm.h"
#include "safe_save.h"
#include "sound_codec.h"

namespace {

const unsigned kFormatPcm = 1;
const unsigned kFormatUlaw = 7;
const unsigned kFormatImaAdpcm = 0x0011;
// Data one file may hold: the header, the pad byte and every offset stay
// within a signed 32-bit size.
const size_t kLargestData = 0x7FFFFFFFu - 128;
// RIFF header (12), fmt chunk (8 + 20), fact chunk (12), data chunk header (8).
const int kLargestHeader = 12 + 28 + 12 + 8;
const int kChunkBytes = 4096;

int CanWrite(const EncodedSound *sound) {
  if (sound->Channels != 1 && sound->Channels != 2) return 0;
  if (sound->Bytes > kLargestData || (sound->Bytes && !sound->Data && !sound->Produce)) return 0;
  if (sound->Frames > 0xFFFFFFFFu) return 0;
  switch (sound->Codec) {
    case SOUND_CODEC_PCM:
      return sound->Bits == 8 || sound->Bits == 16;
    case SOUND_CODEC_ULAW:
      return 1;
    case SOUND_CODEC_QOA:
      return 0;  // a QOA stream has no WAV form
    case SOUND_CODEC_IMA_ADPCM: {
      // Whole blocks only, the last one too, as the system's decoders read
      // them: the data EncodeSound gives.
      size_t perBlock = ImaAdpcmFramesPerBlock(sound->Channels, sound->Block);
      return perBlock != 0 && perBlock <= 0xFFFF && sound->Block <= 0xFFFF &&
             sound->Bytes == EncodedDataBytes(SOUND_CODEC_IMA_ADPCM, sound->Channels, 4, sound->Frames, sound->Block);
    }
  }
  return 0;
}

// The header up to the data's first byte; returns its length.
int BuildHeader(BYTE *header, const EncodedSound *sound) {
  const DWORD dataBytes = (DWORD)sound->Bytes;
  const unsigned channels = (unsigned)sound->Channels;
  unsigned tag, blockAlign, bits;
  DWORD bytesPerSecond;
  int fmtBytes, hasFact;
  switch (sound->Codec) {
    case SOUND_CODEC_ULAW:
      tag = kFormatUlaw, blockAlign = channels, bits = 8, fmtBytes = 18, hasFact = 1;
      bytesPerSecond = sound->Rate * blockAlign;
      break;
    case SOUND_CODEC_IMA_ADPCM:
      tag = kFormatImaAdpcm, blockAlign = (unsigned)sound->Block, bits = 4, fmtBytes = 20, hasFact = 1;
      bytesPerSecond = (DWORD)((unsigned long long)sound->Rate * blockAlign /
                               ImaAdpcmFramesPerBlock(sound->Channels, sound->Block));
      break;
    default:
      tag = kFormatPcm, blockAlign = channels * (unsigned)sound->Bits / 8, bits = (unsigned)sound->Bits;
      fmtBytes = 16, hasFact = 0;
      bytesPerSecond = sound->Rate * blockAlign;
      break;
  }
  const DWORD pad = dataBytes & 1u;
  const DWORD headerBytes = 12 + 8 + (DWORD)fmtBytes + (hasFact ? 12 : 0) + 8;
  LONG cursor = 0;
  WriteBytes(header, &cursor, "RIFF", 4);
  WriteU32(header, &cursor, headerBytes - 8 + dataBytes + pad);
  WriteBytes(header, &cursor, "WAVE", 4);
  WriteBytes(header, &cursor, "fmt ", 4);
  WriteU32(header, &cursor, (DWORD)fmtBytes);
  WriteU16(header, &cursor, tag);
  WriteU16(header, &cursor, channels);
  WriteU32(header, &cursor, sound->Rate);
  WriteU32(header, &cursor, bytesPerSecond);
  WriteU16(header, &cursor, blockAlign);
  WriteU16(header, &cursor, bits);
  if (fmtBytes >= 18) WriteU16(header, &cursor, fmtBytes - 18);
  if (fmtBytes == 20) WriteU16(header, &cursor, (unsigned)ImaAdpcmFramesPerBlock(sound->Channels, sound->Block));
  if (hasFact) {
    WriteBytes(header, &cursor, "fact", 4);
    WriteU32(header, &cursor, 4);
    WriteU32(header, &cursor, (DWORD)sound->Frames);
  }
  WriteBytes(header, &cursor, "data", 4);
  WriteU32(header, &cursor, dataBytes);
  return (int)cursor;
}

DWORD U32Of(const BYTE *bytes) {
  LONG cursor = 0;
  return ReadU32(bytes, &cursor);
}

// Only the whole of it counts as written: a short write is a failure.
int WriteAll(HANDLE file, const void *bytes, DWORD count) {
  DWORD written = 0;
  return WriteFile(file, bytes, count, &written, nullptr) && written == count;
}

// A WAV file's 8-bit samples are unsigned and its 16-bit ones signed: PCM
// stored the other way is written with the top bit of each sample flipped,
// a piece at a time.
int WriteFlipped(HANDLE file, const uint8_t *data, size_t bytes, size_t step) {
  BYTE chunk[kChunkBytes];
  for (size_t done = 0; done < bytes;) {
    size_t count = bytes - done < (size_t)kChunkBytes ? bytes - done : (size_t)kChunkBytes;
    for (size_t i = 0; i < count; ++i) chunk[i] = data[done + i];
    for (size_t i = step - 1; i < count; i += step) chunk[i] ^= 0x80;
    if (!WriteAll(file, chunk, (DWORD)count)) return 0;
    done += count;
  }
  return 1;
}

// The data of a sound produced as it is written, each piece as it comes.
struct ProducedData {
  HANDLE File;
  int Flip;
  size_t Step;   // bytes a sample, for the flip
  size_t Taken;  // bytes written so far
};

int TakeDataBytes(const uint8_t *bytes, size_t count, void *context) {
  ProducedData *data = (ProducedData *)context;
  // Every piece holds whole samples: the flip stays in step.
  data->Taken += count;
  return data->Flip ? WriteFlipped(data->File, bytes, count, data->Step) : WriteAll(data->File, bytes, (DWORD)count);
}

int WriteData(HANDLE file, const EncodedSound *sound, int flip) {
  const size_t step = sound->Bits == 8 ? 1 : 2;
  if (sound->Data) return flip ? WriteFlipped(file, sound->Data, sound->Bytes, step)
                               : WriteAll(file, sound->Data, (DWORD)sound->Bytes);
  ProducedData data = {file, flip, step, 0};
  return sound->Produce(sound->ProduceContext, TakeDataBytes, &data) && data.Taken == sound->Bytes;
}

}  // namespace

int WriteEncodedWaveToHandle(HANDLE file, const EncodedSound *sound) {
  return WriteEncodedWaveWithChunksToHandle(file, sound, nullptr, 0);
}

int WriteEncodedWaveWithChunksToHandle(HANDLE file, const EncodedSound *sound, const BYTE *after, DWORD afterBytes) {
  if (!sound || !CanWrite(sound) || (afterBytes & 1u) || afterBytes > 0xFFFFu) return 0;
  BYTE header[kLargestHeader];
  const int headerBytes = BuildHeader(header, sound);
  LONG riffSize = 4;
  const DWORD stated = U32Of(header + 4) + afterBytes;
  WriteU32(header, &riffSize, stated);
  const int flip = sound->Codec == SOUND_CODEC_PCM && (sound->Bits == 8) == (sound->Signed != 0);
  const BYTE pad = 0;
  if (!WriteAll(file, header, (DWORD)headerBytes)) return 0;
  if (sound->Bytes && !WriteData(file, sound, flip)) return 0;
  return (!(sound->Bytes & 1u) || WriteAll(file, &pad, 1)) && (afterBytes == 0 || WriteAll(file, after, afterBytes));
}

int WriteEncodedWaveSaved(HANDLE file, LPCSTR, void *sound) {
  return WriteEncodedWaveToHandle(file, (const EncodedSound *)sound);
}

int WriteEncodedWaveFile(LPCSTR path, const EncodedSound *sound) {
  return SaveFileSafely(path, WriteEncodedWaveSaved, (void *)sound, nullptr);
}
