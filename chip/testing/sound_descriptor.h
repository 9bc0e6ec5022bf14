// Tests only: the shipped headers' descriptor (struct quendrel_sound) of an
// encoded sound, as the tests of the player hand it to quendrel_player_start.
#ifndef QUENDREL_CHIP_TESTING_SOUND_DESCRIPTOR_H
#define QUENDREL_CHIP_TESTING_SOUND_DESCRIPTOR_H

#include <stdint.h>

#include "encoded_sound.h"
#include "quendrel_decoder.h"

// The descriptor over the sound's own bytes, looping from loopStart to the
// frame before loopEnd (0 and 0: no loop); in RAM, in one part.
quendrel_sound DescriptorOf(const EncodedSound &encoded, uint32_t loopStart, uint32_t loopEnd);

#endif
