// The decoder header of the tree (chip/include/quendrel_decoder.h) compiled as C
// on the machine that runs the tests, as firmware compiles it.
#ifndef QUENDREL_CHIP_TESTING_HOST_DECODER_H
#define QUENDREL_CHIP_TESTING_HOST_DECODER_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The fields of a struct quendrel_sound, as the writer fills them.
typedef struct HostSound {
  const uint8_t *Data;
  uint32_t Bytes, Frames, Rate;
  uint16_t Block;
  uint8_t Channels, Bits, Codec, Signed;
} HostSound;

// quendrel_decode of the descriptor with those fields.
size_t HostDecode(const HostSound *sound, size_t first, size_t count, int16_t *out);
// A quendrel_stream of the descriptor from frame first, read count[0]
// frames, then count[1], ... (reads reads), into out one after another;
// returns the frames read in all.
size_t HostStreamDecode(const HostSound *sound, size_t first, const size_t *count, size_t reads, int16_t *out);
// A bank image's read function (struct quendrel_source's).
typedef size_t (*HostRead)(void *context, uint32_t offset, uint8_t *to, size_t count);
// HostDecode and HostStreamDecode of the sound kept in an image at offset,
// read through read and context (the descriptor's Data unused).
size_t HostSourceDecode(const HostSound *sound, HostRead read, void *context, uint32_t offset, size_t first,
                        size_t count, int16_t *out);
size_t HostSourceStreamDecode(const HostSound *sound, HostRead read, void *context, uint32_t offset, size_t first,
                              const size_t *count, size_t reads, int16_t *out);
// The bytes of the decoder's window on a source (QUENDREL_SOURCE_BUFFER).
size_t HostSourceWindow(void);
// The bytes of RAM a struct quendrel_reader holds.
size_t HostReaderBytes(void);
// One IMA ADPCM nibble through the header's decoder, from the predictor
// and step index given (both updated): returns the sample it decodes.
int HostImaStep(int nibble, int *predictor, int *index);
// What decode_clip.c prints for it: the FNV-1a sum of the samples decoded
// 37 frames a call, and the frames decoded.
uint32_t HostClipSum(const HostSound *sound, uint32_t *frames);

// The same calls with the decoder header compiled under QUENDREL_NO_SOURCE
// (testing/no_source_decoder.c), as a firmware that reads no bank image
// builds it.
size_t NoSourceDecode(const HostSound *sound, size_t first, size_t count, int16_t *out);
size_t NoSourceStreamDecode(const HostSound *sound, size_t first, const size_t *count, size_t reads, int16_t *out);
size_t NoSourceSourceDecode(const HostSound *sound, HostRead read, void *context, uint32_t offset, size_t first,
                            size_t count, int16_t *out);
size_t NoSourceSourceStreamDecode(const HostSound *sound, HostRead read, void *context, uint32_t offset,
                                  size_t first, const size_t *count, size_t reads, int16_t *out);
size_t NoSourceReaderBytes(void);

#ifdef __cplusplus
}
#endif

#endif
