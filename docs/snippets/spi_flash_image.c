#include "spi_flash_stub.h"
#include "sounds.h"
#include "quendrel_decoder.h"

/* Where the image was written in the SPI flash (25-series: its READ DATA
 * command, 0x03, then a 24-bit address, then any number of bytes). */
#define IMAGE_ADDRESS 0x010000u

static size_t read_flash(void *context, uint32_t offset, uint8_t *to, size_t count)
{
	uint32_t address = IMAGE_ADDRESS + offset;
	size_t i;
	(void)context;
	spi_select();
	spi_transfer(0x03);
	spi_transfer((uint8_t)(address >> 16));
	spi_transfer((uint8_t)(address >> 8));
	spi_transfer((uint8_t)address);
	for (i = 0; i < count; ++i) to[i] = spi_transfer(0xFF);
	spi_deselect();
	return count;
}

static struct quendrel_stream stream;
static int16_t buffer[64];   /* 64 frames of a mono sound */

void start_kick(void)
{
	quendrel_bank_source.read = read_flash;
	quendrel_stream_start(&stream, quendrel_bank[SOUND_KICK], 0);
}

size_t refill(void)          /* 0 at the end of the sound */
{
	return quendrel_stream_read(&stream, 64, buffer);
}
