// A converted section after its codec: the very bytes written into the C
// array, the data chunk of the WAV file and the descriptor's data.
#ifndef QUENDREL_CONVERT_ENCODED_SOUND_H
#define QUENDREL_CONVERT_ENCODED_SOUND_H

#include <stddef.h>
#include <stdint.h>

#include "sound_codec.h"

typedef struct EncodedSound {
  uint8_t *Data;     // Bytes bytes, owned by the record (a malloc block)
  size_t Bytes;      // bytes of data
  size_t Frames;     // frames the data decodes to
  unsigned Rate;     // frames per second
  int Channels;      // 1 or 2
  int Bits;          // bits a sample as stored: 8 or 16 for PCM, 8 for mu-law, 4 for IMA ADPCM, 3 for QOA's codes
  int Signed;        // PCM only: 1 for signed values, 0 for unsigned
  SoundCodec Codec;  // how the samples are stored
  int Block;         // IMA ADPCM: bytes a block; 0 for the other codecs
} EncodedSound;

#endif
