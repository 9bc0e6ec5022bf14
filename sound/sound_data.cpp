#include "sound_data.h"

#include "byte_cursor.h"

int BytesPerSample(const SoundData *sound) { return sound->wBitsPerSample >> 3; }

DWORD FrameBytes(const SoundData *sound) {
  const DWORD whole = (DWORD)BytesPerSample(sound) * sound->nChannels;
  if (whole == 0 || sound->wBitsPerSample % 8 == 0) return whole;
  // Never fewer bytes than whole: the views and the mixer step through the
  // data by BytesPerSample, and must stay within it for every frame counted.
  const DWORD held = ((DWORD)sound->wBitsPerSample * sound->nChannels + 7) / 8;
  return sound->nBlockAlign > held ? sound->nBlockAlign : held;
}

int SampleOffset(const SoundData *sound, int channel, int frame) {
  return BytesPerSample(sound) * (channel + frame * (int)sound->nChannels);
}

int GetSample(const SoundData *sound, int channel, int frame) {
  LONG cursor = SampleOffset(sound, channel, frame);
  switch (sound->wBitsPerSample) {
    case 8: return sound->SampleData[cursor];
    case 16: return (short)ReadU16(sound->SampleData, &cursor);
    case 24: return ReadS24(sound->SampleData, &cursor);
    default: return 0;
  }
}

void PutSample(SoundData *sound, int channel, int frame, int value) {
  LONG cursor = SampleOffset(sound, channel, frame);
  switch (sound->wBitsPerSample) {
    case 8: sound->SampleData[cursor] = (BYTE)value; break;
    case 16: WriteU16(sound->SampleData, &cursor, (unsigned)value); break;
    case 24: WriteU24(sound->SampleData, &cursor, value); break;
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
