/*
 * Holds the tones as two constant tables and sets how many source frames a tone is measured over.
 * Each count is taken from its array, so an added row is counted too.
 */
#include "resampler_cases.h"

const ToneConversion PASSBAND_TONES[] = {
    {44100, 8000, 3560},    {44100, 8000, 440},     {8000, 44100, 3560},     {48000, 44100, 19800},
    {44100, 48000, 19800},  {22050, 16000, 7190},   {192000, 1000, 445},     {1000, 192000, 445},
    {1000, 1001, 440},      {1001, 1000, 40},       {192000, 191999, 85000}, {192000, 96000, 43000},
    {11025, 192000, 4950},  {96000, 8000, 100},
};
const size_t PASSBAND_TONE_COUNT = sizeof PASSBAND_TONES / sizeof PASSBAND_TONES[0];

const ToneConversion STOPBAND_TONES[] = {
    {48000, 8000, 4050},   {48000, 8000, 7000},    {48000, 8000, 20000}, {44100, 22050, 11100},
    {44100, 22050, 21000}, {192000, 1000, 505},    {192000, 1000, 600},  {192000, 1000, 90000},
    {96000, 44100, 22100}, {96000, 44100, 40000},  {8000, 1000, 3900},
};
const size_t STOPBAND_TONE_COUNT = sizeof STOPBAND_TONES / sizeof STOPBAND_TONES[0];

size_t ToneFrames(unsigned from, unsigned to) {
  // Either rate above 50000 halves the length: 1000 to 192000 gives 1000 frames, 44100 to 8000
  // gives 88200.
  return from > 50000 || to > 50000 ? (size_t)from : 2 * (size_t)from;
}
