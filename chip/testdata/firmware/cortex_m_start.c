/* Start-up of the Cortex-M firmware on QEMU's lm3s6965evb (Cortex-M3) and
 * microbit (Cortex-M0): the vector table, and a reset handler that sets up
 * .data and .bss, opens the semihosting console and ends the run with
 * main's result. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

extern uint32_t _data_load, _data_start, _data_end, _bss_start, _bss_end, _stack_top;
extern void initialise_monitor_handles(void);
extern int main(void);

void reset_handler(void);
void _init(void);
void _fini(void);

void _init(void) {}
void _fini(void) {}

void reset_handler(void) {
  memcpy(&_data_start, &_data_load, (size_t)((char *)&_data_end - (char *)&_data_start));
  memset(&_bss_start, 0, (size_t)((char *)&_bss_end - (char *)&_bss_start));
  initialise_monitor_handles();
  exit(main());
}

__attribute__((section(".vectors"), used)) static void *const vectors[2] = {&_stack_top, (void *)reset_handler};
