// The mix done the plain way, one sample routine call per sample: what the
// faster mixer is checked against and measured beside. With clipped, the
// samples whose sums lay beyond the range, held at its ends, into *clipped.
#ifndef QUENDREL_OUTPUT_TESTING_MIX_REFERENCE_H
#define QUENDREL_OUTPUT_TESTING_MIX_REFERENCE_H

#include "mixer.h"

int ReferenceMixChannels(SoundData *mix, const SoundData *original, int channels, int bits,
                         const MixStrip strips[MIX_STRIP_COUNT], size_t *clipped = nullptr);

#endif
