/*
 * Turns the tests' plain arguments into sound descriptors and runs the decoder header on them,
 * from memory or through a read callback. Describe fills each descriptor, DescribeAt redirects one
 * to a source, and both last for a single call, so no state is kept between calls.
 * no_source_decoder.c includes this whole text with its functions renamed, so a non-static
 * function added here needs a rename there too, or both objects define it.
 */
#include "host_decoder.h"

#include "quendrel_decoder.h"

static struct quendrel_sound Describe(const HostSound *sound) {
  struct quendrel_sound d;
  d.data = sound->Data;
  d.part_address = 0;
  d.bytes = sound->Bytes;
  d.frames = sound->Frames;
  d.rate = sound->Rate;
  d.loop_start = 0;
  d.loop_end = 0;
  d.block = sound->Block;
  d.channels = sound->Channels;
  d.bits = sound->Bits;
  d.codec = sound->Codec;
  d.is_signed = sound->Signed;
  d.in_flash = 0;
  d.source = 0;
  d.offset = 0;
  return d;
}

/* The descriptor of a bank image's sound, its bytes read through source
 * from offset on. */
static struct quendrel_sound DescribeAt(const HostSound *sound, const struct quendrel_source *source,
                                        uint32_t offset) {
  struct quendrel_sound d = Describe(sound);
  d.data = 0;
  d.source = source;
  d.offset = offset;
  return d;
}

size_t HostDecode(const HostSound *sound, size_t first, size_t count, int16_t *out) {
  struct quendrel_sound d = Describe(sound);
  return quendrel_decode(&d, first, count, out);
}

size_t HostStreamDecode(const HostSound *sound, size_t first, const size_t *count, size_t reads, int16_t *out) {
  struct quendrel_sound d = Describe(sound);
  struct quendrel_stream stream;
  size_t total = 0, i;
  quendrel_stream_start(&stream, &d, (uint32_t)first);
  /* total counts frames while out holds interleaved samples, hence the factor: after 10 stereo
     frames the next read writes at out + 20. A short read leaves no gap, as total grows by what
     was returned. */
  for (i = 0; i < reads; ++i) total += quendrel_stream_read(&stream, count[i], out + total * d.channels);
  return total;
}

size_t HostSourceDecode(const HostSound *sound, HostRead read, void *context, uint32_t offset, size_t first,
                        size_t count, int16_t *out) {
  const struct quendrel_source source = {read, context};
  struct quendrel_sound d = DescribeAt(sound, &source, offset);
  return quendrel_decode(&d, first, count, out);
}

size_t HostSourceStreamDecode(const HostSound *sound, HostRead read, void *context, uint32_t offset, size_t first,
                              const size_t *count, size_t reads, int16_t *out) {
  const struct quendrel_source source = {read, context};
  struct quendrel_sound d = DescribeAt(sound, &source, offset);
  struct quendrel_stream stream;
  size_t total = 0, i;
  quendrel_stream_start(&stream, &d, (uint32_t)first);
  for (i = 0; i < reads; ++i) total += quendrel_stream_read(&stream, count[i], out + total * d.channels);
  return total;
}

size_t HostSourceWindow(void) { return QUENDREL_SOURCE_BUFFER; }

size_t HostReaderBytes(void) { return sizeof(struct quendrel_reader); }

int HostImaStep(int nibble, int *predictor, int *index) {
  /* A mono block of 8 bytes whose first nibble is the one asked for, decoded
   * from its frame 1 with the state given as frame 0's. */
  const uint8_t block[8] = {0, 0, 0, 0, (uint8_t)(nibble & 15), 0, 0, 0};
  /* 8 bytes less the 4-byte header leave 8 nibbles, and the header's own frame makes 9 frames. */
  HostSound sound = {block, 8, 9, 8000, 8, 1, 4, QUENDREL_IMA_ADPCM, 0};
  struct quendrel_sound d = Describe(&sound);
  struct quendrel_reader reader;
  struct quendrel_ima_state state;
  int16_t sample = 0;
  state.predictor = *predictor;
  /* Nothing here clamps the index, so the caller keeps it within IMA's 0 to 88. */
  state.index = (uint8_t)*index;
  quendrel_start_reader(&reader, &d, 0);
  quendrel_ima_run(&reader, 0, 0, &state, 1, 2, 1, &sample);
  *predictor = (int)state.predictor;
  *index = state.index;
  return sample;
}

uint32_t HostClipSum(const HostSound *sound, uint32_t *frames) {
  struct quendrel_sound d = Describe(sound);
  int16_t buffer[37 * 2];
  uint32_t sum = 2166136261u, first = 0;
  size_t got, i;
  /* first moves on by the frames returned, not by 37, so a short last call still counts right; the
     call at the sound's end returns 0 and stops the loop. */
  while ((got = quendrel_decode_at(&d, first, 37, buffer)) > 0) {
    for (i = 0; i < got * d.channels; ++i) {
      uint16_t v = (uint16_t)buffer[i];
      /* The low byte goes in first on a host of either byte order: -2 is 0xFFFE, so 0xFE and then
         0xFF. */
      sum = (sum ^ (v & 0xFFu)) * 16777619u;
      sum = (sum ^ (v >> 8)) * 16777619u;
    }
    first += (uint32_t)got;
  }
  *frames = first;
  return sum;
}
