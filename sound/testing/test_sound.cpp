/*
 * Builds a complete PCM record over the caller's samples, or, in MakeTestSound, over a zeroed
 * block whose length comes from the DataSize that TestSoundOver worked out.
 */
#include "test_sound.h"

#include <string.h>

#include "wav_reader.h"

SoundData TestSoundOver(int bits, int channels, int frames, BYTE *samples, DWORD rate) {
  SoundData sound;
  memset(&sound, 0, sizeof sound);
  memcpy(sound.RiffId, "RIFF", 4);
  memcpy(sound.WaveId, "WAVE", 4);
  memcpy(sound.FmtId, "fmt ", 4);
  memcpy(sound.DataId, "data", 4);
  sound.RiffFound = sound.WaveFound = sound.FmtFound = sound.DataFound = 1;
  sound.FmtSize = 16;
  sound.wFormatTag = WAVE_FORMAT_PCM_TAG;
  sound.nChannels = (WORD)channels;
  sound.wBitsPerSample = (WORD)bits;
  sound.nSamplesPerSec = rate;
  sound.nBlockAlign = (WORD)(channels * (bits / 8));
  sound.nAvgBytesPerSec = rate * sound.nBlockAlign;
  sound.DataSize = (DWORD)frames * sound.nBlockAlign;
  // 36 is the form type (4), the fmt chunk (8 + 16) and the data chunk's header (8). Ten 16-bit
  // stereo frames give a DataSize of 40 and a RiffSize of 76.
  sound.RiffSize = (LONG)(36 + sound.DataSize);
  sound.DataOffset = 44;
  sound.NumSamples = frames;
  sound.MarkerStart = 0;
  // The end marker is inclusive, so a sound of 0 frames gets -1.
  sound.MarkerEnd = frames - 1;
  sound.SampleData = samples;
  return sound;
}

SoundData MakeTestSound(int bits, int channels, int frames, const Bytes &sampleBytes, DWORD rate) {
  SoundData sound = TestSoundOver(bits, channels, frames, nullptr, rate);
  BYTE *block = (BYTE *)GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sound.DataSize + 1);
  // Samples beyond DataSize are dropped.
  if (block && !sampleBytes.empty())
    memcpy(block, sampleBytes.data(), sampleBytes.size() < sound.DataSize ? sampleBytes.size() : sound.DataSize);
  sound.SampleData = block;
  return sound;
}
