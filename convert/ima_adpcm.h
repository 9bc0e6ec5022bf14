// IMA ADPCM, 4 bits a sample, in the block layout of WAV format 0x0011 (the
// layout is described in sound_encoder.h, beside the other codecs').
#ifndef QUENDREL_CONVERT_IMA_ADPCM_H
#define QUENDREL_CONVERT_IMA_ADPCM_H

#include <stddef.h>
#include <stdint.h>

constexpr int IMA_ADPCM_LAST_INDEX = 88;

// The quantiser's step for an index, 0..88 (7 to 32767).
int ImaAdpcmStep(int index);

// One nibble through the decoder: updates the predictor and the index and
// returns the new predictor, the decoded sample.
int ImaAdpcmDecodeNibble(int nibble, int *predictor, int *index);

// The same step as the encoder's search follows it, through its table of
// the differences a nibble moves by: the search's paths are the decoder's
// only while the two agree.
int ImaAdpcmSearchStep(int nibble, int *predictor, int *index);

// Encodes frames interleaved samples of channels (1 or 2) channels into
// EncodedDataBytes(SOUND_CODEC_IMA_ADPCM, channels, 4, frames, blockBytes)
// bytes at out; blockBytes must give ImaAdpcmFramesPerBlock nonzero.
// Each block's nibbles and header index come from a search over the paths
// the decoder can take through the block, kept to those of least squared
// error, so the decoded sound lies as close to the input as the search can
// find. Every block is whole, the last one too: its padding after the last
// frame aims at the last sample (the search's within the last frame's
// group, the nibbles nearest the last sample decoded after it).
void ImaAdpcmEncode(const int16_t *samples, size_t frames, int channels, int blockBytes, uint8_t *out);

// How hard the encoder searches: the best it finds (the default), or a
// narrower search, a few times as fast and slightly worse (about 0.8 dB of
// SNR on music).
enum ImaAdpcmEffort { IMA_ADPCM_EFFORT_BEST = 0, IMA_ADPCM_EFFORT_FAST = 1 };

// ImaAdpcmEncode with the search of that effort.
void ImaAdpcmEncodeWithEffort(const int16_t *samples, size_t frames, int channels, int blockBytes,
                              ImaAdpcmEffort effort, uint8_t *out);

// The frames whose bytes lie within bytes bytes of data of that layout; 0
// when the layout is impossible.
size_t ImaAdpcmFramesInData(size_t bytes, int channels, int blockBytes);

// Decodes frames first .. first + count - 1 of bytes bytes of data into out,
// interleaved; returns how many it decoded (bounded by frames and by
// ImaAdpcmFramesInData), 0 for an impossible layout.
size_t ImaAdpcmDecode(const uint8_t *data, size_t bytes, int channels, int blockBytes, size_t frames,
                      size_t first, size_t count, int16_t *out);

#endif
