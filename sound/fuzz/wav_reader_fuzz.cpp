// libFuzzer target: ParseWave over any bytes, laid out as LoadFileImage lays
// out a file. Beyond the sanitizers' checks, a record the reader calls usable
// must have every sample inside the file, and a refused one gets a message.
#include <stdint.h>
#include <string.h>

#include "open_status.h"
#include "sound_data.h"
#include "wav_reader.h"

// Where the samples read go, so that the reads are not optimised away.
volatile long long SampleSink;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 1 << 20) return 0;
  SoundData sound;
  memset(&sound, 0, sizeof sound);
  sound.FileImage = (BYTE *)GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size + 1);
  if (!sound.FileImage) return 0;
  if (size) memcpy(sound.FileImage, data, size);
  int code = ParseWave(&sound, (DWORD)size);

  char text[READ_STATUS_TEXT_CAPACITY];
  ReadStatusText(text, code, sound.wFormatTag);
  if (strlen(text) > 60) __builtin_trap();
  // Open and quendrel-cli give a text exactly when they refuse the file.
  int accepted = code == WAVREAD_OK && IsSoundValid(&sound);
  if (OpenStatusText(text, code, &sound, (DWORD)size) == accepted) __builtin_trap();
  if ((text[0] == '\0') != accepted || strlen(text) > 60) __builtin_trap();
  if (sound.DataFound && (size_t)sound.DataOffset + sound.DataSize > size) __builtin_trap();
  if (code == WAVREAD_OK && sound.MarkerEnd != sound.NumSamples - 1) __builtin_trap();
  // A loop read is one whose start is not after its end.
  if (sound.LoopFound && sound.LoopFirst > sound.LoopLast) __builtin_trap();
  if (!sound.LoopFound && (sound.LoopFirst || sound.LoopLast)) __builtin_trap();
  if (IsSoundValid(&sound)) {
    // The last byte of the last whole frame lies within the data chunk.
    long long frameBytes = (long long)BytesPerSample(&sound) * sound.nChannels;
    if ((long long)sound.NumSamples * frameBytes > (long long)sound.DataSize) __builtin_trap();
    long long sum = 0;
    for (LONG frame = 0; frame < sound.NumSamples; ++frame) {
      for (int channel = 0; channel < sound.nChannels; ++channel) sum += GetSample(&sound, channel, frame);
    }
    SampleSink = sum;
  }
  FreeSoundData(&sound);
  return 0;
}
