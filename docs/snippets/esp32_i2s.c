#include "driver/i2s_std.h"
#include "door.h"
#include "quendrel_player.h"

/* ESP-IDF 5: an I2S channel in standard mode, 16-bit mono at 8000 Hz, made
 * by i2s_new_channel and i2s_channel_init_std_mode; a task keeps it fed.
 * i2s_channel_write blocks while the DMA buffers are full. */
static struct quendrel_player player;
static int16_t buffer[256];

void sound_task(void *channel) {
  size_t written;
  quendrel_player_init(&player, 8000);
  quendrel_player_start(&player, &door_sound, 256);
  for (;;) {
    quendrel_player_fill(&player, buffer, 256);
    i2s_channel_write((i2s_chan_handle_t)channel, buffer, sizeof buffer, &written, portMAX_DELAY);
  }
}
