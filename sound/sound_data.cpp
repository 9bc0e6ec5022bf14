#include "sound_data.h"

#include "byte_cursor.h"
#include "wav_reader.h"  // WAVE_FORMAT_PCM_TAG

int BytesPerSample(const SoundData *sound) { return sound->wBitsPerSample >> 3; }

DWORD FrameBytes(const SoundData *sound) {
  const DWORD whole = (DWORD)BytesPerSample(sound) * sound->nChannels;
  if (whole == 0 || sound->wBitsPerSample % 8 == 0) return whole;
  // Never fewer bytes than whole: the views and the mixer step through the
  // data by BytesPerSample, and must stay within it for every frame counted.
  const DWORD held = ((DWORD)sound->wBitsPerSample * sound->nChannels + 7) / 8;
  return sound->nBlockAlign > held ? sound->nBlockAlign : held;
}

size_t SampleOffset(const SoundData *sound, int channel, int frame) {
  return (size_t)BytesPerSample(sound) * ((size_t)channel + (size_t)frame * sound->nChannels);
}

int GetSample(const SoundData *sound, int channel, int frame) {
  // The cursor counts from the sample itself: its own 32 bits cannot reach
  // every sample of a long sound.
  const BYTE *sample = sound->SampleData + SampleOffset(sound, channel, frame);
  LONG cursor = 0;
  switch (sound->wBitsPerSample) {
    case 8: return sample[0];
    case 16: return (short)ReadU16(sample, &cursor);
    case 24: return ReadS24(sample, &cursor);
    default: return 0;
  }
}

void PutSample(SoundData *sound, int channel, int frame, int value) {
  BYTE *sample = sound->SampleData + SampleOffset(sound, channel, frame);
  LONG cursor = 0;
  switch (sound->wBitsPerSample) {
    case 8: sample[0] = (BYTE)value; break;
    case 16: WriteU16(sample, &cursor, (unsigned)value); break;
    case 24: WriteU24(sample, &cursor, value); break;
    default: break;
  }
}

// Beyond the data chunk and the channel limit, a sound needs at least one
// channel and one whole byte per sample: with either at 0 there are no frames
// to lay out, and the views would divide by the channel count.
int IsSoundValid(const SoundData *sound) {
  return sound->DataFound != 0 && sound->SampleData != nullptr && sound->nChannels <= 8 &&
         sound->nChannels >= 1 && BytesPerSample(sound) >= 1;
}

int NewPcmRecordLike(const SoundData *original, int bits, size_t frames, SoundData *record) {
  const int channels = original->nChannels;
  const unsigned long long bytes = (unsigned long long)frames * channels * (bits / 8);
  if (bytes + 1 > 0x7FFFFFFFull) return 0;
  BYTE *samples = (BYTE *)GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, (SIZE_T)bytes + 1);
  if (!samples) return 0;
  *record = *original;
  record->FileImage = nullptr;
  record->SampleData = samples;
  record->wFormatTag = WAVE_FORMAT_PCM_TAG;
  record->wBitsPerSample = (WORD)bits;
  record->nBlockAlign = (WORD)(bits / 8 * channels);
  record->nAvgBytesPerSec = record->nBlockAlign * original->nSamplesPerSec;
  record->cbSize = 0;
  record->ValidBits = 0;
  record->ExtIsPcm = 0;
  record->DataSize = (DWORD)bytes;
  record->NumSamples = (LONG)frames;
  record->MarkerStart = 0;
  record->MarkerEnd = record->NumSamples - 1;
  return 1;
}

void FreeSoundData(SoundData *sound) {
  if (sound->FileImage) GlobalFree(sound->FileImage);
  else if (sound->SampleData) GlobalFree(sound->SampleData);
  sound->FileImage = nullptr;
  sound->SampleData = nullptr;
}

int HasLoopWithinSound(const SoundData *sound) {
  return sound->LoopFound && sound->LoopFirst <= sound->LoopLast && sound->NumSamples > 0 &&
         sound->LoopLast < (DWORD)sound->NumSamples;
}
