// The steps after the trim, the rate's output encoded as it comes: the
// converted sound goes to the encoder a piece at a time and is never held
// whole, so that the rate costs a piece of memory beside the encoded bytes.
// The bytes are those of ConvertRateAndLevel followed by
// EncodeSoundCountingClips.
#ifndef QUENDREL_CONVERT_RATE_ENCODING_H
#define QUENDREL_CONVERT_RATE_ENCODING_H

#include <stddef.h>

#include "converted_sound.h"
#include "encoded_sound.h"
#include "sample_source.h"
#include "sound_encoder.h"

// The frames of a piece handed from the resampler to the encoder at least
// (rounded down to the encoder's alignment); RateEncodingPieceFrames makes
// it longer where the encoder's own parallel pieces are long.
constexpr size_t RATE_ENCODING_PIECE_FRAMES = (size_t)1 << 19;

// The frames of a piece for an encoder whose pieces (every one but the last)
// are a multiple of alignment frames: enough of its parallel work to keep
// every thread busy to the piece's end. A few MiB for IMA ADPCM; for QOA,
// whose runs are long (327,680 frames), a run a thread, 1.25 MiB a thread
// in stereo.
size_t RateEncodingPieceFrames(SoundCodec codec, size_t alignment);

// sound (the trimmed section at its own rate) converted to rate (0 or its
// own rate keeps it, and then the gain scales its samples in place; they
// stay the caller's to free), normalised after it when normalize, and
// encoded into encoded with encoding. *rateClipped and *ditherClipped (when
// not null) as ConvertRateAndLevel and EncodeSoundCountingClips count them.
// pieceFrames (0: RateEncodingPieceFrames) is the piece's size, which
// changes no byte. 1 on success; 0 with the resampler's or the encoder's
// reason in error (ERROR_TEXT_CAPACITY characters) and encoded empty.
int ConvertRateAndEncode(ConvertedSound *sound, unsigned rate, int normalize, const EncodeOptions *encoding,
                         EncodedSound *encoded, size_t *rateClipped, size_t *ditherClipped, char *error,
                         size_t pieceFrames = 0);

// The same road from a source of the trimmed section (at its own rate),
// read a piece at a time and never held whole: at its own rate, with
// normalize, a first pass finds the peak; after a rate, the first pass
// converts to find it and keeps nothing. The bytes and counts are those of
// ConvertRateAndEncode over the source's samples; a source that cannot be
// read fails it with its reason.
int ConvertSourceAndEncode(const SampleSource *source, unsigned rate, int normalize, const EncodeOptions *encoding,
                           EncodedSound *encoded, size_t *rateClipped, size_t *ditherClipped, char *error,
                           size_t pieceFrames = 0);

// ConvertSourceAndEncode whose bytes go to sink, in order, as each piece
// is encoded, never held whole (StartEncoderStreamTo): the same bytes, and
// layout the record of them with Data null. 0 with the reason in error when
// a step fails; 0 with error empty when sink refuses bytes (or the block of
// a piece's bytes cannot be had).
int ConvertSourceAndEncodeTo(const SampleSource *source, unsigned rate, int normalize, const EncodeOptions *encoding,
                             EncodedBytesSink sink, void *context, EncodedSound *layout, size_t *rateClipped,
                             size_t *ditherClipped, char *error, size_t pieceFrames = 0);

// The record ConvertSourceAndEncode would fill, without its data (Data
// null): the layout and counts of the bytes, known before any is made. 0
// with its reason in error where ConvertSourceAndEncode would refuse the
// rate or the encoding.
int EncodedLayoutOf(const SampleSource *source, unsigned rate, const EncodeOptions *encoding, EncodedSound *layout,
                    char *error);

#endif
