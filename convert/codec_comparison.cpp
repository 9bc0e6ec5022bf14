// Each codec's bytes and SNR on one converted sound.
#include "codec_comparison.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "parallel_work.h"
#include "rate_encoding.h"

namespace {

// Frames decoded at a time: whole QOA frames (5120) and a run of them, so
// that no piece starts inside a QOA frame and decodes its start again.
constexpr size_t DECODE_PIECE_FRAMES = 4 * 5120;

// The frames encoded at a time at least: a minute and more of 48 kHz in one
// stretch, so that a minute costs two rounds of helper threads (the
// encoder's and the decode's), each of which costs 13 ms under Wine, where
// stretches of the encoder's own pieces took six rounds of each for IMA
// ADPCM; a stretch of stereo IMA ADPCM is about 100 ms of work on 15 cores,
// the longest a stop waits for.
constexpr size_t MEASURE_STRETCH_FRAMES = (size_t)3 << 20;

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

// The squares of one piece of DECODE_PIECE_FRAMES frames, exact: a piece
// holds far fewer than 2^31 samples of at most 2^32 each.
struct PieceSquares {
  uint64_t Signal;
  uint64_t Noise;
};

PieceSquares SquaresOf(const int16_t *reference, const int16_t *decoded, size_t samples) {
  PieceSquares sums = {0, 0};
  for (size_t i = 0; i < samples; ++i) {
    const int64_t value = reference[i];
    const int64_t difference = value - decoded[i];
    sums.Signal += (uint64_t)(value * value);
    sums.Noise += (uint64_t)(difference * difference);
  }
  return sums;
}

// The most threads the decode and squares of a stretch take, where a minute
// of stereo IMA ADPCM or QOA takes 18 ms to decode on one thread (the
// helpers are kept from one run to the next: a wake each, and under Wine
// about 1 ms for a thread's first start). PCM and mu-law decode on the
// calling thread alone.
constexpr size_t SQUARE_THREADS = 8;

// Decodes pieces first .. end - 1 of encoded and takes their squares
// against sound's samples, runs of pieces on whichever thread is free. 0
// when a piece's memory cannot be had.
int SquarePieces(const ConvertedSound *sound, const EncodedSound *encoded, size_t first, size_t end,
                 PieceSquares *squares, const std::atomic<int> *stop) {
  const size_t channels = (size_t)sound->Channels;
  const size_t count = end - first;
  const bool slow = encoded->Codec == SOUND_CODEC_IMA_ADPCM || encoded->Codec == SOUND_CODEC_QOA;
  const size_t runs = !slow || count == 0 ? 1 : count < SQUARE_THREADS ? count : SQUARE_THREADS;
  std::atomic<int> failed(0);
  RunPieces(runs, [&](size_t run) {
    int16_t *decoded = (int16_t *)malloc(DECODE_PIECE_FRAMES * channels * sizeof(int16_t));
    if (!decoded) {
      failed.store(1);
      return;
    }
    for (size_t piece = first + count * run / runs; piece < first + count * (run + 1) / runs; ++piece) {
      if (failed.load() || (stop && stop->load())) break;
      const size_t at = piece * DECODE_PIECE_FRAMES;
      const size_t wanted = sound->Frames - at < DECODE_PIECE_FRAMES ? sound->Frames - at : DECODE_PIECE_FRAMES;
      const size_t frames = DecodeEncodedSound(encoded, at, wanted, decoded);
      // A frame the decoder cannot give back would be the encoder's fault;
      // counted as silence, it shows as noise rather than passing unseen.
      memset(decoded + frames * channels, 0, (wanted - frames) * channels * sizeof(int16_t));
      squares[piece] = SquaresOf(sound->Samples + at * channels, decoded, wanted * channels);
    }
    free(decoded);
  });
  return !failed.load();
}

double SnrOf(const PieceSquares *squares, size_t pieces) {
  // The pieces' sums carried in doubles in the pieces' order, so that the
  // figure is the same whichever thread took which piece.
  double signal = 0, noise = 0;
  for (size_t piece = 0; piece < pieces; ++piece) {
    signal += (double)squares[piece].Signal;
    noise += (double)squares[piece].Noise;
  }
  if (noise == 0) return INFINITY;
  if (signal == 0) return -INFINITY;
  return 10.0 * log10(signal / noise);
}

int Stopped(char *error) {
  if (error) snprintf(error, ERROR_TEXT_CAPACITY, "the measure was stopped");
  return 0;
}

}  // namespace

int MeasureEncoding(const ConvertedSound *sound, const EncodeOptions *encoding, CodecComparisonRow *row, char *error,
                    const std::atomic<int> *stop, size_t stretchFrames) {
  memset(row, 0, sizeof *row);
  if (error) error[0] = '\0';
  if (sound->Frames > 0 && !sound->Samples && (sound->Channels == 1 || sound->Channels == 2)) {
    if (error) snprintf(error, ERROR_TEXT_CAPACITY, "no samples to encode");
    return 0;
  }
  SoundEncoderStream stream;
  if (!StartEncoderStream(&stream, sound->Channels, sound->Rate, sound->Frames, encoding, error)) return 0;
  const size_t channels = (size_t)sound->Channels;
  const size_t pieces = (sound->Frames + DECODE_PIECE_FRAMES - 1) / DECODE_PIECE_FRAMES;
  PieceSquares *squares = (PieceSquares *)calloc(pieces ? pieces : 1, sizeof(PieceSquares));
  if (!squares) {
    AbandonEncoderStream(&stream);
    if (error) snprintf(error, ERROR_TEXT_CAPACITY, "not enough memory to decode the sound");
    return 0;
  }
  // Encoded a stretch at a time, each in the encoder's parallel pieces, and
  // the pieces of it that are whole decoded in parallel after it: a stop
  // is seen between stretches, the encoded bytes are EncodeSound's.
  size_t stretch = stretchFrames;
  if (stretch == 0) {
    stretch = RateEncodingPieceFrames(encoding->Codec, stream.PieceAlignment);
    if (stretch < MEASURE_STRETCH_FRAMES) stretch = MEASURE_STRETCH_FRAMES;
  }
  stretch = stretch > stream.PieceAlignment ? stretch - stretch % stream.PieceAlignment : stream.PieceAlignment;
  size_t squared = 0;
  for (size_t put = 0; put < sound->Frames;) {
    if (stop && stop->load()) {
      AbandonEncoderStream(&stream);
      free(squares);
      return Stopped(error);
    }
    const size_t frames = sound->Frames - put < stretch ? sound->Frames - put : stretch;
    EncodeStreamPiece(&stream, sound->Samples + put * channels, frames);
    put += frames;
    const size_t ready = put == sound->Frames ? pieces : put / DECODE_PIECE_FRAMES;
    if (!SquarePieces(sound, &stream.Sound, squared, ready, squares, stop)) {
      AbandonEncoderStream(&stream);
      free(squares);
      if (error) snprintf(error, ERROR_TEXT_CAPACITY, "not enough memory to decode the sound");
      return 0;
    }
    squared = ready;
  }
  if (stop && stop->load()) {
    AbandonEncoderStream(&stream);
    free(squares);
    return Stopped(error);
  }
  EncodedSound encoded;
  FinishEncoderStream(&stream, &encoded, nullptr);
  const size_t samples = sound->Frames * channels;
  row->Codec = encoding->Codec;
  row->Bits = encoding->Codec == SOUND_CODEC_PCM ? encoding->Bits : 0;
  row->Bytes = encoded.Bytes;
  row->BitsPerSample = samples ? 8.0 * (double)encoded.Bytes / (double)samples : 0;
  row->SnrDb = SnrOf(squares, pieces);
  free(squares);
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
