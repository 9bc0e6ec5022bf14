/*
 * Maps an encoded sound's fields onto a descriptor that borrows its bytes, so the encoded sound's
 * data must outlive it.
 */
#include "sound_descriptor.h"

quendrel_sound DescriptorOf(const EncodedSound &encoded, uint32_t loopStart, uint32_t loopEnd) {
  // Fields not set below stay zero, which means RAM, one part and no source.
  quendrel_sound s = {};
  s.data = encoded.Data;
  s.bytes = (uint32_t)encoded.Bytes;
  s.frames = (uint32_t)encoded.Frames;
  s.rate = encoded.Rate;
  s.loop_start = loopStart;
  s.loop_end = loopEnd;
  s.block = (uint16_t)encoded.Block;
  s.channels = (uint8_t)encoded.Channels;
  s.bits = (uint8_t)encoded.Bits;
  // Any codec not named here is described as PCM.
  s.codec = encoded.Codec == SOUND_CODEC_ULAW          ? QUENDREL_ULAW
            : encoded.Codec == SOUND_CODEC_IMA_ADPCM ? QUENDREL_IMA_ADPCM
            : encoded.Codec == SOUND_CODEC_QOA       ? QUENDREL_QOA
                                                     : QUENDREL_PCM;
  s.is_signed = (uint8_t)encoded.Signed;
  return s;
}
