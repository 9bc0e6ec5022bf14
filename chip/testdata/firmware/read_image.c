/* A firmware that plays the sounds of a bank image kept outside its flash:
 * the bank's source reads the image through the C library's file reads
 * (semihosting on QEMU's Cortex-M3, standing in for an SPI flash or an SD
 * card; the host's own on the host). For each sound of the table it prints
 * the checksum of its samples (FNV-1a over their little-endian bytes)
 * decoded CHUNK frames a call with quendrel_decode_at, then through a
 * quendrel_stream, and the reads each took:
 *   "sum 0123abcd frames 4000 reads 125"
 * IMAGE_PATH names the image. */
#include <stdint.h>
#include <stdio.h>

#include "quendrel_decoder.h"
#include "sounds.h"

#ifndef CHUNK
#define CHUNK 37
#endif

/* What the source counts: the firmware's reads of the image. */
static unsigned long reads;

static size_t read_image(void *context, uint32_t offset, uint8_t *to, size_t count) {
  FILE *image = (FILE *)context;
  ++reads;
  if (fseek(image, (long)offset, SEEK_SET) != 0) return 0;
  return fread(to, 1, count, image);
}

static uint32_t sum_of(const int16_t *samples, size_t count, uint32_t sum) {
  size_t i;
  for (i = 0; i < count; ++i) {
    uint16_t v = (uint16_t)samples[i];
    sum = (sum ^ (v & 0xFFu)) * 16777619u;
    sum = (sum ^ (uint16_t)(v >> 8)) * 16777619u;
  }
  return sum;
}

static void put_sum(uint32_t sum, uint32_t frames) {
  printf("sum %08lx frames %lu reads %lu\n", (unsigned long)sum, (unsigned long)frames, reads);
  reads = 0;
}

int main(void) {
  static int16_t buffer[CHUNK * 2];
  static struct quendrel_stream stream;
  FILE *image = fopen(IMAGE_PATH, "rb");
  int i;
  if (!image) {
    printf("cannot open %s\n", IMAGE_PATH);
    return 1;
  }
  quendrel_bank_source.read = read_image;
  quendrel_bank_source.context = image;
  for (i = 0; i < QUENDREL_BANK_COUNT; ++i) {
    const struct quendrel_sound *sound = quendrel_bank[i];
    uint32_t sum = 2166136261u, first = 0;
    size_t got;
    while ((got = quendrel_decode_at(sound, first, CHUNK, buffer)) > 0) {
      sum = sum_of(buffer, got * sound->channels, sum);
      first += (uint32_t)got;
    }
    put_sum(sum, first);
    sum = 2166136261u;
    first = 0;
    quendrel_stream_start(&stream, sound, 0);
    while ((got = quendrel_stream_read(&stream, CHUNK, buffer)) > 0) {
      sum = sum_of(buffer, got * sound->channels, sum);
      first += (uint32_t)got;
    }
    put_sum(sum, first);
  }
  fclose(image);
  return 0;
}
