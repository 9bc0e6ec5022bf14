/*
 * Synthesises test tones and measures a sine of known frequency in one interleaved channel. The
 * float and 16-bit FitTone overloads share one template, which solves for the sine and then passes
 * over the same frames again for what it leaves. MiddleRms covers that same range, so its level
 * can be set against a fit's.
 */
#include "tone_fit.h"

#include <cmath>

namespace {

constexpr double PI = 3.14159265358979323846;

// The middle eight tenths of frames.
void Middle(size_t frames, size_t *first, size_t *last) {
  *first = frames / 10;
  *last = frames - frames / 10;
}

// Models the channel as a sine plus a cosine. A filter's delay only shifts weight between a and b,
// so the peak, the root of a * a + b * b, does not depend on the phase.
template <typename Sample>
ToneFit FitToneOf(const Sample *samples, size_t frames, int channels, int channel, unsigned rate, double hz) {
  size_t first, last;
  Middle(frames, &first, &last);
  // Only zero frames leave the range empty: one frame gives 0 to 1, ten give 1 to 9.
  if (last <= first) return {0.0, 0.0};
  double ss = 0, sc = 0, cc = 0, xs = 0, xc = 0;
  for (size_t i = first; i < last; i++) {
    double x = samples[i * (size_t)channels + (size_t)channel];
    double s = std::sin(2 * PI * hz * (double)i / rate);
    double c = std::cos(2 * PI * hz * (double)i / rate);
    ss += s * s, sc += s * c, cc += c * c, xs += x * s, xc += x * c;
  }
  // Solves the two normal equations by Cramer's rule. det must not be zero, so hz has to lie
  // between 0 and half the rate: at 0 every sine term vanishes.
  double det = ss * cc - sc * sc;
  double a = (xs * cc - xc * sc) / det;
  double b = (xc * ss - xs * sc) / det;
  double rest = 0;
  for (size_t i = first; i < last; i++) {
    double x = samples[i * (size_t)channels + (size_t)channel];
    double e = x - a * std::sin(2 * PI * hz * (double)i / rate) - b * std::cos(2 * PI * hz * (double)i / rate);
    rest += e * e;
  }
  return {std::sqrt(a * a + b * b), std::sqrt(rest / (double)(last - first))};
}

}  // namespace

std::vector<float> MakeTone(size_t frames, unsigned rate, double hz, double peak, int channels, int channel) {
  std::vector<float> samples(frames * (size_t)channels, 0.0f);
  for (size_t i = 0; i < frames; i++) {
    samples[i * (size_t)channels + (size_t)channel] = (float)(peak * std::sin(2 * PI * hz * (double)i / rate));
  }
  return samples;
}

std::vector<int16_t> ToSamples(const std::vector<float> &floats) {
  std::vector<int16_t> samples(floats.size());
  for (size_t i = 0; i < floats.size(); i++) samples[i] = (int16_t)std::lrint(floats[i] * 32768.0);
  return samples;
}

ToneFit FitTone(const float *samples, size_t frames, int channels, int channel, unsigned rate, double hz) {
  return FitToneOf(samples, frames, channels, channel, rate, hz);
}

ToneFit FitTone(const int16_t *samples, size_t frames, int channels, int channel, unsigned rate, double hz) {
  return FitToneOf(samples, frames, channels, channel, rate, hz);
}

double MiddleRms(const float *samples, size_t frames, int channels, int channel) {
  size_t first, last;
  Middle(frames, &first, &last);
  if (last <= first) return 0.0;
  double sum = 0;
  for (size_t i = first; i < last; i++) {
    double x = samples[i * (size_t)channels + (size_t)channel];
    sum += x * x;
  }
  return std::sqrt(sum / (double)(last - first));
}

// A ratio of 0.5 gives about -6.02, and 0 gives minus infinity.
double Decibels(double ratio) { return 20 * std::log10(ratio); }
