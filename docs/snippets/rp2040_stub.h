/* Stand-ins for the RP2040 registers the guide's snippet uses, so that it
 * compiles without the SDK (names as the datasheet's; with the SDK, its
 * hardware/regs headers give the same). */
#include <stdint.h>
#define RP_REG(address) (*(volatile uint32_t *)(address))
#define PWM_CH0_CSR RP_REG(0x40050000u)
#define PWM_CH0_CC RP_REG(0x4005000Cu)
#define PWM_CH0_TOP RP_REG(0x40050010u)
#define DMA_CH0_READ_ADDR RP_REG(0x50000000u)
#define DMA_CH0_WRITE_ADDR RP_REG(0x50000004u)
#define DMA_CH0_TRANS_COUNT RP_REG(0x50000008u)
#define DMA_CH0_CTRL_TRIG RP_REG(0x5000000Cu)
#define DMA_INTE0 RP_REG(0x50000404u)
#define DMA_INTS0 RP_REG(0x5000040Cu)
#define DMA_CTRL_EN (1u << 0)
#define DMA_CTRL_SIZE_WORD (2u << 2)
#define DMA_CTRL_INCR_READ (1u << 4)
#define DMA_CTRL_TREQ(dreq) ((uint32_t)(dreq) << 15)
#define DREQ_PWM_WRAP0 24u
