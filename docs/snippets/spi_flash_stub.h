/* Stand-ins for the SPI routines of the guide's bank image snippet, which
 * every part's SPI driver has in some form: the chip select and one byte
 * exchanged. */
#include <stdint.h>
void spi_select(void);
void spi_deselect(void);
uint8_t spi_transfer(uint8_t out);
