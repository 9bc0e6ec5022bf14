// What each codec and width makes of one converted sound: its bytes, the
// bits it spends a sample and the signal-to-noise ratio of its decoded
// samples against the 16-bit samples it was given, so that the price of
// each choice shows side by side (quendrel-cli info --compare, and the
// window's Quality readout for the one choice it has).
#ifndef QUENDREL_CONVERT_CODEC_COMPARISON_H
#define QUENDREL_CONVERT_CODEC_COMPARISON_H

#include <stddef.h>
#include <stdint.h>

#include <atomic>

#include "converted_sound.h"
#include "encoded_sound.h"
#include "sound_encoder.h"

// The rows, in the order the table lists them: the codec's name as the
// command line spells it, with PCM's width (pcm8, pcm16, ulaw, ima-adpcm,
// qoa).
constexpr int CODEC_COMPARISON_ROWS = 5;

typedef struct CodecComparisonRow {
  const char *Name;      // "pcm8", "pcm16", "ulaw", "ima-adpcm" or "qoa"
  SoundCodec Codec;      // the codec of --codec
  int Bits;              // PCM's width (8 or 16); 0 for the other codecs
  size_t Bytes;          // bytes of data, as the C array holds them
  double BitsPerSample;  // Bytes x 8 over the samples (headers and padding included); 0 for no sample
  double SnrDb;          // 10 log10 of the converted samples' squares over those of the decoded samples'
                         // differences from them: +infinity for no difference (a silent sound
                         // included), -infinity for noise over silence
} CodecComparisonRow;

// Encodes sound with encoding and gives the SNR of its decoded samples
// against sound's, and its bytes, in row (Name null). The encoding and the
// decoding both run in parallel pieces, the decoded sound taken a piece at
// a time, never held whole; the figure is the same on any number of
// threads. 1 on success; 0 with the encoder's reason in error
// (ERROR_TEXT_CAPACITY characters). stop (when not null) is read as the
// work goes: once it is nonzero the measure ends soon, with 0. The sound is
// encoded stretchFrames frames at a time (0: a minute and more; rounded
// to the encoder's whole blocks or runs), which changes no figure.
int MeasureEncoding(const ConvertedSound *sound, const EncodeOptions *encoding, CodecComparisonRow *row, char *error,
                    const std::atomic<int> *stop = nullptr, size_t stretchFrames = 0);

// Every row of the table for sound: each codec encoded with encoding's
// Dither (pcm8), Block and Effort (ima-adpcm); encoding's Codec, Bits and
// Signed are not read (signed or not, the values decode alike). 1 on
// success; 0 with the encoder's reason in error.
int CompareCodecs(const ConvertedSound *sound, const EncodeOptions *encoding, CodecComparisonRow rows[], char *error);

#endif
