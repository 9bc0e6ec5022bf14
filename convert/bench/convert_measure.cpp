// The measurements of the conversion benchmark (convert/bench/compare_sox.sh),
// run by hand:
//   convert_measure levels
//       the resampler's levels for the tones of its tests: the level of each
//       tone below the new Nyquist frequency, what is left beside it, and how
//       far down each tone above it comes out;
//   convert_measure make-wav OUT.wav SECONDS RATE
//       a stereo 16-bit file of music-like sound (notes with overtones and
//       decay, a bass line, a little noise), the same on every run;
//   convert_measure ima-snr IN.wav SOX.wav SOX-DECODED.raw
//       the SNR of IN.wav (16-bit PCM) through our IMA ADPCM encoder beside
//       SoX's encoder (SOX.wav, which sox wrote from IN.wav), both decoded by
//       our decoder, in blocks of SoX's size; and whether SoX's decoder
//       (SOX-DECODED.raw, 16-bit samples) reads SoX's file as ours does;
//   convert_measure ima-time IN.wav BLOCK [REPETITIONS]
//       the time our IMA ADPCM encoder takes a sample of IN.wav (16-bit PCM)
//       in blocks of BLOCK bytes, the fastest of REPETITIONS runs (3 by
//       default), and the SNR it reaches;
//   convert_measure qoa [SECONDS]
//       QOA beside IMA ADPCM on the made music (22050 Hz), speech (8000 Hz)
//       and noise (22050 Hz), mono, SECONDS long (60 by default): bytes,
//       SNR and encoding time of our QOA encoder, of the common method
//       (each slice on its own) and of our IMA ADPCM encoder (256-byte
//       blocks), side by side in one run.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "made_sounds.h"
#include "qoa_reference.h"
#include "resampler.h"
#include "resampler_cases.h"
#include "sound_encoder.h"
#include "tone_fit.h"
#include "wav_test_files.h"

namespace {

constexpr double PI = 3.14159265358979323846;

int Levels() {
  double worstLevel = 0, worstRest = -1000, worstStop = -1000;
  printf("Tones below the new Nyquist frequency (peak %.1f of full scale):\n", TONE_PEAK);
  printf("  %8s %8s %8s   %10s %16s\n", "from Hz", "to Hz", "tone Hz", "level dB", "rest dB of FS");
  for (size_t k = 0; k < PASSBAND_TONE_COUNT; k++) {
    const ToneConversion &c = PASSBAND_TONES[k];
    size_t frames = ToneFrames(c.From, c.To);
    std::vector<float> tone = MakeTone(frames, c.From, c.Hz, TONE_PEAK);
    std::vector<float> out(ResampledFrames(frames, c.From, c.To));
    char error[ERROR_TEXT_CAPACITY] = "";
    if (!ResampleFloatSamples(tone.data(), frames, 1, c.From, c.To, out.data(), error)) {
      fprintf(stderr, "convert_measure: %s\n", error);
      return 1;
    }
    ToneFit fit = FitTone(out.data(), out.size(), 1, 0, c.To, c.Hz);
    double level = Decibels(fit.Peak / TONE_PEAK);
    double rest = Decibels(fit.RestRms / (1.0 / std::sqrt(2.0)));
    printf("  %8u %8u %8.0f   %+10.4f %16.1f\n", c.From, c.To, c.Hz, level, rest);
    if (std::fabs(level) > std::fabs(worstLevel)) worstLevel = level;
    if (rest > worstRest) worstRest = rest;
  }
  printf("Tones above the new Nyquist frequency:\n");
  printf("  %8s %8s %8s   %10s\n", "from Hz", "to Hz", "tone Hz", "out dB");
  for (size_t k = 0; k < STOPBAND_TONE_COUNT; k++) {
    const ToneConversion &c = STOPBAND_TONES[k];
    size_t frames = ToneFrames(c.From, c.To);
    std::vector<float> tone = MakeTone(frames, c.From, c.Hz, TONE_PEAK);
    std::vector<float> out(ResampledFrames(frames, c.From, c.To));
    char error[ERROR_TEXT_CAPACITY] = "";
    if (!ResampleFloatSamples(tone.data(), frames, 1, c.From, c.To, out.data(), error)) {
      fprintf(stderr, "convert_measure: %s\n", error);
      return 1;
    }
    double down = Decibels(MiddleRms(out.data(), out.size(), 1, 0) / (TONE_PEAK / std::sqrt(2.0)));
    printf("  %8u %8u %8.0f   %10.1f\n", c.From, c.To, c.Hz, down);
    if (down > worstStop) worstStop = down;
  }
  printf("Worst: level %+.4f dB (bound 0.05), rest %.1f dB of full scale, above Nyquist %.1f dB (bound -100)\n",
         worstLevel, worstRest, worstStop);
  return 0;
}

int MakeWav(const char *path, double seconds, unsigned rate) {
  size_t frames = (size_t)(seconds * rate);
  Bytes data;
  data.reserve(frames * 4);
  uint32_t noise = 1;
  // A note every quarter second from a pentatonic scale, each with three
  // overtones and an exponential decay, panned by pitch; a bass note every
  // second in both channels.
  const double scale[] = {261.63, 293.66, 329.63, 392.00, 440.00, 523.25, 587.33, 659.25};
  for (size_t i = 0; i < frames; i++) {
    double t = (double)i / rate;
    size_t note = (size_t)(t * 4);
    double since = t - (double)note / 4;
    double hz = scale[(note * 5 + note / 7) % 8] * (note % 3 == 0 ? 2 : 1);
    double envelope = std::exp(-since * 6);
    double voice = 0;
    for (int h = 1; h <= 4; h++) voice += std::sin(2 * PI * hz * h * t) / (h * h);
    double bassHz = scale[(t >= 0 ? (size_t)t : 0) % 4] / 4;
    double bass = 0.5 * std::sin(2 * PI * bassHz * t) * std::exp(-(t - std::floor(t)) * 2);
    double pan = (double)(note % 8) / 7;
    noise = noise * 1664525u + 1013904223u;
    double hiss = ((double)(noise >> 8) / (1 << 24) - 0.5) * 0.004;
    double left = 0.45 * (voice * envelope * (1 - 0.6 * pan) + bass) + hiss;
    double right = 0.45 * (voice * envelope * (0.4 + 0.6 * pan) + bass) - hiss;
    for (double v : {left, right}) {
      long s = std::lrint(v * 32767);
      if (s > 32767) s = 32767;
      if (s < -32768) s = -32768;
      AppendU16(&data, (unsigned)(s & 0xFFFF));
    }
  }
  Bytes file = RiffFile(Concat({Chunk("fmt ", FormatBody(1, 2, rate, 16)), Chunk("data", data)}));
  if (!WriteFileBytes(path, file)) {
    fprintf(stderr, "convert_measure: cannot write %s\n", path);
    return 1;
  }
  return 0;
}

// The fmt fields and the data chunk of a WAV image, chunk by chunk.
struct WavParts {
  unsigned Tag, Channels, Rate, BlockAlign, Bits;
  size_t DataOffset, DataBytes;
};

bool FindWavParts(const Bytes &bytes, WavParts *parts) {
  memset(parts, 0, sizeof *parts);
  bool fmt = false, data = false;
  auto u16 = [&](size_t at) { return (unsigned)bytes[at] | (unsigned)bytes[at + 1] << 8; };
  auto u32 = [&](size_t at) { return (size_t)u16(at) | (size_t)u16(at + 2) << 16; };
  if (bytes.size() < 12 || memcmp(bytes.data(), "RIFF", 4) != 0) return false;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    size_t size = u32(at + 4);
    size_t body = at + 8;
    if (size > bytes.size() - body) size = bytes.size() - body;
    if (memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16) {
      parts->Tag = u16(body), parts->Channels = u16(body + 2), parts->Rate = (unsigned)u32(body + 4);
      parts->BlockAlign = u16(body + 12), parts->Bits = u16(body + 14);
      fmt = true;
    } else if (memcmp(&bytes[at], "data", 4) == 0) {
      parts->DataOffset = body, parts->DataBytes = size;
      data = true;
    }
    at = body + size + (size & 1);
  }
  return fmt && data;
}

double Snr(const int16_t *reference, const int16_t *decoded, size_t samples) {
  double signal = 0, error = 0;
  for (size_t i = 0; i < samples; i++) {
    double d = (double)decoded[i] - reference[i];
    signal += (double)reference[i] * reference[i];
    error += d * d;
  }
  return error == 0 ? INFINITY : 10 * std::log10(signal / error);
}

int ImaSnr(const char *inPath, const char *soxPath, const char *soxDecodedPath) {
  Bytes inBytes = ReadFileBytes(inPath), soxBytes = ReadFileBytes(soxPath);
  Bytes soxDecodedBytes = ReadFileBytes(soxDecodedPath);
  WavParts in, sox;
  if (!FindWavParts(inBytes, &in) || in.Tag != 1 || in.Bits != 16 || in.Channels < 1 || in.Channels > 2) {
    fprintf(stderr, "convert_measure: %s is not a 16-bit PCM WAV file of 1 or 2 channels\n", inPath);
    return 1;
  }
  if (!FindWavParts(soxBytes, &sox) || sox.Tag != 0x11 || sox.Channels != in.Channels) {
    fprintf(stderr, "convert_measure: %s is not an IMA ADPCM WAV file of %u channels\n", soxPath, in.Channels);
    return 1;
  }
  int channels = (int)in.Channels;
  size_t frames = in.DataBytes / (2 * in.Channels);
  std::vector<int16_t> samples(frames * in.Channels);
  memcpy(samples.data(), &inBytes[in.DataOffset], samples.size() * 2);  // a little-endian host

  ConvertedSound sound = {samples.data(), frames, channels, in.Rate};
  EncodeOptions options = {SOUND_CODEC_IMA_ADPCM, 4, 1, 0, (int)sox.BlockAlign, 0};
  EncodedSound ours = {};
  char error[ERROR_TEXT_CAPACITY] = "";
  if (!EncodeSound(&sound, &options, &ours, error)) {
    fprintf(stderr, "convert_measure: %s\n", error);
    return 1;
  }
  std::vector<int16_t> oursDecoded(samples.size());
  size_t oursFrames = DecodeEncodedSound(&ours, 0, frames, oursDecoded.data());

  // SoX fills its last block: its data holds at least the input's frames.
  EncodedSound theirs = {&soxBytes[sox.DataOffset], sox.DataBytes, frames, in.Rate, channels, 4, 1,
                         SOUND_CODEC_IMA_ADPCM, (int)sox.BlockAlign, nullptr, nullptr};
  std::vector<int16_t> theirsDecoded(samples.size());
  size_t theirsFrames = DecodeEncodedSound(&theirs, 0, frames, theirsDecoded.data());
  if (oursFrames != frames || theirsFrames != frames) {
    fprintf(stderr, "convert_measure: decoded %zu (ours) and %zu (SoX's) of %zu frames\n", oursFrames,
            theirsFrames, frames);
    return 1;
  }
  size_t agree = 0;
  size_t soxSamples = soxDecodedBytes.size() / 2;
  for (size_t i = 0; i < samples.size() && i < soxSamples; i++) {
    int16_t v = (int16_t)(soxDecodedBytes[2 * i] | soxDecodedBytes[2 * i + 1] << 8);
    if (v == theirsDecoded[i]) agree++;
  }
  double oursSnr = Snr(samples.data(), oursDecoded.data(), samples.size());
  double theirsSnr = Snr(samples.data(), theirsDecoded.data(), samples.size());
  printf("IMA ADPCM of %s (%zu frames, %d channels, %u Hz) in blocks of %u bytes:\n", inPath, frames, channels,
         in.Rate, sox.BlockAlign);
  printf("  SNR, our encoder:  %.2f dB (%zu bytes)\n", oursSnr, ours.Bytes);
  printf("  SNR, SoX's encoder: %.2f dB (%zu bytes)\n", theirsSnr, sox.DataBytes);
  printf("  ours - SoX's: %+.2f dB\n", oursSnr - theirsSnr);
  printf("  SoX's decoder and ours agree on %zu of %zu samples of SoX's file\n", agree, samples.size());
  FreeEncodedSound(&ours);
  return 0;
}

// IN.wav's samples, or false when it is not 16-bit PCM of 1 or 2 channels.
bool ReadPcm16(const char *path, std::vector<int16_t> *samples, int *channels, unsigned *rate) {
  Bytes bytes = ReadFileBytes(path);
  WavParts in;
  if (!FindWavParts(bytes, &in) || in.Tag != 1 || in.Bits != 16 || in.Channels < 1 || in.Channels > 2) return false;
  *channels = (int)in.Channels;
  *rate = in.Rate;
  samples->resize(in.DataBytes / (2 * in.Channels) * in.Channels);
  memcpy(samples->data(), &bytes[in.DataOffset], samples->size() * 2);  // a little-endian host
  return true;
}

int ImaTime(const char *inPath, int block, int repetitions) {
  std::vector<int16_t> samples;
  int channels = 0;
  unsigned rate = 0;
  if (!ReadPcm16(inPath, &samples, &channels, &rate)) {
    fprintf(stderr, "convert_measure: %s is not a 16-bit PCM WAV file of 1 or 2 channels\n", inPath);
    return 1;
  }
  const size_t frames = samples.size() / (size_t)channels;
  ConvertedSound sound = {samples.data(), frames, channels, rate};
  EncodeOptions options = {SOUND_CODEC_IMA_ADPCM, 4, 1, 0, block, 0};
  double best = INFINITY, snr = 0;
  for (int r = 0; r < repetitions; r++) {
    EncodedSound ours = {};
    char error[ERROR_TEXT_CAPACITY] = "";
    const auto start = std::chrono::steady_clock::now();
    const int encoded = EncodeSound(&sound, &options, &ours, error);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!encoded) {
      fprintf(stderr, "convert_measure: %s\n", error);
      return 1;
    }
    if (seconds < best) best = seconds;
    std::vector<int16_t> decoded(samples.size());
    DecodeEncodedSound(&ours, 0, frames, decoded.data());
    snr = Snr(samples.data(), decoded.data(), samples.size());
    FreeEncodedSound(&ours);
  }
  printf("%s, blocks of %d: %.3f s, %.4f us a sample, SNR %.3f dB\n", inPath, block, best,
         best * 1e6 / (double)samples.size(), snr);
  return 0;
}

// One encoder's run: its bytes, SNR and seconds.
struct CodecRun {
  size_t Bytes;
  double Snr, Seconds;
};

CodecRun RunEncoder(const std::vector<int16_t> &samples, unsigned rate, SoundCodec codec) {
  ConvertedSound sound = {const_cast<int16_t *>(samples.data()), samples.size(), 1, rate};
  EncodeOptions options = {codec, 16, 1, 0, 256, 0};
  EncodedSound encoded = {};
  const auto start = std::chrono::steady_clock::now();
  EncodeSound(&sound, &options, &encoded, nullptr);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::vector<int16_t> decoded(samples.size());
  DecodeEncodedSound(&encoded, 0, samples.size(), decoded.data());
  CodecRun run = {encoded.Bytes, SnrDb(samples, decoded), seconds};
  FreeEncodedSound(&encoded);
  return run;
}

int QoaMeasure(double seconds) {
  printf("%-7s %-22s %10s %9s %10s %8s\n", "sound", "encoder", "bytes", "SNR dB", "seconds", "x time");
  for (MadeSound made : {MADE_MUSIC, MADE_SPEECH, MADE_NOISE}) {
    const unsigned rate = made == MADE_SPEECH ? 8000 : 22050;
    const std::vector<int16_t> samples = MakeSound(made, (size_t)(seconds * rate), 1, rate);
    const CodecRun ours = RunEncoder(samples, rate, SOUND_CODEC_QOA);
    const auto start = std::chrono::steady_clock::now();
    const std::vector<uint8_t> stream = QoaReferenceEncode(samples.data(), samples.size(), 1, rate);
    const double commonSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const CodecRun common = {stream.size(), SnrDb(samples, QoaReferenceDecode(stream).Samples), commonSeconds};
    const CodecRun ima = RunEncoder(samples, rate, SOUND_CODEC_IMA_ADPCM);
    const CodecRun *runs[3] = {&ours, &common, &ima};
    const char *names[3] = {"qoa (ours)", "qoa (common method)", "ima-adpcm (ours, 256)"};
    for (int i = 0; i < 3; i++)
      printf("%-7s %-22s %10zu %9.2f %10.3f %8.2f\n", MadeSoundName(made), names[i], runs[i]->Bytes, runs[i]->Snr,
             runs[i]->Seconds, runs[i]->Seconds / common.Seconds);
  }
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 2 && strcmp(argv[1], "levels") == 0) return Levels();
  if (argc == 5 && strcmp(argv[1], "make-wav") == 0) return MakeWav(argv[2], atof(argv[3]), (unsigned)atoi(argv[4]));
  if (argc == 5 && strcmp(argv[1], "ima-snr") == 0) return ImaSnr(argv[2], argv[3], argv[4]);
  if ((argc == 4 || argc == 5) && strcmp(argv[1], "ima-time") == 0)
    return ImaTime(argv[2], atoi(argv[3]), argc == 5 ? atoi(argv[4]) : 3);
  if ((argc == 2 || argc == 3) && strcmp(argv[1], "qoa") == 0) return QoaMeasure(argc == 3 ? atof(argv[2]) : 60);
  fprintf(stderr,
          "Usage: convert_measure levels\n"
          "       convert_measure make-wav OUT.wav SECONDS RATE\n"
          "       convert_measure ima-snr IN.wav SOX.wav SOX-DECODED.raw\n"
          "       convert_measure ima-time IN.wav BLOCK [REPETITIONS]\n"
          "       convert_measure qoa [SECONDS]\n");
  return 2;
}
