// libFuzzer target: the core's decoder over any bytes laid out as any
// record, and the encoder over any samples and options. The input's first
// 14 bytes describe the record, the rest is its data, in a block of exactly
// its size, so that a read past the data is caught:
//   byte 0: bits 0-1 the codec (3: QOA), 2-3 the channels (0-3), 4 signed,
//           5 encode instead of decode, 6 dither
//   byte 1: bits a sample; bytes 2-3: the block; bytes 4-7: the frames;
//   bytes 8-11: the first frame asked for; bytes 12-13: how many.
// Beyond the sanitizers' checks: no more frames than asked for, than the
// record holds, or than its data holds; nothing written past them; any
// frame decoded alone as it decodes in a run; and what the encoder writes
// has its stated size and decodes, the first frame of each IMA ADPCM block
// exactly, and its blocks all whole: decoded to their end, the frames and
// then the padding.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "ima_adpcm.h"
#include "qoa.h"
#include "sound_encoder.h"

namespace {

const size_t kHeader = 14;
const int16_t kUntouched = 0x5A5A;

uint32_t Load(const uint8_t *p, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

void Decode(const uint8_t *data, size_t size) {
  EncodedSound sound;
  memset(&sound, 0, sizeof sound);
  sound.Codec = (SoundCodec)(data[0] & 3);
  sound.Channels = (data[0] >> 2) & 3;
  sound.Signed = (data[0] >> 4) & 1;
  sound.Bits = data[1];
  sound.Block = (int)Load(data + 2, 2);
  sound.Frames = Load(data + 4, 4);
  sound.Rate = 8000;
  const size_t first = Load(data + 8, 4), count = Load(data + 12, 2);
  sound.Bytes = size - kHeader;
  // The data in a block of its own size: the sanitizer sees any read past it.
  sound.Data = sound.Bytes ? (uint8_t *)malloc(sound.Bytes) : nullptr;
  if (sound.Bytes) memcpy(sound.Data, data + kHeader, sound.Bytes);

  const size_t channels = sound.Channels > 0 ? (size_t)sound.Channels : 1;
  std::vector<int16_t> out(count * channels + channels, kUntouched);
  const size_t decoded = DecodeEncodedSound(&sound, first, count, out.data());
  if (decoded > count || decoded > sound.Frames || (decoded && first + decoded > sound.Frames)) __builtin_trap();
  if (decoded && (sound.Channels < 1 || sound.Channels > 2)) __builtin_trap();
  if (decoded && sound.Codec == SOUND_CODEC_IMA_ADPCM &&
      first + decoded > ImaAdpcmFramesInData(sound.Bytes, sound.Channels, sound.Block))
    __builtin_trap();
  if (decoded && sound.Codec == SOUND_CODEC_QOA && first + decoded > QoaFramesInData(sound.Bytes, sound.Channels))
    __builtin_trap();
  for (size_t i = decoded * channels; i < out.size(); ++i)
    if (out[i] != kUntouched) __builtin_trap();
  // The last frame decoded, on its own: the same samples.
  if (decoded) {
    int16_t alone[2] = {kUntouched, kUntouched};
    if (DecodeEncodedSound(&sound, first + decoded - 1, 1, alone) != 1) __builtin_trap();
    for (size_t c = 0; c < channels; ++c)
      if (alone[c] != out[(decoded - 1) * channels + c]) __builtin_trap();
  }
  free(sound.Data);
}

// The encoder's inputs are bounded so that a run tries many of them: the
// IMA ADPCM search opens every block from all 89 step indexes (about a
// millisecond under the sanitizers), and pads the last block to its end.
// Two blocks, a whole one and the padded last, show every path of it; a
// block of more than kLargestBlock bytes takes no path a smaller one does
// not (the encoder's limits on blocks lie beyond what two bytes give).
const size_t kLargestSamples = 64;
const int kLargestBlock = 1024;
const size_t kLargestImaBlocks = 2;

void Encode(const uint8_t *data, size_t size) {
  const int channels = ((data[0] >> 2) & 1) + 1;
  const SoundCodec codec = (SoundCodec)(data[0] & 3);
  int block = (int)(int16_t)Load(data + 2, 2);
  if (block > kLargestBlock) block %= kLargestBlock;  // a multiple of every group size keeps its remainder
  size_t frames = std::min((size - kHeader) / 2, kLargestSamples) / (size_t)channels;
  if (codec == SOUND_CODEC_IMA_ADPCM)
    frames = std::min(frames, kLargestImaBlocks * ImaAdpcmFramesPerBlock(channels, block ? block : IMA_ADPCM_DEFAULT_BLOCK));
  std::vector<int16_t> samples(frames * (size_t)channels);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = (int16_t)Load(data + kHeader + 2 * i, 2);
  ConvertedSound sound = {samples.data(), frames, channels, 8000};
  EncodeOptions options = {codec, data[1], (data[0] >> 4) & 1, (data[0] >> 6) & 1, block, (data[0] >> 7) & 1};
  EncodedSound encoded;
  char error[ERROR_TEXT_CAPACITY];
  if (!EncodeSound(&sound, &options, &encoded, error)) {
    if (!error[0] || strlen(error) >= (size_t)ERROR_TEXT_CAPACITY || encoded.Data) __builtin_trap();
    return;
  }
  if (encoded.Bytes != EncodedDataBytes(encoded.Codec, channels, encoded.Bits, sound.Frames, encoded.Block))
    __builtin_trap();
  std::vector<int16_t> decoded(samples.size() + 1, kUntouched);
  if (DecodeEncodedSound(&encoded, 0, sound.Frames, decoded.data()) != sound.Frames) __builtin_trap();
  if (decoded.back() != kUntouched) __builtin_trap();
  const int exact = encoded.Codec == SOUND_CODEC_PCM && encoded.Bits == 16;
  const size_t perBlock =
      encoded.Codec == SOUND_CODEC_IMA_ADPCM ? ImaAdpcmFramesPerBlock(channels, encoded.Block) : 0;
  for (size_t f = 0; f < sound.Frames; ++f) {
    for (int c = 0; c < channels; ++c) {
      const size_t i = f * (size_t)channels + (size_t)c;
      if ((exact || (perBlock && f % perBlock == 0)) && decoded[i] != samples[i]) __builtin_trap();
    }
  }
  // Every block whole: decoded to the end of the data, the same frames and
  // then the padding.
  if (perBlock) {
    if (encoded.Bytes % (size_t)encoded.Block) __builtin_trap();
    EncodedSound whole = encoded;
    whole.Frames = ImaAdpcmFramesInData(encoded.Bytes, channels, encoded.Block);
    if (whole.Frames != encoded.Bytes / (size_t)encoded.Block * perBlock || whole.Frames < sound.Frames)
      __builtin_trap();
    std::vector<int16_t> all(whole.Frames * (size_t)channels);
    if (DecodeEncodedSound(&whole, 0, whole.Frames, all.data()) != whole.Frames) __builtin_trap();
    if (!std::equal(decoded.begin(), decoded.end() - 1, all.begin())) __builtin_trap();
  }
  FreeEncodedSound(&encoded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < kHeader || size > (1 << 16) + kHeader) return 0;
  if (data[0] & 0x20) Encode(data, size);
  else Decode(data, size);
  return 0;
}
