/*
 * Names the codecs and works out their block and data sizes, with 0 as the answer for layouts that
 * cannot be written.
 */
#include "sound_codec.h"

#include "qoa.h"

const char *SoundCodecName(SoundCodec codec) {
  switch (codec) {
    case SOUND_CODEC_ULAW: return "ulaw";
    case SOUND_CODEC_IMA_ADPCM: return "ima-adpcm";
    case SOUND_CODEC_QOA: return "qoa";
    default: return "pcm";
  }
}

size_t ImaAdpcmFramesPerBlock(int channels, int blockBytes) {
  if (channels < 1 || blockBytes <= 4 * channels) return 0;
  int body = blockBytes - 4 * channels;
  if (body % (4 * channels) != 0) return 0;
  // A mono block of 256 bytes has a body of 252, so it holds 252 * 2 + 1 = 505 frames.
  return (size_t)(body / channels) * 2 + 1;
}

size_t EncodedDataBytes(SoundCodec codec, int channels, int bits, size_t frames, int blockBytes) {
  if (channels < 1) return 0;
  switch (codec) {
    case SOUND_CODEC_PCM:
      if (bits != 8 && bits != 16) return 0;
      return frames * (size_t)channels * (size_t)(bits / 8);
    case SOUND_CODEC_ULAW:
      return frames * (size_t)channels;
    case SOUND_CODEC_IMA_ADPCM: {
      size_t perBlock = ImaAdpcmFramesPerBlock(channels, blockBytes);
      if (perBlock == 0) return 0;
      // Rounds up to whole blocks: 506 frames at 505 a block take two, 512 bytes.
      return (frames / perBlock + (frames % perBlock ? 1 : 0)) * (size_t)blockBytes;
    }
    case SOUND_CODEC_QOA:
      return QoaDataBytes(channels, frames);
  }
  return 0;
}
