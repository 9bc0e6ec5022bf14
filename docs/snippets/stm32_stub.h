/* Stand-ins for the STM32F4 registers the guide's snippet uses (DAC channel
 * 1 fed by DMA1 stream 5, channel 7, paced by TIM6), so that it compiles
 * without the vendor's headers; with them, DAC->DHR12R1 and DMA1_Stream5
 * are the same registers. */
#include <stdint.h>
#define ST_REG(address) (*(volatile uint32_t *)(address))
#define DAC_DHR12R1 ST_REG(0x40007408u)
#define DMA1_HISR ST_REG(0x40026004u)
#define DMA1_HIFCR ST_REG(0x4002600Cu)
#define DMA1_S5CR ST_REG(0x40026088u)
#define DMA1_S5NDTR ST_REG(0x4002608Cu)
#define DMA1_S5PAR ST_REG(0x40026090u)
#define DMA1_S5M0AR ST_REG(0x40026094u)
#define DMA_HISR_HTIF5 (1u << 10)
#define DMA_HISR_TCIF5 (1u << 11)
#define DMA_SXCR_EN (1u << 0)
#define DMA_SXCR_HTIE (1u << 3)
#define DMA_SXCR_TCIE (1u << 4)
#define DMA_SXCR_DIR_M2P (1u << 6)
#define DMA_SXCR_CIRC (1u << 8)
#define DMA_SXCR_MINC (1u << 10)
#define DMA_SXCR_PSIZE_16 (1u << 11)
#define DMA_SXCR_MSIZE_16 (1u << 13)
#define DMA_SXCR_CHSEL(n) ((uint32_t)(n) << 25)
