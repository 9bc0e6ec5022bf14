#include "stm32_stub.h"
#include "door.h"
#include "quendrel_player.h"

/* A circular buffer of 12-bit DAC values, which the DMA sends to the DAC at
 * each TIM6 update (8000 a second); each half is filled again while the
 * other plays. */
#define HALF 128
static struct quendrel_player player;
static int16_t mix[HALF];
static uint16_t dac[2 * HALF];

static void fill(uint16_t *out) {
  int i;
  quendrel_player_fill(&player, mix, HALF);
  for (i = 0; i < HALF; ++i) out[i] = (uint16_t)((mix[i] + 32768) >> 4);
}

/* DMA1_Stream5_IRQHandler: the first half played (half transfer), or the
 * second (transfer complete). */
void DMA1_Stream5_IRQHandler(void) {
  uint32_t flags = DMA1_HISR;
  DMA1_HIFCR = flags & (DMA_HISR_HTIF5 | DMA_HISR_TCIF5);
  if (flags & DMA_HISR_HTIF5) fill(dac);
  if (flags & DMA_HISR_TCIF5) fill(dac + HALF);
}

void start_sound(void) {
  quendrel_player_init(&player, 8000);
  quendrel_player_start(&player, &door_sound, 256);
  fill(dac);
  fill(dac + HALF);
  DMA1_S5PAR = (uint32_t)(uintptr_t)&DAC_DHR12R1;
  DMA1_S5M0AR = (uint32_t)(uintptr_t)dac;
  DMA1_S5NDTR = 2 * HALF;
  DMA1_S5CR = DMA_SXCR_CHSEL(7) | DMA_SXCR_MSIZE_16 | DMA_SXCR_PSIZE_16 | DMA_SXCR_MINC | DMA_SXCR_CIRC |
              DMA_SXCR_DIR_M2P | DMA_SXCR_TCIE | DMA_SXCR_HTIE | DMA_SXCR_EN;
  /* TIM6 at 8 kHz with its update as the DAC's trigger and DMA request,
   * and the DAC enabled, are set up as for any DAC stream. */
}
