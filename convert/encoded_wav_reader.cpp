#include "encoded_wav_reader.h"

#include <stdio.h>
#include <string.h>

#include <vector>

#include "byte_cursor.h"
#include "ima_adpcm.h"
#include "riff_id.h"
#include "sample_loop.h"
#include "sound_codec.h"
#include "ulaw.h"
#include "wav_reader.h"

namespace {

// Frames are counted in a LONG, as the reader counts them.
constexpr unsigned long long kLargestFrames = 0x7FFFFFFFull;
// The data's first byte must be within a LONG's reach of the image's start.
constexpr unsigned long long kLargestDataOffset = 0x7FFFFFFFull;

unsigned U16At(const BYTE *bytes) {
  LONG cursor = 0;
  return ReadU16(bytes, &cursor);
}

DWORD U32At(const BYTE *bytes) {
  LONG cursor = 0;
  return ReadU32(bytes, &cursor);
}

int IsEncodedTag(unsigned tag) { return tag == WAVE_FORMAT_MULAW_TAG || tag == WAVE_FORMAT_IMA_ADPCM_TAG; }

// Writers that cannot seek back leave 0 or 0xFFFFFFFF as the data's size.
int IsUnknownSize(DWORD size) { return size == 0 || size == 0xFFFFFFFFu; }

// What the walk finds beside the fields the record holds.
struct Found {
  int FramesPerBlockStated;  // 1 when the IMA ADPCM fmt states its frames a block
  unsigned FramesPerBlock;   // what it states
  int FactFound;             // 1 when a fact chunk gives the frame count
  DWORD FactFrames;          // its count
};

// The fmt chunk's fields from a body of present bytes (at least 16).
void ReadFormat(const BYTE *body, unsigned long long present, DWORD size, SoundData *sound, Found *found) {
  sound->wFormatTag = (WORD)U16At(body);
  sound->nChannels = (WORD)U16At(body + 2);
  sound->nSamplesPerSec = U32At(body + 4);
  sound->nAvgBytesPerSec = U32At(body + 8);
  sound->nBlockAlign = (WORD)U16At(body + 12);
  sound->wBitsPerSample = (WORD)U16At(body + 14);
  if (size < 18 || present < 18) return;
  sound->cbSize = (WORD)U16At(body + 16);
  if (sound->wFormatTag != WAVE_FORMAT_IMA_ADPCM_TAG || sound->cbSize < 2 || size < 20 || present < 20) return;
  found->FramesPerBlockStated = 1;
  found->FramesPerBlock = U16At(body + 18);
}

// The frames the data decodes to, and the frames its header (the fact
// chunk, or the data chunk's stated size) says there are, once the format
// is known to be decodable; 0 with the reason in text otherwise.
int CountFrames(const SoundData *sound, const Found &found, unsigned long long *frames,
                unsigned long long *statedFrames, char *text) {
  const unsigned channels = sound->nChannels;
  const unsigned bits = sound->wBitsPerSample;
  const DWORD stated = IsUnknownSize(sound->StatedDataSize) ? sound->DataSize : sound->StatedDataSize;
  if (sound->wFormatTag == WAVE_FORMAT_MULAW_TAG) {
    if (bits != 8) {
      snprintf(text, ERROR_TEXT_CAPACITY, "mu-law of %u bits a sample cannot be decoded (8 bits can)", bits);
      return 0;
    }
    *frames = sound->DataSize / channels;
    *statedFrames = stated / channels;
    return 1;
  }
  if (bits != 4) {
    snprintf(text, ERROR_TEXT_CAPACITY, "IMA ADPCM of %u bits a sample cannot be decoded (4 bits can)",
             bits);
    return 0;
  }
  const int block = sound->nBlockAlign;
  const size_t perBlock = ImaAdpcmFramesPerBlock((int)channels, block);
  if (perBlock == 0) {
    snprintf(text, ERROR_TEXT_CAPACITY,
             "IMA ADPCM blocks of %d bytes cannot be decoded for %u channels (a block holds 4 bytes a channel, "
             "then groups of 4 bytes a channel)",
             block, channels);
    return 0;
  }
  if (found.FramesPerBlockStated && found.FramesPerBlock != perBlock) {
    snprintf(text, ERROR_TEXT_CAPACITY,
             "IMA ADPCM blocks of %d bytes hold %lu frames, not the %u the file states", block,
             (unsigned long)perBlock, found.FramesPerBlock);
    return 0;
  }
  *frames = ImaAdpcmFramesInData(sound->DataSize, (int)channels, block);
  *statedFrames = ImaAdpcmFramesInData(stated, (int)channels, block);
  // The last block is padded to its end: the fact chunk says where the
  // sound ends.
  if (found.FactFound) {
    if (found.FactFrames < *frames) *frames = found.FactFrames;
    *statedFrames = found.FactFrames;
  }
  return 1;
}

}  // namespace

EncodedWaveResult ParseEncodedWave(SoundData *sound, DWORD length, char *text) {
  text[0] = '\0';
  const BYTE *image = sound->FileImage;
  if (!image || length < 12 || !SameRiffId((const char *)image, "RIFF") ||
      !SameRiffId((const char *)image + 8, "WAVE"))
    return ENCODED_WAVE_OTHER;
  memcpy(sound->RiffId, image, 4);
  sound->RiffSize = (LONG)U32At(image + 4);
  memcpy(sound->WaveId, image + 8, 4);
  sound->RiffFound = 1;
  sound->WaveFound = 1;

  Found found = {0, 0, 0, 0};
  // Every chunk header and field is read only where the image holds it; the
  // walk goes on past the data, as a fact chunk may follow it.
  unsigned long long position = 12;
  while (position + 8 <= length) {
    const BYTE *header = image + position;
    const DWORD size = U32At(header + 4);
    const unsigned long long body = position + 8;
    const unsigned long long present = length - body;
    if (SameRiffId((const char *)header, "FMT ") && !sound->FmtFound) {
      // The reader refused the first fmt chunk by its tag: only a tag of
      // ours is read on.
      if (present < 2 || !IsEncodedTag(U16At(image + body))) return ENCODED_WAVE_OTHER;
      if (size < 16 || present < 16) {
        ReadStatusText(text, WAVREAD_NO_FORMAT, 0);
        return ENCODED_WAVE_REFUSED;
      }
      memcpy(sound->FmtId, header, 4);
      sound->FmtSize = (LONG)size;
      sound->FmtFound = 1;
      ReadFormat(image + body, present, size, sound, &found);
    } else if (SameRiffId((const char *)header, "FACT") && size >= 4 && present >= 4 && !found.FactFound) {
      found.FactFound = 1;
      found.FactFrames = U32At(image + body);
    } else if (SameRiffId((const char *)header, "DATA") && !sound->DataFound) {
      if (!sound->FmtFound || body > kLargestDataOffset) return ENCODED_WAVE_OTHER;
      memcpy(sound->DataId, header, 4);
      sound->DataFound = 1;
      sound->DataOffset = (LONG)body;
      sound->SampleData = sound->FileImage + body;
      // As the reader: a file cut short holds the bytes that are there, and
      // a size left unknown runs to the end of the file.
      sound->StatedDataSize = size;
      sound->DataSize = size < present && !IsUnknownSize(size) ? size : (DWORD)present;
      if (IsUnknownSize(size)) break;
    }
    const unsigned long long next = body + size + (size & 1u);
    if (next > length) break;
    position = next;
  }
  if (!sound->FmtFound) return ENCODED_WAVE_OTHER;
  if (!sound->DataFound) {
    ReadStatusText(text, WAVREAD_NO_DATA, sound->wFormatTag);
    return ENCODED_WAVE_REFUSED;
  }
  if (sound->nChannels == 0 || sound->nChannels > 8) {
    if (sound->nChannels == 0) snprintf(text, ERROR_TEXT_CAPACITY, "Error: The file has no channels");
    else ReadStatusText(text, WAVREAD_TOO_MANY_CHANNELS, sound->wFormatTag);
    return ENCODED_WAVE_REFUSED;
  }
  unsigned long long frames = 0, statedFrames = 0;
  if (!CountFrames(sound, found, &frames, &statedFrames, text)) return ENCODED_WAVE_REFUSED;
  if (frames > kLargestFrames) {
    snprintf(text, ERROR_TEXT_CAPACITY, "Error: More frames than supported");
    return ENCODED_WAVE_REFUSED;
  }
  sound->NumSamples = (LONG)frames;
  sound->MarkerStart = 0;
  sound->MarkerEnd = sound->NumSamples - 1;
  ReadSampleLoop(sound, image, length);
  if (statedFrames > frames)
    snprintf(text, ERROR_TEXT_CAPACITY,
             "Warning: The file is cut short: %ld of the %llu frames its header states are there",
             (long)sound->NumSamples, statedFrames);
  return ENCODED_WAVE_OK;
}

int IsEncodedInput(const SoundData *original) {
  return original->DataFound && IsEncodedTag(original->wFormatTag);
}

int DecodeEncodedOriginal(const SoundData *original, SoundData *decoded) {
  const int channels = original->nChannels;
  const size_t frames = original->NumSamples > 0 ? (size_t)original->NumSamples : 0;
  if (!NewPcmRecordLike(original, 16, frames, decoded)) return 0;
  BYTE *samples = decoded->SampleData;
  const BYTE *data = original->SampleData;
  LONG to = 0;
  if (original->wFormatTag == WAVE_FORMAT_MULAW_TAG) {
    // The decoder's value of each of the 256 codes, looked up: an hour of
    // sound is read in a fraction of the time each code's decoding takes.
    unsigned values[256];
    for (int code = 0; code < 256; ++code) values[code] = (unsigned)(uint16_t)UlawDecode((uint8_t)code);
    for (size_t i = 0; i < frames * (size_t)channels; ++i) WriteU16(samples, &to, values[data[i]]);
  } else {
    // A block at a time, each decoded from its own header.
    const int block = original->nBlockAlign;
    const size_t perBlock = ImaAdpcmFramesPerBlock(channels, block);
    std::vector<int16_t> part(perBlock * (size_t)channels);
    for (size_t first = 0; first < frames; first += perBlock) {
      const size_t count = ImaAdpcmDecode(data, original->DataSize, channels, block, frames, first, perBlock,
                                          part.data());
      for (size_t i = 0; i < count * (size_t)channels; ++i) WriteU16(samples, &to, (unsigned)part[i]);
    }
  }
  decoded->StatedDataSize = decoded->DataSize;
  return 1;
}
