// How the converted samples are stored in the written data: plain PCM of 8
// or 16 bits, G.711 mu-law (8 bits a sample), IMA ADPCM (4 bits a sample)
// in the block layout of WAV format 0x0011, so that the bytes of a C array
// are also the data chunk of a WAV file, or a QOA stream (3.2 bits a
// sample), which has no WAV form.
#ifndef QUENDREL_CONVERT_SOUND_CODEC_H
#define QUENDREL_CONVERT_SOUND_CODEC_H

#include <stddef.h>
#include <stdint.h>

// Held in an int, so that a record may carry a value of no codec, which the
// encoder and the decoders refuse.
enum SoundCodec : int { SOUND_CODEC_PCM = 0, SOUND_CODEC_ULAW = 1, SOUND_CODEC_IMA_ADPCM = 2, SOUND_CODEC_QOA = 3 };

constexpr int IMA_ADPCM_DEFAULT_BLOCK = 256;

// The codec's name as the command line and the C files spell it: "pcm",
// "ulaw", "ima-adpcm" or "qoa".
const char *SoundCodecName(SoundCodec codec);

// Frames one IMA ADPCM block of blockBytes holds for channels channels: the
// header's sample plus two a byte after the headers; 0 when the block cannot
// hold a header and whole 4-byte groups of every channel.
size_t ImaAdpcmFramesPerBlock(int channels, int blockBytes);

// Bytes of data for frames frames: PCM frames x channels x bits / 8; mu-law
// one byte a sample; IMA ADPCM whole blocks, the last one too (the system's
// decoders read whole blocks only), so that the data is a WAV file's as it
// is; QOA the whole stream, its file header and every frame. 0 for a
// layout that cannot be written.
size_t EncodedDataBytes(SoundCodec codec, int channels, int bits, size_t frames, int blockBytes);

#endif
