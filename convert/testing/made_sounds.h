// Tests and the benchmark only: sounds made to order, the same on every run,
// on which the codecs are measured: music (a chord of notes with overtones
// and decay over a bass line, a little noise), speech (a voice's buzz
// through moving formants, with pauses and hiss) and white noise.
#ifndef QUENDREL_CONVERT_TESTING_MADE_SOUNDS_H
#define QUENDREL_CONVERT_TESTING_MADE_SOUNDS_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

enum MadeSound { MADE_MUSIC, MADE_SPEECH, MADE_NOISE };

// The sound's name: "music", "speech" or "noise".
const char *MadeSoundName(MadeSound sound);

// frames frames of channels channels (the second a little apart from the
// first) at rate, interleaved.
std::vector<int16_t> MakeSound(MadeSound sound, size_t frames, int channels, unsigned rate);

// The signal-to-noise ratio of decoded against input, in dB.
double SnrDb(const std::vector<int16_t> &input, const std::vector<int16_t> &decoded);

#endif
