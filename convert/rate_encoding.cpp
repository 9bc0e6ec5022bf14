#include "rate_encoding.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "conversion_chain.h"
#include "parallel_work.h"
#include "resampler.h"

namespace {

// Each piece encoded while the resampler makes the next.
void EncodePiece(const int16_t *samples, size_t frames, void *context) {
  EncodeStreamPieceBehind((SoundEncoderStream *)context, samples, frames);
}

// IMA ADPCM's encoder works in runs of this many blocks, one a thread at a
// time; a piece of eight a thread leaves few threads idle at its end.
constexpr size_t kImaBlocksPerThread = 8 * 16;

}  // namespace

size_t RateEncodingPieceFrames(SoundCodec codec, size_t alignment) {
  const size_t threads = WorkThreads() > 0 ? WorkThreads() : 1;
  size_t frames = RATE_ENCODING_PIECE_FRAMES;
  if (codec == SOUND_CODEC_IMA_ADPCM && alignment * kImaBlocksPerThread * threads > frames)
    frames = alignment * kImaBlocksPerThread * threads;
  if (codec == SOUND_CODEC_QOA && alignment * threads > frames) frames = alignment * threads;
  return frames;
}

namespace {

// The piece size for the stream's encoder: whole blocks or frames of the
// codec in every piece but the last.
size_t AlignedPieceFrames(const SoundEncoderStream *stream, size_t pieceFrames) {
  if (pieceFrames == 0) pieceFrames = RateEncodingPieceFrames(stream->Options.Codec, stream->PieceAlignment);
  if (pieceFrames > stream->PieceAlignment) return pieceFrames - pieceFrames % stream->PieceAlignment;
  return stream->PieceAlignment;
}

// The source at its own rate, times numerator / denominator (through a
// table of every 16-bit value, so that a long sound costs a look-up a
// sample), encoded a piece at a time into the started stream.
int EncodeSourceScaled(const SampleSource *source, int numerator, int denominator, SoundEncoderStream &stream,
                       char *error, size_t pieceFrames) {
  pieceFrames = AlignedPieceFrames(&stream, pieceFrames);
  if (pieceFrames > source->Frames) pieceFrames = source->Frames > 0 ? source->Frames : 1;
  const size_t channels = (size_t)source->Channels;
  int16_t *piece = (int16_t *)malloc(pieceFrames * channels * sizeof(int16_t));
  int16_t *scaled = numerator != denominator ? (int16_t *)malloc(65536 * sizeof(int16_t)) : nullptr;
  int ok = piece && (numerator == denominator || scaled);
  if (!ok) snprintf(error, ERROR_TEXT_CAPACITY, "not enough memory for the conversion");
  if (ok && scaled)
    for (int v = -32768; v <= 32767; ++v) scaled[v + 32768] = ScaledByFraction((int16_t)v, numerator, denominator);
  for (size_t at = 0; ok && at < source->Frames; at += pieceFrames) {
    const size_t count = source->Frames - at < pieceFrames ? source->Frames - at : pieceFrames;
    ok = ReadSource(source, at, count, piece);
    if (!ok) {
      snprintf(error, ERROR_TEXT_CAPACITY, "could not mix the file");
      break;
    }
    if (scaled)
      for (size_t i = 0; i < count * channels; ++i) piece[i] = scaled[piece[i] + 32768];
    EncodeStreamPieceBehind(&stream, piece, count);
  }
  free(scaled);
  free(piece);
  return ok;
}

// Starts the stream: into a block, or to sink when it is not null.
int StartStream(SoundEncoderStream *stream, int channels, unsigned rate, size_t frames, const EncodeOptions *encoding,
                EncodedBytesSink sink, void *context, char *error) {
  if (sink) return StartEncoderStreamTo(stream, channels, rate, frames, encoding, sink, context, error);
  return StartEncoderStream(stream, channels, rate, frames, encoding, error);
}

// The stream finished into encoded when every piece went, else abandoned.
int EndStream(SoundEncoderStream *stream, int ok, EncodedSound *encoded, size_t *ditherClipped) {
  // The sink that refused bytes knows why: no reason of the chain's.
  if (ok && stream->SinkFailed) ok = 0;
  if (!ok) {
    AbandonEncoderStream(stream);
    return 0;
  }
  FinishEncoderStream(stream, encoded, ditherClipped);
  return 1;
}

int EncodeSource(const SampleSource *source, unsigned rate, int normalize, const EncodeOptions *encoding,
                 EncodedBytesSink sink, void *context, EncodedSound *encoded, size_t *rateClipped,
                 size_t *ditherClipped, char *error, size_t pieceFrames) {
  memset(encoded, 0, sizeof *encoded);
  if (rateClipped) *rateClipped = 0;
  if (ditherClipped) *ditherClipped = 0;
  error[0] = '\0';
  SoundEncoderStream stream;
  if (rate == 0 || rate == source->Rate) {
    // No conversion: the gain an exact fraction of the samples' own peak,
    // found in a pass of its own.
    int numerator = 1, denominator = 1;
    if (normalize) {
      int highest = 0, lowest = 0;
      if (!SourceExtremes(source, &highest, &lowest, error)) return 0;
      GainOfExtremes(highest, lowest, &numerator, &denominator);
    }
    if (!StartStream(&stream, source->Channels, source->Rate, source->Frames, encoding, sink, context, error))
      return 0;
    const int ok = EncodeSourceScaled(source, numerator, denominator, stream, error, pieceFrames);
    return EndStream(&stream, ok, encoded, ditherClipped);
  }
  if (!CanResampleSource(source, rate, error)) return 0;
  // The peak after the rate comes from a conversion of its own, whose
  // output is not kept.
  double gain = 1.0;
  if (normalize) {
    float highest = 0.0f, lowest = 0.0f;
    if (!ResampledSourceExtremes(source, rate, &highest, &lowest, error)) return 0;
    gain = NormalizingScale(highest, lowest) / 32768.0;
  }
  const size_t frames = ResampledFrames(source->Frames, source->Rate, rate);
  if (!StartStream(&stream, source->Channels, rate, frames, encoding, sink, context, error)) return 0;
  const int ok = ResampleSourceInPieces(source, rate, gain, AlignedPieceFrames(&stream, pieceFrames), EncodePiece,
                                        &stream, rateClipped, error);
  return EndStream(&stream, ok, encoded, ditherClipped);
}

}  // namespace

int ConvertSourceAndEncode(const SampleSource *source, unsigned rate, int normalize, const EncodeOptions *encoding,
                           EncodedSound *encoded, size_t *rateClipped, size_t *ditherClipped, char *error,
                           size_t pieceFrames) {
  return EncodeSource(source, rate, normalize, encoding, nullptr, nullptr, encoded, rateClipped, ditherClipped, error,
                      pieceFrames);
}

int ConvertSourceAndEncodeTo(const SampleSource *source, unsigned rate, int normalize, const EncodeOptions *encoding,
                             EncodedBytesSink sink, void *context, EncodedSound *layout, size_t *rateClipped,
                             size_t *ditherClipped, char *error, size_t pieceFrames) {
  return EncodeSource(source, rate, normalize, encoding, sink, context, layout, rateClipped, ditherClipped, error,
                      pieceFrames);
}

namespace {

int TakeNothing(const uint8_t *, size_t, void *) { return 1; }

}  // namespace

int EncodedLayoutOf(const SampleSource *source, unsigned rate, const EncodeOptions *encoding, EncodedSound *layout,
                    char *error) {
  memset(layout, 0, sizeof *layout);
  error[0] = '\0';
  if (rate == 0) rate = source->Rate;
  if (rate != source->Rate && !CanResampleSource(source, rate, error)) return 0;
  const size_t frames = ResampledFrames(source->Frames, source->Rate, rate);
  SoundEncoderStream stream;
  if (!StartEncoderStreamTo(&stream, source->Channels, rate, frames, encoding, TakeNothing, nullptr, error)) return 0;
  *layout = stream.Sound;
  AbandonEncoderStream(&stream);
  return 1;
}

int ConvertRateAndEncode(ConvertedSound *sound, unsigned rate, int normalize, const EncodeOptions *encoding,
                         EncodedSound *encoded, size_t *rateClipped, size_t *ditherClipped, char *error,
                         size_t pieceFrames) {
  memset(encoded, 0, sizeof *encoded);
  if (rateClipped) *rateClipped = 0;
  if (ditherClipped) *ditherClipped = 0;
  error[0] = '\0';
  if (rate == 0 || rate == sound->Rate) {
    // No conversion: the gain is scaled into the samples themselves.
    return ConvertRateAndLevel(sound, rate, normalize, rateClipped, error) &&
           EncodeSoundCountingClips(sound, encoding, encoded, ditherClipped, error);
  }
  if (!CanResampleSound(sound, rate, error)) return 0;
  double gain = 1.0;
  if (normalize) {
    float highest = 0.0f, lowest = 0.0f;
    if (!ResampledExtremes(sound, rate, &highest, &lowest, error)) return 0;
    gain = NormalizingScale(highest, lowest) / 32768.0;
  }
  SoundEncoderStream stream;
  const size_t frames = ResampledFrames(sound->Frames, sound->Rate, rate);
  if (!StartEncoderStream(&stream, sound->Channels, rate, frames, encoding, error)) return 0;
  if (pieceFrames == 0) pieceFrames = RateEncodingPieceFrames(encoding->Codec, stream.PieceAlignment);
  // Whole blocks or frames of the codec in every piece but the last.
  if (pieceFrames > stream.PieceAlignment) pieceFrames -= pieceFrames % stream.PieceAlignment;
  else pieceFrames = stream.PieceAlignment;
  if (!ResampleSoundInPieces(sound, rate, gain, pieceFrames, EncodePiece, &stream, rateClipped, error)) {
    AbandonEncoderStream(&stream);
    return 0;
  }
  FinishEncoderStream(&stream, encoded, ditherClipped);
  return 1;
}
