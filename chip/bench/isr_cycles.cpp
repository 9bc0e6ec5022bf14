// Run by hand (player_cycles.sh): the cycles of each interrupt of an AVR
// firmware in simavr, from the CPU's taking it (the I flag cleared) to its
// reti (the flag set again), between the firmware's writes of 2 and 3 to
// PORTB. Prints "interrupts N average A worst W".
//   isr_cycles FIRMWARE.elf MCU
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

extern "C" {
#include "sim_avr.h"
#include "sim_elf.h"
}

namespace {

const avr_io_addr_t kPortb = 0x25;

// The mark last written to PORTB.
void RecordMark(avr_t *, avr_io_addr_t, uint8_t value, void *param) { *(uint8_t *)param = value; }

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: isr_cycles FIRMWARE.elf MCU\n");
    return 2;
  }
  elf_firmware_t firmware;
  memset(&firmware, 0, sizeof firmware);
  if (elf_read_firmware(argv[1], &firmware) != 0) return 1;
  avr_t *avr = avr_make_mcu_by_name(argv[2]);
  if (!avr) return 1;
  avr_init(avr);
  avr->frequency = 16000000;
  avr->log = 0;
  avr_load_firmware(avr, &firmware);
  uint8_t mark = 0;
  avr_register_io_write(avr, kPortb, RecordMark, &mark);
  uint64_t count = 0, total = 0, worst = 0, entered = 0;
  int inside = 0;
  int state = cpu_Running;
  while (state != cpu_Done && state != cpu_Crashed && avr->cycle < 2000000000u) {
    state = avr_run(avr);
    // The main program runs with interrupts on once it has started: I off
    // means an interrupt is being served.
    if (mark != 2) continue;
    if (!inside && !avr->sreg[S_I]) {
      inside = 1;
      entered = avr->cycle;
    } else if (inside && avr->sreg[S_I]) {
      inside = 0;
      const uint64_t cycles = avr->cycle - entered;
      ++count;
      total += cycles;
      if (cycles > worst) worst = cycles;
    }
  }
  printf("interrupts %llu average %.1f worst %llu\n", (unsigned long long)count, count ? (double)total / count : 0.0,
         (unsigned long long)worst);
  return 0;
}
