// The last step of the conversion chain: a converted section (16-bit
// samples) stored as PCM of 8 or 16 bits, G.711 mu-law, IMA ADPCM or QOA, and the
// program's own decoder of what it stores, the reference every other decoder
// (the C header written for the targets among them) is held against.
//
// How each layout decodes (DecodeEncodedSound; frames are interleaved,
// channel 0 first, every multi-byte field little-endian):
//
// PCM, 8 bits (Bits 8): one byte a sample, Frames x Channels bytes.
//   Unsigned (Signed 0): the mixer's 8-bit value v, 0..255, 128 silence;
//   decodes to (v - 128) * 256. Signed (Signed 1): the byte as int8_t v,
//   -128..127; decodes to v * 256. (The signed byte is the unsigned one with
//   its top bit flipped.)
// PCM, 16 bits (Bits 16): two bytes a sample, Frames x Channels x 2 bytes.
//   Signed: the int16_t itself. Unsigned: v = the uint16_t, the signed value
//   plus 32768; decodes to v - 32768.
// mu-law (SOUND_CODEC_ULAW, Bits 8): one byte a sample, G.711's code; decodes
//   through UlawDecode (ulaw.h): c = ~code, sign = c & 0x80, segment
//   s = (c >> 4) & 7, mantissa m = c & 15; magnitude
//   ((m << 3) + 132) << s, less 132; negative when sign is set.
// IMA ADPCM (SOUND_CODEC_IMA_ADPCM, Bits 4), the layout of WAV format 0x0011:
//   the data is a run of blocks of Block bytes, each holding
//   N = ImaAdpcmFramesPerBlock(Channels, Block) frames (sound_codec.h), the
//   last one whole too (see below).
//   A block starts with one 4-byte header per channel, in channel order:
//   bytes 0-1 the block's first sample of that channel (int16_t, which is
//   frame 0 of the block as it is), byte 2 the step index (0..88; a larger
//   value is taken as 88), byte 3 zero (not read).
//   Then groups of 4 bytes: group g of channel c starts at byte
//   4 * Channels + (g * Channels + c) * 4 of the block and holds that
//   channel's frames 1 + 8g .. 8 + 8g of the block, two a byte, the low
//   nibble first (byte k of the group: frame 1 + 8g + 2k in its low nibble,
//   frame 2 + 8g + 2k in its high nibble). Mono: the groups follow each other;
//   stereo: 4 bytes of the left channel, 4 of the right, and so on.
//   Each channel decodes on its own from its header: predictor p = the
//   header's sample, index i = the header's index; then for every nibble n
//   in order: step = ImaAdpcmStep(i); d = step >> 3; if (n & 4) d += step;
//   if (n & 2) d += step >> 1; if (n & 1) d += step >> 2; p = n & 8 ? p - d
//   : p + d, held to -32768..32767; the frame's sample is p; then i +=
//   {-1, -1, -1, -1, 2, 4, 6, 8}[n & 7], held to 0..88
//   (ima_adpcm.h: ImaAdpcmDecodeNibble).
//   The last block, when the frames do not fill it, is a whole one all the
//   same (EncodedDataBytes): the nibbles after the last frame are padding
//   (they hold the last sample again), never decoded as frames, as Frames
//   says where the sound ends.
// QOA (SOUND_CODEC_QOA, Bits 3), a standard QOA stream, every field
//   big-endian: the file header (the bytes "qoaf", then Frames in 32 bits),
//   then frames of QOA_FRAME_SAMPLES (5120) frames each, the last holding
//   the rest (qoa.h). A frame: its header (Channels in 8 bits, Rate in 24,
//   its frames in 16, its bytes in 16), then each channel's LMS state (four
//   history samples, then four weights, 16 bits each, the most recent
//   last), then its slices of 20 frames, slice j of channel 0, of channel 1,
//   then slice j + 1. A slice is 64 bits: the scale factor's index s in the
//   top 4, then 20 codes q of 3 bits, the first highest; codes after the
//   sound's last frame are 0. Each channel decodes on its own from the
//   frame's state: predicted = (w0 h0 + w1 h1 + w2 h2 + w3 h3) >> 13 (a
//   32-bit sum, wrapping); r = QoaDequantised(s, q); the sample is predicted
//   + r held to -32768..32767; each weight moves by r >> 4, down where its
//   history sample is negative, held in 16 bits; the history shifts and takes
//   the sample (qoa.cpp: Predict, Apply).
//
// What DecodeEncodedSound decodes is bounded by the data really there:
// frames first .. first + count - 1, no further than Frames, and no frame
// whose bytes lie past Bytes (a frame of PCM or mu-law needs its Channels
// samples; a frame of IMA ADPCM needs its block's headers and, for frames
// after the first of a block, the groups of every channel that hold it; a
// frame of QOA the header and states of its QOA frame and the slice of every
// channel that holds it). A record with a layout that cannot be decoded (Channels other than 1 or 2,
// PCM Bits other than 8 or 16, an IMA ADPCM Block for which
// ImaAdpcmFramesPerBlock is 0, Data null with Bytes nonzero) decodes nothing.
// EncodeSound refuses QOA at a rate beyond the frame header's 24 bits.
#ifndef QUENDREL_CONVERT_SOUND_ENCODER_H
#define QUENDREL_CONVERT_SOUND_ENCODER_H

#include <stddef.h>
#include <stdint.h>

#include "converted_sound.h"
#include "encoded_sound.h"
#include "error_text.h"
#include "sound_codec.h"

// How the converted samples are to be stored.
typedef struct EncodeOptions {
  SoundCodec Codec;  // PCM, mu-law, IMA ADPCM or QOA
  int Bits;          // PCM: 8 or 16; not read for the other codecs
  int Signed;        // PCM: nonzero for signed values, 0 for unsigned
  int Dither;        // nonzero: TPDF dither where the samples are narrowed to 8-bit PCM
  int Block;         // IMA ADPCM: bytes a block, 0 for IMA_ADPCM_DEFAULT_BLOCK
  int Effort;        // IMA ADPCM: an ImaAdpcmEffort, 0 (the best search) by default
} EncodeOptions;

// Encodes the whole sound into out (which it fills afresh; free it with
// FreeEncodedSound). 1 on success; 0 with the reason in error
// (ERROR_TEXT_CAPACITY characters, or null) and out zeroed otherwise.
// PCM stores every 16-bit sample v at 16 bits as the mixer stores it, signed
// v, unsigned v + 32768; at 8 bits rounded to the nearest step, r = (v + 128)
// >> 8 (an arithmetic shift) held to -128..127, unsigned r + 128, signed r
// (the mixer's own 8-bit mix truncates, v >> 8). With Dither at 8 bits, a
// triangular noise of -255..255 (from a generator with a fixed seed, so the
// bytes are the same on every run) is added before the rounding. mu-law stores
// UlawEncode of each sample; IMA ADPCM as the layout above. Data is never
// null, also for an empty sound.
int EncodeSound(const ConvertedSound *sound, const EncodeOptions *options, EncodedSound *out, char *error);

// EncodeSound, and in *ditherClipped (when not null) how many samples the
// dither's noise took beyond 8 bits' range, held at its ends: the dither's
// clips on a loud sound (0 without dither, whose shift cannot clip).
int EncodeSoundCountingClips(const ConvertedSound *sound, const EncodeOptions *options, EncodedSound *out,
                             size_t *ditherClipped, char *error);

// EncodeSound a piece at a time, for samples that come in pieces (the
// resampler's): the pieces' bytes laid end to end are EncodeSound's of the
// whole sound, since every piece but the last holds a multiple of
// PieceAlignment frames (whole IMA ADPCM blocks, whole runs of QOA frames),
// the dither's generator carries from one to the next and QOA keeps the
// frames before the next piece that its search starts from.
typedef struct SoundEncoderStream {
  EncodedSound Sound;      // the record being filled, its Data a block for every byte from the start
  EncodeOptions Options;   // as given
  size_t FramesPut;        // frames encoded so far
  size_t PieceAlignment;   // the frames every piece but the last is a multiple of
  uint32_t DitherState;    // the dither's generator
  size_t DitherClipped;    // samples the dither took beyond 8 bits' range so far
  int16_t *QoaHistory;     // QOA: the QOA_RUN_HISTORY_FRAMES frames before the next piece (a malloc block)
  EncodedBytesSink Sink;   // or null: each piece's bytes go to it, through Piece, and Sound.Data stays null
  void *SinkContext;       // Sink's
  uint8_t *Piece;          // Sink: the bytes of the last piece, a block reused from piece to piece
  size_t PieceCapacity;    // its bytes
  int SinkFailed;          // Sink refused bytes (or Piece could not be had): nothing more is encoded
  struct EncoderBehind *Behind;  // IMA ADPCM: the piece being encoded on a thread of its own, or null
} SoundEncoderStream;

// Starts the stream of a sound of frames frames of channels at rate. 1 on
// success; 0 with EncodeSound's reason in error (or null) and nothing held.
int StartEncoderStream(SoundEncoderStream *stream, int channels, unsigned rate, size_t frames,
                       const EncodeOptions *options, char *error);

// StartEncoderStream whose bytes go to sink as each piece is encoded (the
// QOA file header at once), never held whole: the stream's record then has
// Data null. Once sink refuses bytes, SinkFailed is set and the pieces
// after it are not encoded.
int StartEncoderStreamTo(SoundEncoderStream *stream, int channels, unsigned rate, size_t frames,
                         const EncodeOptions *options, EncodedBytesSink sink, void *context, char *error);

// Encodes the next frames frames (interleaved samples); their count is a
// multiple of stream->PieceAlignment except in the last piece, and all of
// them together are the frames the stream was started with. The piece's
// bytes (and every piece's before it) are in stream->Sound or given to the
// sink when it returns.
void EncodeStreamPiece(SoundEncoderStream *stream, const int16_t *samples, size_t frames);

// EncodeStreamPiece, except that an IMA ADPCM piece before the last may
// still be encoding when it returns (on a copy of the samples, on threads
// from the process's budget), so that the caller makes the next piece
// meanwhile; the next piece and the finish wait for it and then give its
// bytes to the sink, on the caller's thread, in order; the abandon waits
// for it. The bytes are the same.
void EncodeStreamPieceBehind(SoundEncoderStream *stream, const int16_t *samples, size_t frames);

// Hands the whole encoded sound to out (as EncodeSoundCountingClips fills it)
// once every frame was put; *ditherClipped as it counts them (when not null).
void FinishEncoderStream(SoundEncoderStream *stream, EncodedSound *out, size_t *ditherClipped);

// Releases a stream that is not to be finished.
void AbandonEncoderStream(SoundEncoderStream *stream);

// Releases the data and zeroes the record; a zeroed record is left alone.
void FreeEncodedSound(EncodedSound *sound);

// Decodes frames first .. first + count - 1 into out as interleaved 16-bit
// samples (count x Channels of them at most) and returns how many frames it
// decoded: fewer when the sound ends sooner (see above), 0 when first lies
// past its end or the layout cannot be decoded. out is not touched beyond
// the frames returned.
size_t DecodeEncodedSound(const EncodedSound *sound, size_t first, size_t count, int16_t *out);

#endif
