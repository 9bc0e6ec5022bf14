// libFuzzer target: the player header's calls over any descriptors and any
// bytes. The input's head gives two sounds (codec, layout, block, frames,
// rate, loop) over the rest as data, a block of exactly its size, so that a
// read outside it stops the run (AddressSanitizer); then each byte is a call
// (start, stop, set_gain, next, fill) with its arguments. Two players take
// the same calls, one through next and one through fill, and must give the
// same samples; every sample must be the plain reference's mix of the
// voices as they were started and stopped. The player plays QOA
// (QUENDREL_PLAYER_QOA, from the build).
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "player_reference.h"
#include "quendrel_player.h"

namespace {

uint32_t Field(const uint8_t *p, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

const size_t kSoundBytes = 14;

quendrel_sound SoundOf(const uint8_t *p, const uint8_t *data, uint32_t bytes) {
  // The top bit of the first byte makes half of the sounds QOA.
  const uint8_t codecs[] = {QUENDREL_PCM, QUENDREL_ULAW, QUENDREL_IMA_ADPCM, 7,
                            QUENDREL_QOA, QUENDREL_QOA, QUENDREL_QOA, QUENDREL_QOA};
  const uint8_t widths[] = {8, 16, 4, 12};
  const uint32_t rates[] = {8000, 16000, 11025, 3000, 0, 44100, 1, 4000000};
  quendrel_sound s = {};
  s.data = data;
  s.bytes = bytes;
  s.codec = codecs[(p[0] & 3) | (p[0] >> 5 & 4)];
  s.channels = (uint8_t)((p[0] >> 2) % 4);
  s.bits = s.codec == QUENDREL_PCM    ? widths[(p[0] >> 4) & 3]
           : s.codec == QUENDREL_ULAW ? 8
           : s.codec == QUENDREL_QOA  ? 3
                                      : 4;
  s.is_signed = (uint8_t)(p[0] >> 6 & 1);
  s.block = (uint16_t)Field(p + 1, 2);
  s.frames = Field(p + 3, 3);
  s.rate = rates[p[6] & 7];
  s.loop_start = Field(p + 7, 3) % (s.frames + 2);
  s.loop_end = Field(p + 10, 3) % (s.frames + 3);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
  if (size < 2 * kSoundBytes + 2) return 0;
  const size_t dataBytes = input[2 * kSoundBytes] | (size_t)input[2 * kSoundBytes + 1] << 8;
  const uint8_t *rest = input + 2 * kSoundBytes + 2;
  size_t left = size - 2 * kSoundBytes - 2;
  const size_t taken = dataBytes < left ? dataBytes : left;
  uint8_t *data = (uint8_t *)malloc(taken ? taken : 1);
  if (!data) return 0;
  memcpy(data, rest, taken);
  const uint8_t *calls = rest + taken;
  left -= taken;
  const quendrel_sound sounds[2] = {SoundOf(input, data, (uint32_t)taken),
                                    SoundOf(input + kSoundBytes, data, (uint32_t)taken)};
  const uint32_t rate = 8000;
  static quendrel_player byNext, byFill;
  quendrel_player_init(&byNext, rate);
  quendrel_player_init(&byFill, rate);
  std::vector<ReferenceVoice> voices;
  std::vector<int> numbers;
  std::vector<int16_t> played;
  long n = 0;
  for (size_t i = 0; i < left && n < 20000; ++i) {
    const uint8_t call = calls[i];
    switch (call & 3) {
      case 0: {  // start
        const quendrel_sound *s = &sounds[call >> 2 & 1];
        const uint16_t gain = (uint16_t)((call >> 3) * 40);
        const int voice = quendrel_player_start(&byNext, s, gain);
        if (quendrel_player_start(&byFill, s, gain) != voice) __builtin_trap();
        if (voice >= 0) {
          for (size_t v = 0; v < numbers.size(); ++v)
            if (numbers[v] == voice && voices[v].Stop < 0) voices[v].Stop = n; /* ended on its own */
          voices.push_back({s, gain, n, -1});
          numbers.push_back(voice);
        }
        break;
      }
      case 1: {  // stop
        const int voice = (call >> 2) % (QUENDREL_PLAYER_VOICES + 2) - 1;
        quendrel_player_stop(&byNext, voice);
        quendrel_player_stop(&byFill, voice);
        for (size_t v = 0; v < numbers.size(); ++v)
          if (numbers[v] == voice && voices[v].Stop < 0) voices[v].Stop = n;
        break;
      }
      case 2: {  // next or fill, of up to 63 samples
        const size_t count = call >> 2;
        std::vector<int16_t> filled(count ? count : 1);
        quendrel_player_fill(&byFill, filled.data(), count);
        for (size_t k = 0; k < count; ++k, ++n) {
          const int16_t sample = quendrel_player_next(&byNext);
          if (sample != filled[k]) __builtin_trap();
          played.push_back(sample);
        }
        break;
      }
      default:  // busy, which both must agree on
        for (int v = 0; v < QUENDREL_PLAYER_VOICES; ++v)
          if (quendrel_player_busy(&byNext, v) != quendrel_player_busy(&byFill, v)) __builtin_trap();
        break;
    }
  }
  if (ReferenceMix(voices, rate, n) != played) __builtin_trap();
  free(data);
  return 0;
}
