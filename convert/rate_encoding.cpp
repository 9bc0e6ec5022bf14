#include "rate_encoding.h"

#include <string.h>

#include "conversion_chain.h"
#include "parallel_work.h"
#include "resampler.h"

namespace {

void EncodePiece(const int16_t *samples, size_t frames, void *context) {
  EncodeStreamPiece((SoundEncoderStream *)context, samples, frames);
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
