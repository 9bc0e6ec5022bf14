// Encoded sounds for the tests of the C written for targets: records over
// bytes of their own, made here without the codecs (PCM) or from any bytes.
#ifndef QUENDREL_OUTPUT_TESTING_TARGET_TEST_SOUND_H
#define QUENDREL_OUTPUT_TESTING_TARGET_TEST_SOUND_H

#include <stdint.h>

#include <vector>

#include "encoded_sound.h"
#include "host_decoder.h"

// An EncodedSound over Data, which it owns; copy it with Copy().
struct TestEncodedSound {
  std::vector<uint8_t> Data;  // the bytes Sound points to
  EncodedSound Sound;         // Data set to Data.data()

  TestEncodedSound() : Sound() {}
  TestEncodedSound(const TestEncodedSound &other) : Data(other.Data), Sound(other.Sound) { Sound.Data = Data.data(); }
  TestEncodedSound &operator=(const TestEncodedSound &other) {
    Data = other.Data;
    Sound = other.Sound;
    Sound.Data = Data.data();
    return *this;
  }
};

// A record of the given codec and layout over bytes, with frames frames.
TestEncodedSound EncodedOver(SoundCodec codec, int channels, int bits, int isSigned, int block, size_t frames,
                             const std::vector<uint8_t> &bytes);
// 8- or 16-bit PCM of the interleaved 16-bit samples, as a player stores
// them: 8 bits keep the high byte (plus 128 when unsigned), 16 bits are
// little-endian (offset by 32768 when unsigned).
TestEncodedSound PcmSound(int bits, int isSigned, int channels, unsigned rate, const std::vector<int16_t> &samples);
// The samples (interleaved) through EncodeSound; an empty record when it
// refuses them.
TestEncodedSound EncodedSamples(const std::vector<int16_t> &samples, int channels, unsigned rate, SoundCodec codec,
                                int bits, int isSigned, int block);

// The descriptor's fields of a sound, for the host's decoder.
HostSound HostSoundOf(const EncodedSound &sound);
// Random bytes: any of them are mu-law or IMA ADPCM data.
std::vector<uint8_t> RandomBytes(unsigned seed, size_t bytes);

// Samples of a seeded random walk with clicks: frames x channels of them.
std::vector<int16_t> RandomSamples(unsigned seed, size_t frames, int channels);

#endif
