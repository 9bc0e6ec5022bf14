/*
 * Makes test sounds from formulas and measures how far a decoded copy strays from its input.
 * MakeSound runs each channel from start to end with its own noise state and phase, since both
 * advance from frame to frame and depend on the frames being made in order. Each value passes
 * through Clip on its way into the interleaved result.
 */
#include "made_sounds.h"

#include <math.h>

namespace {

constexpr double PI = 3.14159265358979323846;

// A generator of its own, so that the sounds are the same on every machine.
struct Noise {
  uint32_t State;
  double Next() {  // -1 .. 1
    // Unsigned arithmetic wraps at 32 bits, which keeps the sequence the same everywhere.
    State = State * 1664525u + 1013904223u;
    // The upper 24 bits give 0 to 16777215, so the result runs from -1 to just under 1.
    return (double)(State >> 8) / 8388608.0 - 1.0;
  }
};

int16_t Clip(double value) { return (int16_t)(value > 32767 ? 32767 : value < -32768 ? -32768 : lrint(value)); }

double Music(size_t frame, int channel, unsigned rate, Noise *noise) {
  const double t = (double)frame / rate;
  static const double kNotes[4] = {261.63, 329.63, 392.0, 493.88};
  double value = 0;
  for (int n = 0; n < 4; ++n) {
    const double period = 0.5 + 0.125 * n;  // each note struck again on its own beat
    // Time since the note was last struck; it falls back to 0 each period and so restarts the
    // decay.
    const double since = fmod(t + 0.07 * n, period);
    const double envelope = exp(-since * 4.0);
    for (int h = 1; h <= 5; ++h)
      value += envelope * 2600.0 / h * sin(2 * PI * kNotes[n] * h * t + channel * 0.3 * h);
  }
  value += 5000.0 * sin(2 * PI * (t < 1 ? 55.0 : 65.41) * t);
  return value + 150.0 * noise->Next();
}

double Speech(size_t frame, int channel, unsigned rate, Noise *noise, double *phase) {
  const double t = (double)frame / rate;
  const double syllable = fmod(t, 0.3);
  if (syllable > 0.24) return 60.0 * noise->Next();  // the pause between syllables
  // The pitch glides, so the phase is summed step by step; computing it from t and the current
  // pitch would make it jump.
  const double pitch = 110.0 + 30.0 * sin(2 * PI * 1.3 * t) + channel * 3.0;
  *phase += 2 * PI * pitch / rate;
  // Harmonics weighted by two formants that glide through the syllable.
  const double f1 = 500.0 + 300.0 * sin(2 * PI * 2.1 * t), f2 = 1500.0 + 600.0 * cos(2 * PI * 1.7 * t);
  double value = 0;
  // Harmonics at or above half the sample rate would alias, so the sum stops below it.
  for (int h = 1; pitch * h < rate / 2.0 && h < 40; ++h) {
    const double f = pitch * h;
    const double weight = 1.0 / (1.0 + pow((f - f1) / 150.0, 2)) + 0.6 / (1.0 + pow((f - f2) / 200.0, 2));
    value += weight * sin(*phase * h);
  }
  // A half sine over the voiced 0.24 seconds, near zero at both ends, so that the voice meets the
  // pauses without a click.
  const double envelope = sin(PI * syllable / 0.24);
  return 7000.0 * envelope * value + 300.0 * noise->Next();
}

}  // namespace

const char *MadeSoundName(MadeSound sound) {
  return sound == MADE_MUSIC ? "music" : sound == MADE_SPEECH ? "speech" : "noise";
}

std::vector<int16_t> MakeSound(MadeSound sound, size_t frames, int channels, unsigned rate) {
  std::vector<int16_t> samples(frames * (size_t)channels);
  for (int c = 0; c < channels; ++c) {
    Noise noise = {0x5EED0000u + (uint32_t)c};
    double phase = 0;
    for (size_t f = 0; f < frames; ++f) {
      double value = sound == MADE_MUSIC    ? Music(f, c, rate, &noise)
                     : sound == MADE_SPEECH ? Speech(f, c, rate, &noise, &phase)
                                            : 12000.0 * noise.Next();
      samples[f * (size_t)channels + (size_t)c] = Clip(value);
    }
  }
  return samples;
}

double SnrDb(const std::vector<int16_t> &input, const std::vector<int16_t> &decoded) {
  double signal = 0, noise = 0;
  for (size_t i = 0; i < input.size() && i < decoded.size(); ++i) {
    signal += (double)input[i] * input[i];
    noise += ((double)input[i] - decoded[i]) * ((double)input[i] - decoded[i]);
  }
  // The floor avoids a division by zero when the copy is exact. A signal with 100 times the energy
  // of the noise gives 20 dB.
  return 10 * log10(signal / (noise > 0 ? noise : 1e-9));
}
