// How many samples of a mix were clipped: held at the end of the mix's
// range because the strips that feed them summed beyond it (two loud
// channels mixed to one at 100, say). The mixer saturates without counting,
// for speed; the count mixes again, in the plain per-sample way, only the
// samples that lie at an end of the range, where a clip can be.
#ifndef QUENDREL_OUTPUT_MIX_CLIPS_H
#define QUENDREL_OUTPUT_MIX_CLIPS_H

#include <stddef.h>

#include "mixer.h"
#include "sound_data.h"

// The samples of frames frames of a mix of channels channels of bits bits
// (interleaved, as MixChannelsInto gives them for original with strips; its
// frames are the original's from frame 0) whose unsaturated sums lay beyond
// the range.
size_t CountMixClips(const BYTE *samples, LONG frames, int channels, int bits, const SoundData *original,
                     const MixStrip strips[MIX_STRIP_COUNT]);

#endif
