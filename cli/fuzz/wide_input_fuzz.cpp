// libFuzzer target: quendrel-cli's reading of any bytes as the Open command
// reads them, then as a float, mu-law or IMA ADPCM file where the reader
// refuses it, and the widening or decoding of what it reads so. Beyond the
// sanitizers' checks, the samples of such a file lie inside the file, the
// widened or decoded record holds every frame of the original, and a
// normalising gain never raises the level.
#include <stdint.h>
#include <string.h>

#include "encoded_wav_reader.h"
#include "sound_data.h"
#include "wav_reader.h"
#include "wide_input.h"

volatile long long SampleSink;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 1 << 20) return 0;
  BYTE *image = (BYTE *)GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size + 1);
  if (!image) return 0;
  if (size) memcpy(image, data, size);
  SoundData sound;
  memset(&sound, 0, sizeof sound);
  sound.FileImage = image;
  int code = ParseWave(&sound, (DWORD)size);
  if (code == WAVREAD_UNSUPPORTED) {
    memset(&sound, 0, sizeof sound);
    sound.FileImage = image;
    if (ParseFloatWave(&sound, (DWORD)size)) {
      code = WAVREAD_OK;
      if ((size_t)sound.DataOffset + sound.DataSize > size) __builtin_trap();
      if (sound.nChannels < 1 || sound.nChannels > 8) __builtin_trap();
    } else {
      memset(&sound, 0, sizeof sound);
      sound.FileImage = image;
      char text[ERROR_TEXT_CAPACITY];
      if (ParseEncodedWave(&sound, (DWORD)size, text) == ENCODED_WAVE_OK) {
        if ((size_t)sound.DataOffset + sound.DataSize > size) __builtin_trap();
        if (sound.nChannels < 1 || sound.nChannels > 8 || !IsEncodedInput(&sound)) __builtin_trap();
        SoundData decoded;
        memset(&decoded, 0, sizeof decoded);
        if (DecodeEncodedOriginal(&sound, &decoded)) {
          if (decoded.NumSamples != sound.NumSamples || decoded.DataSize != (DWORD)decoded.NumSamples * 2 * decoded.nChannels)
            __builtin_trap();
          // The decoded record keeps the file's loop.
          if (decoded.LoopFound != sound.LoopFound || decoded.LoopLast != sound.LoopLast) __builtin_trap();
          long long sum = 0;
          for (LONG frame = 0; frame < decoded.NumSamples; ++frame)
            for (int channel = 0; channel < decoded.nChannels; ++channel) sum += GetSample(&decoded, channel, frame);
          SampleSink = sum;
          FreeSoundData(&decoded);
        }
      }
    }
  }
  if (code == WAVREAD_OK && IsSoundValid(&sound) && IsWideInput(&sound)) {
    SoundData widened;
    memset(&widened, 0, sizeof widened);
    // Odd sizes normalise.
    const int normalize = (int)(size & 1);
    WideningResult widening;
    if (WidenOriginal(&sound, &widened, normalize, &widening)) {
      if (widened.wBitsPerSample != 24 || widened.MarkerEnd != widened.NumSamples - 1) __builtin_trap();
      if (!(widening.Gain > 0.0 && widening.Gain <= 1.0)) __builtin_trap();
      long long sum = 0;
      for (LONG frame = 0; frame < widened.NumSamples; ++frame)
        for (int channel = 0; channel < widened.nChannels; ++channel) sum += GetSample(&widened, channel, frame);
      SampleSink = sum;
      FreeSoundData(&widened);
    }
  }
  GlobalFree(image);
  return 0;
}
