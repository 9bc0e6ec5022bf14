#include "sound_encoder.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <thread>

#include "ima_adpcm.h"
#include "parallel_work.h"
#include "qoa.h"
#include "ulaw.h"

namespace {

// The largest IMA ADPCM block a WAV file can describe: its size is the
// format's 16-bit block align, and its frames the 16-bit samples per block.
const int kLargestBlock = 65535;
const size_t kLargestFramesPerBlock = 65535;

int Fail(char *error, const char *format, int a = 0, int b = 0) {
  if (error) snprintf(error, (size_t)ERROR_TEXT_CAPACITY, format, a, b);
  return 0;
}

// The generator of the dither: a linear congruential one with a fixed seed,
// so that the same sound is dithered alike on every run and every machine.
struct DitherNoise {
  uint32_t State;
  // Triangular noise -255..255: the difference of two uniform bytes.
  int Next() {
    State = State * 1664525u + 1013904223u;
    int a = (int)(State >> 24);
    State = State * 1664525u + 1013904223u;
    return a - (int)(State >> 24);
  }
};
const uint32_t kDitherSeed = 0x51E7D17Eu;

inline int Clip8(int value) { return value < -128 ? -128 : value > 127 ? 127 : value; }

// 8-bit PCM: each sample rounded to its nearest 8-bit value, (v + 128) >> 8
// held to -128..127 (an arithmetic shift: halves upward), after the dither
// when asked; the unsigned value offset by 128 and the signed one not. The
// mixer's own 8-bit mix truncates instead, (v >> 8), a bias of half a step
// that a chain going on to 8 bits does not add.
// Returns the samples held at the range's ends.
size_t NarrowTo8(const int16_t *samples, size_t count, int isSigned, int dither, DitherNoise &noise, uint8_t *out) {
  const int offset = isSigned ? 0 : 128;
  size_t clipped = 0;
  if (!dither) {
    // Only a value within half a step of full scale rounds past it: held
    // there, as the nearest value, and not counted as a clip.
    for (size_t i = 0; i < count; ++i) out[i] = (uint8_t)(Clip8((samples[i] + 128) >> 8) + offset);
    return 0;
  }
  for (size_t i = 0; i < count; ++i) {
    const int value = (samples[i] + noise.Next() + 128) >> 8;
    clipped += value < -128 || value > 127;
    out[i] = (uint8_t)(Clip8(value) + offset);
  }
  return clipped;
}

void StoreAs16(const int16_t *samples, size_t count, int isSigned, uint8_t *out) {
  const unsigned offset = isSigned ? 0u : 32768u;
  for (size_t i = 0; i < count; ++i) {
    const unsigned value = ((unsigned)(uint16_t)samples[i] + offset) & 0xFFFFu;
    out[2 * i] = (uint8_t)value;
    out[2 * i + 1] = (uint8_t)(value >> 8);
  }
}

// The block size, checked for what the layout and a WAV file can hold.
int CheckBlock(int block, int channels, char *error) {
  const int group = 4 * channels;
  if (block < 2 * group || block > kLargestBlock || block % group != 0 ||
      ImaAdpcmFramesPerBlock(channels, block) > kLargestFramesPerBlock) {
    const int largest = channels == 1 ? 32768 : 65528;
    return Fail(error,
                channels == 1 ? "an IMA ADPCM block of %d bytes cannot be written: mono blocks are a multiple "
                                "of 4 bytes from 8 to %d"
                              : "an IMA ADPCM block of %d bytes cannot be written: stereo blocks are a multiple "
                                "of 8 bytes from 16 to %d",
                block, largest);
  }
  return 1;
}

// Frames of PCM or mu-law whose samples all lie within the data.
size_t WholeFrames(const EncodedSound *sound, size_t bytesPerSample) {
  return sound->Bytes / (bytesPerSample * (size_t)sound->Channels);
}

inline int LoadU16(const uint8_t *p) { return p[0] | (p[1] << 8); }

}  // namespace

int EncodeSound(const ConvertedSound *sound, const EncodeOptions *options, EncodedSound *out, char *error) {
  return EncodeSoundCountingClips(sound, options, out, nullptr, error);
}

int EncodeSoundCountingClips(const ConvertedSound *sound, const EncodeOptions *options, EncodedSound *out,
                             size_t *ditherClipped, char *error) {
  if (ditherClipped) *ditherClipped = 0;
  if (error) error[0] = '\0';
  if (!out) return Fail(error, "no record for the encoded sound");
  memset(out, 0, sizeof *out);
  if (!sound || !options) return Fail(error, "no sound to encode");
  if (sound->Frames > 0 && !sound->Samples && (sound->Channels == 1 || sound->Channels == 2))
    return Fail(error, "no samples to encode");
  SoundEncoderStream stream;
  if (!StartEncoderStream(&stream, sound->Channels, sound->Rate, sound->Frames, options, error)) return 0;
  EncodeStreamPiece(&stream, sound->Samples, sound->Frames);
  FinishEncoderStream(&stream, out, ditherClipped);
  return 1;
}

namespace {

int StartStream(SoundEncoderStream *stream, int channels, unsigned rate, size_t frames, const EncodeOptions *options,
                EncodedBytesSink sink, void *context, char *error) {
  if (error) error[0] = '\0';
  memset(stream, 0, sizeof *stream);
  if (!options) return Fail(error, "no sound to encode");
  if (channels != 1 && channels != 2) return Fail(error, "a sound of %d channels cannot be encoded (1 or 2)", channels);

  int bits = 8, block = 0;
  size_t alignment = 1;
  switch (options->Codec) {
    case SOUND_CODEC_PCM:
      bits = options->Bits;
      if (bits != 8 && bits != 16) return Fail(error, "PCM samples have 8 or 16 bits, not %d", bits);
      break;
    case SOUND_CODEC_ULAW:
      break;
    case SOUND_CODEC_QOA:
      bits = 3;
      alignment = QOA_RUN_FRAMES;
      if (rate > QOA_LARGEST_RATE)
        return Fail(error, "a rate above %d Hz cannot be written as QOA", (int)QOA_LARGEST_RATE);
      if (frames > QOA_LARGEST_FRAMES) return Fail(error, "the sound is too long for QOA");
      break;
    case SOUND_CODEC_IMA_ADPCM:
      bits = 4;
      block = options->Block ? options->Block : IMA_ADPCM_DEFAULT_BLOCK;
      if (!CheckBlock(block, channels, error)) return 0;
      alignment = ImaAdpcmFramesPerBlock(channels, block);
      break;
    default:
      return Fail(error, "unknown codec %d", (int)options->Codec);
  }

  if (frames > ((size_t)-1 / 4) / (size_t)channels) return Fail(error, "the sound is too long to encode");
  const size_t bytes = EncodedDataBytes(options->Codec, channels, bits, frames, block);
  uint8_t *data = nullptr;
  if (!sink) {
    // One byte at least, so that the data is there also for an empty sound.
    data = (uint8_t *)malloc(bytes ? bytes : 1);
    if (!data) return Fail(error, "not enough memory for the encoded sound");
  }

  EncodedSound *sound = &stream->Sound;
  sound->Data = data;
  sound->Bytes = bytes;
  sound->Frames = frames;
  sound->Rate = rate;
  sound->Channels = channels;
  sound->Bits = bits;
  sound->Signed = options->Codec == SOUND_CODEC_PCM && options->Signed ? 1 : 0;
  sound->Codec = options->Codec;
  sound->Block = block;
  stream->Options = *options;
  stream->PieceAlignment = alignment;
  stream->DitherState = kDitherSeed;
  stream->Sink = sink;
  stream->SinkContext = context;
  if (options->Codec == SOUND_CODEC_QOA) {
    uint8_t header[QOA_FILE_HEADER_BYTES];
    QoaPutFileHeader(frames, sink ? header : data);
    if (sink && !sink(header, sizeof header, context)) stream->SinkFailed = 1;
    // Only a sound of more than one piece needs the frames before a piece.
    if (frames > QOA_RUN_FRAMES) {
      stream->QoaHistory = (int16_t *)malloc(QOA_RUN_HISTORY_FRAMES * (size_t)channels * sizeof(int16_t));
      if (!stream->QoaHistory) {
        AbandonEncoderStream(stream);
        return Fail(error, "not enough memory for the encoded sound");
      }
    }
  }
  return 1;
}

}  // namespace

int StartEncoderStream(SoundEncoderStream *stream, int channels, unsigned rate, size_t frames,
                       const EncodeOptions *options, char *error) {
  return StartStream(stream, channels, rate, frames, options, nullptr, nullptr, error);
}

int StartEncoderStreamTo(SoundEncoderStream *stream, int channels, unsigned rate, size_t frames,
                         const EncodeOptions *options, EncodedBytesSink sink, void *context, char *error) {
  return StartStream(stream, channels, rate, frames, options, sink, context, error);
}

namespace {

ImaAdpcmEffort StreamEffort(const SoundEncoderStream *stream) {
  return stream->Options.Effort == IMA_ADPCM_EFFORT_FAST ? IMA_ADPCM_EFFORT_FAST : IMA_ADPCM_EFFORT_BEST;
}

}  // namespace

// An IMA ADPCM piece encoded behind the caller: a copy of its samples, the
// thread that searches its blocks into their own bytes (with as many
// helpers as the budget then has spare), and those bytes.
struct EncoderBehind {
  std::thread Worker;
  int16_t *Samples = nullptr;  // a copy of the piece (a malloc block, kept for the next)
  size_t Capacity = 0;         // samples it holds
  bool Running = false;
  uint8_t *Data = nullptr;     // where the piece's bytes go
  size_t Bytes = 0;            // their count
};

namespace {

// Waits for the piece behind, and hands its bytes to the sink when deliver.
void WaitBehind(SoundEncoderStream *stream, bool deliver) {
  EncoderBehind *behind = stream->Behind;
  if (!behind || !behind->Running) return;
  behind->Worker.join();
  behind->Running = false;
  GiveBackThreads(1);
  if (deliver && stream->Sink && !stream->SinkFailed && !stream->Sink(behind->Data, behind->Bytes, stream->SinkContext))
    stream->SinkFailed = 1;
}

void ReleaseBehind(SoundEncoderStream *stream, bool deliver) {
  WaitBehind(stream, deliver);
  if (stream->Behind) free(stream->Behind->Samples);
  delete stream->Behind;
  stream->Behind = nullptr;
}

// Starts the piece's encoding into data (bytes of it) behind the caller;
// false when there is no spare thread or memory for it, and then nothing
// is started.
bool EncodeBehind(SoundEncoderStream *stream, const int16_t *samples, size_t frames, uint8_t *data, size_t bytes) {
  if (!stream->Behind) {
    stream->Behind = new (std::nothrow) EncoderBehind;
    if (!stream->Behind) return false;
  }
  EncoderBehind *behind = stream->Behind;
  const int channels = stream->Sound.Channels;
  const size_t count = frames * (size_t)channels;
  if (behind->Capacity < count) {
    int16_t *grown = (int16_t *)realloc(behind->Samples, count * sizeof(int16_t));
    if (!grown) return false;
    behind->Samples = grown;
    behind->Capacity = count;
  }
  if (TakeThreads(1) == 0) return false;
  memcpy(behind->Samples, samples, count * sizeof(int16_t));
  const int16_t *copy = behind->Samples;
  const int block = stream->Sound.Block;
  const ImaAdpcmEffort effort = StreamEffort(stream);
  try {
    behind->Worker = std::thread([=]() { ImaAdpcmEncodeWithEffort(copy, frames, channels, block, effort, data); });
  } catch (...) {
    GiveBackThreads(1);
    return false;
  }
  behind->Running = true;
  behind->Data = data;
  behind->Bytes = bytes;
  return true;
}

// The piece encoded, or for IMA ADPCM behind the caller where behind and
// the piece is not the last.
void EncodePiece(SoundEncoderStream *stream, const int16_t *samples, size_t frames, bool behind) {
  EncodedSound *sound = &stream->Sound;
  WaitBehind(stream, true);
  if (frames == 0 || frames > sound->Frames - stream->FramesPut || stream->SinkFailed) return;
  const int channels = sound->Channels;
  const size_t count = frames * (size_t)channels;
  // Every piece before this one ended on a whole block or frame, so its
  // bytes start where the bytes of the frames before it end.
  const size_t start = EncodedDataBytes(sound->Codec, channels, sound->Bits, stream->FramesPut, sound->Block);
  const size_t pieceBytes =
      EncodedDataBytes(sound->Codec, channels, sound->Bits, stream->FramesPut + frames, sound->Block) - start;
  uint8_t *data = stream->Sink ? nullptr : sound->Data + start;
  if (stream->Sink) {
    // One block for every piece: its pages are had once, not again for
    // every piece.
    if (pieceBytes > stream->PieceCapacity) {
      free(stream->Piece);
      stream->Piece = (uint8_t *)malloc(pieceBytes);
      stream->PieceCapacity = stream->Piece ? pieceBytes : 0;
      if (!stream->Piece) {
        stream->SinkFailed = 1;
        return;
      }
    }
    data = stream->Piece;
  }
  switch (sound->Codec) {
    case SOUND_CODEC_PCM:
      if (sound->Bits == 8) {
        DitherNoise noise = {stream->DitherState};
        stream->DitherClipped += NarrowTo8(samples, count, sound->Signed, stream->Options.Dither, noise, data);
        stream->DitherState = noise.State;
      } else {
        StoreAs16(samples, count, sound->Signed, data);
      }
      break;
    case SOUND_CODEC_ULAW:
      for (size_t i = 0; i < count; ++i) data[i] = UlawEncode(samples[i]);
      break;
    case SOUND_CODEC_IMA_ADPCM:
      // The last piece is encoded here: the finish waits for it at once.
      // The sink has a piece behind once it is encoded.
      if (behind && stream->FramesPut + frames < sound->Frames &&
          EncodeBehind(stream, samples, frames, data, pieceBytes)) {
        stream->FramesPut += frames;
        return;
      }
      ImaAdpcmEncodeWithEffort(samples, frames, channels, sound->Block, StreamEffort(stream), data);
      break;
    case SOUND_CODEC_QOA:
      QoaEncodePiece(samples, stream->FramesPut, frames, stream->QoaHistory, channels, sound->Rate, data);
      // Every piece but the last holds a run, longer than the history.
      if (stream->QoaHistory && frames >= QOA_RUN_HISTORY_FRAMES)
        memcpy(stream->QoaHistory, samples + (frames - QOA_RUN_HISTORY_FRAMES) * (size_t)channels,
               QOA_RUN_HISTORY_FRAMES * (size_t)channels * sizeof(int16_t));
      break;
  }
  stream->FramesPut += frames;
  if (stream->Sink && !stream->Sink(data, pieceBytes, stream->SinkContext)) stream->SinkFailed = 1;
}

}  // namespace

void EncodeStreamPiece(SoundEncoderStream *stream, const int16_t *samples, size_t frames) {
  EncodePiece(stream, samples, frames, false);
}

void EncodeStreamPieceBehind(SoundEncoderStream *stream, const int16_t *samples, size_t frames) {
  EncodePiece(stream, samples, frames, true);
}

void FinishEncoderStream(SoundEncoderStream *stream, EncodedSound *out, size_t *ditherClipped) {
  ReleaseBehind(stream, true);
  free(stream->QoaHistory);
  free(stream->Piece);
  *out = stream->Sound;
  if (ditherClipped) *ditherClipped = stream->DitherClipped;
  memset(stream, 0, sizeof *stream);
}

void AbandonEncoderStream(SoundEncoderStream *stream) {
  ReleaseBehind(stream, false);
  free(stream->QoaHistory);
  free(stream->Piece);
  free(stream->Sound.Data);
  memset(stream, 0, sizeof *stream);
}

void FreeEncodedSound(EncodedSound *sound) {
  if (!sound) return;
  free(sound->Data);
  memset(sound, 0, sizeof *sound);
}

size_t DecodeEncodedSound(const EncodedSound *sound, size_t first, size_t count, int16_t *out) {
  if (!sound || (sound->Channels != 1 && sound->Channels != 2)) return 0;
  if (!sound->Data && sound->Bytes) return 0;
  const size_t channels = (size_t)sound->Channels;
  if (sound->Codec == SOUND_CODEC_IMA_ADPCM)
    return ImaAdpcmDecode(sound->Data, sound->Bytes, sound->Channels, sound->Block, sound->Frames, first, count,
                          out);
  if (sound->Codec == SOUND_CODEC_QOA)
    return QoaDecode(sound->Data, sound->Bytes, sound->Channels, sound->Frames, first, count, out);

  size_t bytesPerSample;
  if (sound->Codec == SOUND_CODEC_ULAW) bytesPerSample = 1;
  else if (sound->Codec == SOUND_CODEC_PCM && (sound->Bits == 8 || sound->Bits == 16))
    bytesPerSample = (size_t)sound->Bits / 8;
  else return 0;

  size_t available = WholeFrames(sound, bytesPerSample);
  if (available > sound->Frames) available = sound->Frames;
  if (first >= available) return 0;
  if (count > available - first) count = available - first;
  const size_t samples = count * channels;
  const uint8_t *p = sound->Data + first * channels * bytesPerSample;
  if (sound->Codec == SOUND_CODEC_ULAW) {
    for (size_t i = 0; i < samples; ++i) out[i] = UlawDecode(p[i]);
  } else if (bytesPerSample == 1) {
    for (size_t i = 0; i < samples; ++i)
      out[i] = (int16_t)((sound->Signed ? (int)(int8_t)p[i] : (int)p[i] - 128) * 256);
  } else {
    for (size_t i = 0; i < samples; ++i) {
      const int value = LoadU16(p + 2 * i);
      out[i] = (int16_t)(sound->Signed ? (int)(int16_t)(uint16_t)value : value - 32768);
    }
  }
  return count;
}
