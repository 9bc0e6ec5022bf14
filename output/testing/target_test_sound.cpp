/*
 * Builds test sounds along two paths, PCM bytes laid out by hand or samples passed through
 * EncodeSound, and both end in EncodedOver, which gives the record its own copy of the bytes. The
 * random data comes from a seeded mt19937, so a failing case can be repeated from its seed.
 */
#include "target_test_sound.h"

#include <random>

#include "sound_encoder.h"

TestEncodedSound EncodedOver(SoundCodec codec, int channels, int bits, int isSigned, int block, size_t frames,
                             const std::vector<uint8_t> &bytes) {
  TestEncodedSound t;
  t.Data = bytes;
  t.Sound.Data = t.Data.data();
  t.Sound.Bytes = bytes.size();
  t.Sound.Frames = frames;
  // Stands until the caller sets another rate, as PcmSound and EncodedSamples do.
  t.Sound.Rate = 8000;
  t.Sound.Channels = channels;
  t.Sound.Bits = bits;
  t.Sound.Signed = isSigned;
  t.Sound.Codec = codec;
  t.Sound.Block = block;
  return t;
}

TestEncodedSound PcmSound(int bits, int isSigned, int channels, unsigned rate, const std::vector<int16_t> &samples) {
  std::vector<uint8_t> bytes;
  for (int16_t sample : samples) {
    // Flipping the top bit adds the unsigned offset: 0 becomes 0x8000, whose high byte is 128, and
    // -32768 becomes 0.
    const unsigned stored = (unsigned)(uint16_t)sample ^ (isSigned ? 0u : 0x8000u);
    if (bits == 8) {
      bytes.push_back((uint8_t)(stored >> 8));
    } else {
      bytes.push_back((uint8_t)stored);
      bytes.push_back((uint8_t)(stored >> 8));
    }
  }
  TestEncodedSound t = EncodedOver(SOUND_CODEC_PCM, channels, bits, isSigned, 0, samples.size() / channels, bytes);
  t.Sound.Rate = rate;
  return t;
}

std::vector<int16_t> RandomSamples(unsigned seed, size_t frames, int channels) {
  std::mt19937 random(seed);
  std::vector<int16_t> samples(frames * channels);
  // One level per channel, so channels must be 1 or 2.
  int level[2] = {0, 0};
  for (size_t i = 0; i < samples.size(); ++i) {
    int &v = level[i % channels];
    // About one sample in 64 jumps anywhere in the 16-bit range; the others move by at most 2048
    // either way.
    if (random() % 64 == 0) v = (int)(random() % 65536) - 32768;
    else v += (int)(random() % 4097) - 2048;
    // v refers to the level itself, so the walk goes on from the limit and the cast below cannot
    // wrap.
    if (v > 32767) v = 32767;
    if (v < -32768) v = -32768;
    samples[i] = (int16_t)v;
  }
  return samples;
}

HostSound HostSoundOf(const EncodedSound &sound) {
  HostSound host;
  host.Data = sound.Data;
  host.Bytes = (uint32_t)sound.Bytes;
  host.Frames = (uint32_t)sound.Frames;
  host.Rate = sound.Rate;
  // Block is passed on for IMA ADPCM alone, and Signed for PCM alone; other codecs get 0.
  host.Block = (uint16_t)(sound.Codec == SOUND_CODEC_IMA_ADPCM ? sound.Block : 0);
  host.Channels = (uint8_t)sound.Channels;
  host.Bits = (uint8_t)sound.Bits;
  host.Codec = (uint8_t)sound.Codec;
  host.Signed = (uint8_t)(sound.Codec == SOUND_CODEC_PCM && sound.Signed);
  return host;
}

std::vector<uint8_t> RandomBytes(unsigned seed, size_t bytes) {
  std::mt19937 random(seed);
  std::vector<uint8_t> data(bytes);
  for (uint8_t &b : data) b = (uint8_t)random();
  return data;
}

TestEncodedSound EncodedSamples(const std::vector<int16_t> &samples, int channels, unsigned rate, SoundCodec codec,
                                int bits, int isSigned, int block) {
  std::vector<int16_t> copy = samples;
  ConvertedSound converted;
  converted.Samples = copy.data();
  converted.Frames = copy.size() / channels;
  converted.Channels = channels;
  converted.Rate = rate;
  EncodeOptions options = {codec, bits, isSigned, 0, block, 0};
  EncodedSound encoded;
  TestEncodedSound t;
  if (!EncodeSound(&converted, &options, &encoded, nullptr)) return t;
  // Layout comes from the encoder's result, not the arguments, and the bytes are copied before
  // FreeEncodedSound releases them.
  t = EncodedOver(codec, channels, encoded.Bits, encoded.Signed, encoded.Block, encoded.Frames,
                  std::vector<uint8_t>(encoded.Data, encoded.Data + encoded.Bytes));
  t.Sound.Rate = encoded.Rate;
  FreeEncodedSound(&encoded);
  return t;
}
