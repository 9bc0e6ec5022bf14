// The plain twin of the player header: each voice's whole sound decoded
// first with quendrel_decode, then each output sample worked out from its
// number alone (the frame it plays, the loop, the rate) and mixed as the
// header says. The player is held against it; it is slow and keeps no state
// from sample to sample.
#ifndef QUENDREL_CHIP_TESTING_PLAYER_REFERENCE_H
#define QUENDREL_CHIP_TESTING_PLAYER_REFERENCE_H

#include <stdint.h>

#include <vector>

#include "quendrel_player.h"

// One voice of the reference: the sound from output sample Start on, gain
// Gain, stopped at output sample Stop (or never, with -1).
struct ReferenceVoice {
  const quendrel_sound *Sound;
  uint16_t Gain;
  long Start;
  long Stop;
};

// The sound decoded whole, each frame as one sample ((L + R) >> 1 for stereo).
std::vector<int16_t> MonoFrames(const quendrel_sound &sound);

// The player's step for a sound at rate from on a player at rate to: frames
// an output sample, 16.16.
uint32_t ReferenceStep(uint32_t from, uint32_t to);

// Samples first to first + count - 1 of the mix of the voices on a player
// at rate.
std::vector<int16_t> ReferenceMix(const std::vector<ReferenceVoice> &voices, uint32_t rate, long count);

#endif
