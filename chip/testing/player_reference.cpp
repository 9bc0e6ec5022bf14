/*
 * Works out a player's expected output the slow way: MonoFrames decodes each voice's sound, then
 * ReferenceMix finds every voice's frame from the sample number and ReferenceStep, so no rounding
 * error builds up.
 */
#include "player_reference.h"

std::vector<int16_t> MonoFrames(const quendrel_sound &sound) {
  const uint32_t held = quendrel_frames_held(&sound);
  // The 2 extra samples keep the buffer from being empty when no frame is held.
  std::vector<int16_t> decoded((size_t)held * 2 + 2);
  size_t frames = quendrel_decode(&sound, 0, held, decoded.data());
  std::vector<int16_t> mono(frames);
  for (size_t i = 0; i < frames; ++i)
    mono[i] = sound.channels == 2 ? (int16_t)(((int32_t)decoded[2 * i] + decoded[2 * i + 1]) >> 1) : decoded[i];
  return mono;
}

uint32_t ReferenceStep(uint32_t from, uint32_t to) {
  if (from == 0 || to == 0 || from == to) return 0x10000u;
  // 64 bits, as from << 16 overflows 32 from 65536 up. 22050 on a 44100 player gives 0x8000, half
  // a frame a sample.
  uint64_t step = ((uint64_t)from << 16) / to;
  return step > 0xFEFFFFu ? 0xFEFFFFu : (uint32_t)step;
}

std::vector<int16_t> ReferenceMix(const std::vector<ReferenceVoice> &voices, uint32_t rate, long count) {
  std::vector<std::vector<int16_t>> frames;
  for (const ReferenceVoice &voice : voices) frames.push_back(MonoFrames(*voice.Sound));
  std::vector<int16_t> mix((size_t)count);
  for (long n = 0; n < count; ++n) {
    int64_t sum = 0;
    for (size_t v = 0; v < voices.size(); ++v) {
      const ReferenceVoice &voice = voices[v];
      const std::vector<int16_t> &f = frames[v];
      if (n < voice.Start || (voice.Stop >= 0 && n >= voice.Stop) || f.empty()) continue;
      // The frame the voice's output sample m plays: the nearest.
      uint64_t m = (uint64_t)(n - voice.Start);
      // 0x8000 is half a frame, so the shift rounds to the nearest: a step of 0x8000 plays frames
      // 0, 1, 1, 2.
      uint64_t k = (0x8000u + m * ReferenceStep(voice.Sound->rate, rate)) >> 16;
      uint64_t end = f.size() < voice.Sound->loop_end ? f.size() : voice.Sound->loop_end;
      if (voice.Sound->loop_start < end) {
        // With a loop from 100 to 300, k = 520 becomes 100 + 420 % 200 = 120.
        if (k >= end) k = voice.Sound->loop_start + (k - voice.Sound->loop_start) % (end - voice.Sound->loop_start);
      } else if (k >= f.size()) {
        continue;
      }
      uint32_t gain = voice.Gain > QUENDREL_PLAYER_GAIN_MAX ? QUENDREL_PLAYER_GAIN_MAX : voice.Gain;
      sum += (int64_t)f[(size_t)k] * gain;
    }
    // Floor division by 256, as an arithmetic shift right by 8 rounds.
    int64_t shifted = (sum - (sum < 0 ? 255 : 0)) / 256;
    // Clipped only after all voices are summed, so loud voices that cancel out are not distorted.
    mix[(size_t)n] = (int16_t)(shifted > 32767 ? 32767 : shifted < -32768 ? -32768 : shifted);
  }
  return mix;
}
