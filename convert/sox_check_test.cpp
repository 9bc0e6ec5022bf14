// The encoded WAV files as SoX reads them: SoX decodes the mu-law and IMA
// ADPCM files to exactly the samples DecodeEncodedSound gives, and the IMA
// ADPCM encoder follows a sound at least as closely as SoX's own does on the
// same input with the same block size. Skipped when sox is not installed.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <random>
#include <string>
#include <vector>

#include "encoded_wav_writer.h"
#include "ima_adpcm.h"
#include "sound_encoder.h"
#include "wav_test_files.h"

namespace {

int HaveSox() { return system("sox --version >/dev/null 2>&1") == 0; }

int RunCommand(const std::string &command) { return system((command + " 2>&1").c_str()); }

std::vector<int16_t> ReadRaw(const std::string &path) {
  Bytes bytes = ReadFileBytes(path);
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = (int16_t)(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return samples;
}

// SoX's decoding of a WAV file as interleaved signed 16-bit samples.
std::vector<int16_t> SoxDecode(const std::string &wav) {
  std::string raw = wav + ".raw";
  EXPECT_EQ(0, RunCommand("sox -D '" + wav + "' -t raw -e signed -b 16 '" + raw + "'")) << wav;
  std::vector<int16_t> samples = ReadRaw(raw);
  RemoveFile(raw);
  return samples;
}

EncodedSound Encode(std::vector<int16_t> &samples, int channels, unsigned rate, EncodeOptions options) {
  ConvertedSound sound = {samples.data(), samples.size() / (size_t)channels, channels, rate};
  EncodedSound encoded;
  char error[ERROR_TEXT_CAPACITY];
  EXPECT_EQ(1, EncodeSound(&sound, &options, &encoded, error)) << error;
  return encoded;
}

std::vector<int16_t> Decoded(const EncodedSound &encoded) {
  std::vector<int16_t> samples(encoded.Frames * (size_t)encoded.Channels);
  EXPECT_EQ(encoded.Frames, DecodeEncodedSound(&encoded, 0, encoded.Frames, samples.data()));
  return samples;
}

// Test sounds of the kinds that are converted for small players: a tone
// over noise, a sweep, drum-like bursts with silence between them, a voice-
// like buzz under a moving envelope; the channels differ.
std::vector<int16_t> Fixture(int kind, int channels, size_t frames, unsigned rate) {
  std::mt19937 random(kind * 7 + channels);
  std::normal_distribution<double> noise(0.0, 1.0);
  std::vector<int16_t> samples(frames * (size_t)channels);
  double phase = 0;
  for (size_t f = 0; f < frames; ++f) {
    double t = (double)f / rate;
    for (int c = 0; c < channels; ++c) {
      double v = 0;
      switch (kind) {
        case 0: v = 9000 * sin(2 * M_PI * (440 + 110 * c) * t) + 900 * noise(random); break;
        case 1: v = 20000 * sin(phase * (1 + 0.5 * c)); break;
        case 2: {
          double beat = fmod(t + 0.1 * c, 0.25);
          v = beat < 0.12 ? 28000 * exp(-beat * 40) * noise(random) * 0.4 : 0;
          break;
        }
        default: {
          double buzz = 0;
          for (int h = 1; h < 12; ++h) buzz += sin(2 * M_PI * 120 * h * t + c) / h;
          v = 7000 * buzz * (0.6 + 0.4 * sin(2 * M_PI * 3 * t));
          break;
        }
      }
      v = v > 32767 ? 32767 : v < -32768 ? -32768 : v;
      samples[f * channels + c] = (int16_t)lrint(v);
    }
    phase += 2 * M_PI * (50 + 8000.0 * f / frames) / rate;
  }
  return samples;
}

double SnrDb(const std::vector<int16_t> &input, const std::vector<int16_t> &decoded) {
  double signal = 0, noise = 0;
  for (size_t i = 0; i < input.size(); ++i) {
    double d = (double)input[i] - (i < decoded.size() ? decoded[i] : 0);
    signal += (double)input[i] * input[i];
    noise += d * d;
  }
  return 10 * log10(signal / (noise > 0 ? noise : 1e-9));
}

TEST(SoxCheck, DecodesOurMuLawAndImaAdpcmFilesAsWeDo) {
  if (!HaveSox()) GTEST_SKIP() << "sox is not installed (scripts/install-deps installs it)";
  struct Case {
    const char *what;
    int channels;
    size_t frames;
    EncodeOptions options;
  } cases[] = {
      {"mu-law mono, odd length", 1, 3001, {SOUND_CODEC_ULAW, 0, 0, 0, 0, 0}},
      {"mu-law stereo", 2, 2000, {SOUND_CODEC_ULAW, 0, 0, 0, 0, 0}},
      {"IMA ADPCM mono, 256", 1, 5050, {SOUND_CODEC_IMA_ADPCM, 0, 0, 0, 256, 0}},
      {"IMA ADPCM stereo, 256", 2, 3000, {SOUND_CODEC_IMA_ADPCM, 0, 0, 0, 256, 0}},
      {"IMA ADPCM mono, 1024, frames ending within the last block", 1, 4000, {SOUND_CODEC_IMA_ADPCM, 0, 0, 0, 1024, 0}},
      {"IMA ADPCM stereo, 64, frames ending within the last block", 2, 1001, {SOUND_CODEC_IMA_ADPCM, 0, 0, 0, 64, 0}},
      {"IMA ADPCM stereo, one frame", 2, 1, {SOUND_CODEC_IMA_ADPCM, 0, 0, 0, 512, 0}},
      {"IMA ADPCM mono, two frames", 1, 2, {SOUND_CODEC_IMA_ADPCM, 0, 0, 0, 256, 0}},
  };
  int kind = 0;
  for (const Case &c : cases) {
    std::vector<int16_t> samples = Fixture(kind++ % 4, c.channels, c.frames, 22050);
    EncodedSound encoded = Encode(samples, c.channels, 22050, c.options);
    std::string path = ScratchPath("sox_check.wav");
    ASSERT_EQ(1, WriteEncodedWaveFile(path.c_str(), &encoded)) << c.what;
    // SoX ignores the fact chunk's frame count and decodes the whole last
    // block: past the frames, the padding, which DecodeEncodedSound gives too
    // over the file's data.
    std::vector<int16_t> theirs = SoxDecode(path), ours = Decoded(encoded);
    ASSERT_GE(theirs.size(), ours.size()) << c.what;
    EXPECT_EQ(ours, std::vector<int16_t>(theirs.begin(), theirs.begin() + ours.size())) << c.what;
    if (c.options.Codec == SOUND_CODEC_IMA_ADPCM) {
      Bytes file = ReadFileBytes(path);
      const size_t header = 60;
      EncodedSound whole = encoded;
      whole.Data = file.data() + header;
      whole.Bytes = file.size() - header;
      whole.Frames = ImaAdpcmFramesInData(whole.Bytes, c.channels, encoded.Block);
      EXPECT_EQ(0u, whole.Bytes % encoded.Block) << c.what;
      EXPECT_EQ(Decoded(whole), theirs) << c.what;
    } else {
      EXPECT_EQ(ours.size(), theirs.size()) << c.what;
    }
    FreeEncodedSound(&encoded);
    RemoveFile(path);
  }
}

TEST(SoxCheck, ImaAdpcmFollowsTheSoundAtLeastAsCloselyAsSox) {
  if (!HaveSox()) GTEST_SKIP() << "sox is not installed (scripts/install-deps installs it)";
  for (int channels : {1, 2}) {
    for (int kind = 0; kind < 4; ++kind) {
      const unsigned rate = kind % 2 ? 44100 : 22050;
      std::vector<int16_t> samples = Fixture(kind, channels, 3 * rate / 2, rate);
      EncodedSound pcm = Encode(samples, channels, rate, {SOUND_CODEC_PCM, 16, 1, 0, 0, 0});
      std::string input = ScratchPath("sox_input.wav"), theirs = ScratchPath("sox_ima.wav");
      ASSERT_EQ(1, WriteEncodedWaveFile(input.c_str(), &pcm));
      FreeEncodedSound(&pcm);
      ASSERT_EQ(0, RunCommand("sox -D '" + input + "' -e ima-adpcm '" + theirs + "'"));
      // The block size SoX chose, from its fmt chunk's block align.
      Bytes header = ReadFileBytes(theirs);
      ASSERT_GT(header.size(), 40u);
      const int block = header[32] | (header[33] << 8);
      std::vector<int16_t> soxDecoded = SoxDecode(theirs);
      soxDecoded.resize(samples.size());

      EncodedSound ours = Encode(samples, channels, rate, {SOUND_CODEC_IMA_ADPCM, 0, 0, 0, block, 0});
      const double oursDb = SnrDb(samples, Decoded(ours)), soxDb = SnrDb(samples, soxDecoded);
      printf("kind %d, %d channels, block %d: SNR %.2f dB, SoX's %.2f dB\n", kind, channels, block, oursDb, soxDb);
      EXPECT_GE(oursDb, soxDb) << "kind " << kind << ", " << channels << " channels";
      FreeEncodedSound(&ours);
      RemoveFile(input);
      RemoveFile(theirs);
    }
  }
}

}  // namespace
