#include "rp2040_stub.h"
#include "door.h"
#include "quendrel_player.h"

/* PWM slice 0 wraps 15,625 times a second (125 MHz / 8000 = 15,625 counts:
 * TOP 15624 with the divider's 1, or TOP 1952 with a divider of 8, as here),
 * and at each wrap the DMA writes the next level to its compare register. */
#define FRAMES 256
static struct quendrel_player player;
static int16_t mix[FRAMES];
static uint32_t levels[2][FRAMES];
static int playing;

/* The samples as levels from 0 to TOP (1952). */
static void fill_levels(uint32_t *out) {
  int i;
  quendrel_player_fill(&player, mix, FRAMES);
  for (i = 0; i < FRAMES; ++i) out[i] = (uint32_t)(mix[i] + 32768) * 1953u >> 16;
}

static void send(const uint32_t *from) {
  DMA_CH0_READ_ADDR = (uint32_t)(uintptr_t)from;
  DMA_CH0_WRITE_ADDR = (uint32_t)(uintptr_t)&PWM_CH0_CC;
  DMA_CH0_TRANS_COUNT = FRAMES;
  DMA_CH0_CTRL_TRIG = DMA_CTRL_EN | DMA_CTRL_SIZE_WORD | DMA_CTRL_INCR_READ | DMA_CTRL_TREQ(DREQ_PWM_WRAP0);
}

/* DMA_IRQ_0: one buffer played; send the other and fill this one again. */
void dma_irq_0_handler(void) {
  DMA_INTS0 = 1u;
  send(levels[!playing]);
  fill_levels(levels[playing]);
  playing = !playing;
}

void start_sound(void) {
  quendrel_player_init(&player, 8000);
  quendrel_player_start(&player, &door_sound, 256);
  fill_levels(levels[0]);
  fill_levels(levels[1]);
  PWM_CH0_TOP = 1952u;
  PWM_CH0_CSR = 1u; /* enabled; the divider set to 8 elsewhere */
  DMA_INTE0 = 1u;
  send(levels[0]);
}
