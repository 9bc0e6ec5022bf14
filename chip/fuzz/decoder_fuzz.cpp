// libFuzzer target: the decoder header (compiled as C, testing/host_decoder.c)
// over any bytes as data and any descriptor within the data's size. The data
// and the output buffer are blocks of exactly their size, so a read outside
// the data or a write past count frames stops the run (AddressSanitizer);
// and what the header decodes, whole or streamed, must be what the core's
// decoder decodes, and so must what it decodes through a source.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "host_decoder.h"
#include "sound_encoder.h"

namespace {

// The fields the input's first bytes give, little-endian.
uint32_t Field(const uint8_t *p, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

const size_t kFieldBytes = 15;

// The data as a bank image's source: a read outside it stops the run.
struct FuzzSource {
  const uint8_t *Data;
  uint32_t Bytes;
};

size_t ReadFuzzSource(void *context, uint32_t offset, uint8_t *to, size_t count) {
  const FuzzSource *source = (const FuzzSource *)context;
  if (offset >= source->Bytes || count > source->Bytes - offset) __builtin_trap();
  memcpy(to, source->Data + offset, count);
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
  if (size < kFieldBytes || size > (1 << 16) + kFieldBytes) return 0;
  const uint8_t codecs[] = {SOUND_CODEC_PCM, SOUND_CODEC_ULAW, SOUND_CODEC_IMA_ADPCM, SOUND_CODEC_QOA, 7};
  const uint8_t widths[] = {8, 16, 4, 12};
  HostSound sound;
  sound.Codec = codecs[input[0] % 5];
  sound.Channels = (uint8_t)(input[1] % 4);
  sound.Bits = sound.Codec == SOUND_CODEC_PCM    ? widths[input[2] & 3]
               : sound.Codec == SOUND_CODEC_ULAW ? 8
               : sound.Codec == SOUND_CODEC_QOA  ? 3
                                                 : 4;
  sound.Signed = input[3] & 1;
  sound.Block = (uint16_t)Field(input + 4, 2);
  sound.Frames = Field(input + 6, 4) % (1u << 20);
  sound.Rate = 8000;
  const size_t first = Field(input + 10, 3) % (1u << 20);
  const size_t count = Field(input + 13, 2) % 4096;
  sound.Bytes = (uint32_t)(size - kFieldBytes);
  uint8_t *data = (uint8_t *)malloc(sound.Bytes ? sound.Bytes : 1);
  if (!data) return 0;
  memcpy(data, input + kFieldBytes, sound.Bytes);
  sound.Data = data;

  const size_t samples = count * (sound.Channels ? sound.Channels : 1);
  int16_t *header = (int16_t *)malloc((samples ? samples : 1) * sizeof(int16_t));
  int16_t *core = (int16_t *)malloc((samples ? samples : 1) * sizeof(int16_t));
  if (!header || !core) abort();
  const size_t decoded = HostDecode(&sound, first, count, header);
  if (decoded > count) __builtin_trap();

  EncodedSound encoded;
  memset(&encoded, 0, sizeof encoded);
  encoded.Data = data;
  encoded.Bytes = sound.Bytes;
  encoded.Frames = sound.Frames;
  encoded.Rate = sound.Rate;
  encoded.Channels = sound.Channels;
  encoded.Bits = sound.Bits;
  encoded.Signed = sound.Signed;
  encoded.Codec = (SoundCodec)sound.Codec;
  encoded.Block = sound.Block;
  if (sound.Codec != 7) {
    if (DecodeEncodedSound(&encoded, first, count, core) != decoded) __builtin_trap();
    if (decoded && memcmp(core, header, decoded * sound.Channels * sizeof(int16_t)) != 0) __builtin_trap();
  } else if (decoded != 0) {
    __builtin_trap();
  }
  // The same frames through a stream, read in two parts.
  const size_t counts[2] = {count / 3, count - count / 3};
  if (HostStreamDecode(&sound, first, counts, 2, header) != decoded) __builtin_trap();
  if (decoded && memcmp(core, header, decoded * sound.Channels * sizeof(int16_t)) != 0 && sound.Codec != 7)
    __builtin_trap();
  // And through a source, whole and streamed.
  FuzzSource source = {data, sound.Bytes};
  if (HostSourceDecode(&sound, ReadFuzzSource, &source, 0, first, count, header) != decoded) __builtin_trap();
  if (decoded && memcmp(core, header, decoded * sound.Channels * sizeof(int16_t)) != 0 && sound.Codec != 7)
    __builtin_trap();
  if (HostSourceStreamDecode(&sound, ReadFuzzSource, &source, 0, first, counts, 2, header) != decoded)
    __builtin_trap();
  if (decoded && memcmp(core, header, decoded * sound.Channels * sizeof(int16_t)) != 0 && sound.Codec != 7)
    __builtin_trap();
  free(core);
  free(header);
  free(data);
  return 0;
}
