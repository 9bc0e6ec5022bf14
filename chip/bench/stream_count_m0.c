/* Benchmark firmware for a Cortex-M0 on QEMU's microbit: the SysTick ticks
 * a quendrel_stream takes for the whole of clip_sound, 64 frames a call,
 * printed through semihosting as
 *   "ticks 17687 frames 8000"
 * Run under -icount shift=0, every instruction takes a nanosecond of the
 * board's time and SysTick counts the 16 MHz processor clock: a tick is
 * 62.5 instructions. */
#include <stdint.h>
#include <stdio.h>

#include "clip.h"
#include "quendrel_decoder.h"

#define SYST_CSR (*(volatile uint32_t *)0xE000E010u)
#define SYST_RVR (*(volatile uint32_t *)0xE000E014u)
#define SYST_CVR (*(volatile uint32_t *)0xE000E018u)

int main(void) {
  static int16_t buffer[64 * 2];
  static struct quendrel_stream stream;
  uint32_t ticks = 0, frames = 0, before, after;
  size_t got;
  SYST_RVR = 0xFFFFFFu;
  SYST_CVR = 0;
  SYST_CSR = 5u; /* on, from the processor clock */
  quendrel_stream_start(&stream, &clip_sound, 0);
  for (;;) {
    /* The counter runs down and wraps at 24 bits; a call takes far less. */
    before = SYST_CVR;
    got = quendrel_stream_read(&stream, 64 / clip_sound.channels, buffer);
    after = SYST_CVR;
    if (!got) break;
    ticks += (before - after) & 0xFFFFFFu;
    frames += (uint32_t)got;
  }
  printf("ticks %lu frames %lu\n", (unsigned long)ticks, (unsigned long)frames);
  return 0;
}
