// A converted section after its codec: the very bytes written into the C
// array, the data chunk of the WAV file and the descriptor's data.
#ifndef QUENDREL_CONVERT_ENCODED_SOUND_H
#define QUENDREL_CONVERT_ENCODED_SOUND_H

#include <stddef.h>
#include <stdint.h>

#include "sound_codec.h"

// Takes the next count bytes of an encoded sound's data, in order; 0 stops
// the encoding (a write that failed).
typedef int (*EncodedBytesSink)(const uint8_t *bytes, size_t count, void *context);

// Makes a sound's data again and hands every byte of it to sink, in order:
// 1 when all of them went and sink took them.
typedef int (*EncodedBytesProducer)(void *context, EncodedBytesSink sink, void *sinkContext);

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
  // With Data null and Bytes above 0: the data is made as it is written, a
  // piece at a time, by Produce (a sound too long to be held whole); the
  // writers that take such a record say so.
  EncodedBytesProducer Produce;
  void *ProduceContext;  // Produce's
} EncodedSound;

#endif
