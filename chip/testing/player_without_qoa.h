// The player header as a firmware without QUENDREL_PLAYER_QOA builds it
// (player_without_qoa.c, C, whose struct quendrel_player is then the
// smaller one), beside the tests' player, which plays QOA.
#ifndef QUENDREL_CHIP_TESTING_PLAYER_WITHOUT_QOA_H
#define QUENDREL_CHIP_TESTING_PLAYER_WITHOUT_QOA_H

#include <stddef.h>
#include <stdint.h>

#include "quendrel_decoder.h"

#ifdef __cplusplus
extern "C" {
#endif

// The sound started alone at unity gain on a player at rate, then count
// samples of it into out: the voice's number, or -1 (out untouched) when
// quendrel_player_start refuses the sound.
int PlayWithoutQoa(const struct quendrel_sound *sound, uint32_t rate, int16_t *out, size_t count);

#ifdef __cplusplus
}
#endif

#endif
