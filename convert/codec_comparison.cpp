// Each codec's bytes and SNR on one converted sound.
#include "codec_comparison.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Frames decoded at a time: whole QOA frames (5120) and a run of them, so
// that no piece starts inside a QOA frame and decodes its start again.
constexpr size_t DECODE_PIECE_FRAMES = 4 * 5120;

struct RowSpec {
  const char *Name;
  SoundCodec Codec;
  int Bits;
};

constexpr RowSpec ROW_SPECS[CODEC_COMPARISON_ROWS] = {{"pcm8", SOUND_CODEC_PCM, 8},
                                                      {"pcm16", SOUND_CODEC_PCM, 16},
                                                      {"ulaw", SOUND_CODEC_ULAW, 0},
                                                      {"ima-adpcm", SOUND_CODEC_IMA_ADPCM, 0},
                                                      {"qoa", SOUND_CODEC_QOA, 0}};

struct SquareSums {
  double Signal;
  double Noise;
};

void AddSquares(const int16_t *reference, const int16_t *decoded, size_t samples, SquareSums *sums) {
  // Each piece's sums are exact in 64 bits (a piece holds far fewer than
  // 2^31 samples of at most 2^32 each), then carried in a double.
  uint64_t signal = 0, noise = 0;
  for (size_t i = 0; i < samples; ++i) {
    const int64_t value = reference[i];
    const int64_t difference = value - decoded[i];
    signal += (uint64_t)(value * value);
    noise += (uint64_t)(difference * difference);
  }
  sums->Signal += (double)signal;
  sums->Noise += (double)noise;
}

double SnrOf(const SquareSums &sums) {
  if (sums.Noise == 0) return INFINITY;
  if (sums.Signal == 0) return -INFINITY;
  return 10.0 * log10(sums.Signal / sums.Noise);
}

}  // namespace

int MeasureEncoding(const ConvertedSound *sound, const EncodeOptions *encoding, CodecComparisonRow *row,
                    char *error) {
  memset(row, 0, sizeof *row);
  EncodedSound encoded;
  if (!EncodeSound(sound, encoding, &encoded, error)) return 0;
  const size_t channels = (size_t)sound->Channels;
  int16_t *piece = (int16_t *)malloc(DECODE_PIECE_FRAMES * channels * sizeof(int16_t));
  if (!piece) {
    FreeEncodedSound(&encoded);
    if (error) strcpy(error, "not enough memory to decode the sound");
    return 0;
  }
  SquareSums sums = {0, 0};
  for (size_t first = 0; first < sound->Frames; first += DECODE_PIECE_FRAMES) {
    const size_t wanted = sound->Frames - first < DECODE_PIECE_FRAMES ? sound->Frames - first : DECODE_PIECE_FRAMES;
    const size_t decoded = DecodeEncodedSound(&encoded, first, wanted, piece);
    // A frame the decoder cannot give back would be the encoder's fault;
    // counted as silence, it shows as noise rather than passing unseen.
    memset(piece + decoded * channels, 0, (wanted - decoded) * channels * sizeof(int16_t));
    AddSquares(sound->Samples + first * channels, piece, wanted * channels, &sums);
  }
  free(piece);
  const size_t samples = sound->Frames * channels;
  row->Codec = encoding->Codec;
  row->Bits = encoding->Codec == SOUND_CODEC_PCM ? encoding->Bits : 0;
  row->Bytes = encoded.Bytes;
  row->BitsPerSample = samples ? 8.0 * (double)encoded.Bytes / (double)samples : 0;
  row->SnrDb = SnrOf(sums);
  FreeEncodedSound(&encoded);
  return 1;
}

int CompareCodecs(const ConvertedSound *sound, const EncodeOptions *encoding, CodecComparisonRow rows[],
                  char *error) {
  for (int i = 0; i < CODEC_COMPARISON_ROWS; ++i) {
    EncodeOptions options = *encoding;
    options.Codec = ROW_SPECS[i].Codec;
    options.Bits = ROW_SPECS[i].Bits ? ROW_SPECS[i].Bits : 16;
    options.Signed = 1;
    // The dither narrows to 8 bits: pcm8's alone.
    options.Dither = ROW_SPECS[i].Bits == 8 ? encoding->Dither : 0;
    if (!MeasureEncoding(sound, &options, &rows[i], error)) return 0;
    rows[i].Name = ROW_SPECS[i].Name;
  }
  return 1;
}
