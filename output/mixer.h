// Mixing the original's channels down to one or two channels of 8 or 16 bits
// through the mixer panel's eight strips.
#ifndef QUENDREL_OUTPUT_MIXER_H
#define QUENDREL_OUTPUT_MIXER_H

#include <stddef.h>

#include "sound_data.h"

#define MIX_STRIP_COUNT 8

// One channel strip of the mixer panel.
typedef struct MixStrip {
  int FaderPos;    // 0 to 100: gain FaderPos x 0.01 of input channel InChannel's strip
  int InChannel;   // channel of the original the strip reads
  int OutChannel;  // channel of the mix the strip feeds (0 or 1)
} MixStrip;

// What a mix was made with, taken when it was made: the command's channel
// count, the panel's width and its eight strips.
typedef struct MixRecipe {
  int Channels;                      // 1 or 2
  int Bits;                          // 8 or 16
  MixStrip Strips[MIX_STRIP_COUNT];  // as GetMixStrips read them
} MixRecipe;

// What the window says of a mix whose block could not be had.
constexpr char TEXT_CANNOT_MIX[] = "Could not mix the sound";
// TEXT_CANNOT_MIX and the bytes asked for, into text (capacity characters).
void MixMemoryText(char *text, int capacity, long long bytes);

// Builds the mix from the original. 1 when the mix was made, 0 when bits is
// neither 8 nor 16 (nothing touched) or the mix could not be made. With
// clipped, also the samples the mix clipped, into *clipped: those held at an
// end of the mix's range because the strips that feed them summed beyond it
// (two loud channels mixed to one at 100, say); a sum that reaches an end
// exactly is no clip.
int MixChannels(HWND window, SoundData *mix, const SoundData *original, int channels, int bits,
                const MixStrip strips[MIX_STRIP_COUNT], size_t *clipped = nullptr);
// The samples MixChannels would put in the mix's block, into samples, which
// holds MixBlockBytes(original, channels, bits) - 1 bytes. A frame of the mix
// depends on the same frame of the original alone, so a long sound can be
// mixed a stretch of frames at a time. 0 when MixChannels would refuse.
// With clipped, the stretch's clips into *clipped, as MixChannels counts them.
int MixChannelsInto(BYTE *samples, const SoundData *original, int channels, int bits,
                    const MixStrip strips[MIX_STRIP_COUNT], size_t *clipped = nullptr);
int ScaledSample(const SoundData *sound, int channel, int frame, double gain);
int ConvertSampleWidth(int value, int toBits, int fromBits);
int SilenceLevel(int bits);
int AddSample(int accumulator, int value, int bits);
// The accumulated sum held to the range of the width: 0..255 for 8 bits,
// -32768..32767 for 16 bits; other widths unchanged.
int SaturateSample(int value, int bits);
// Makes the mix record from the original (header copied, a fresh zeroed
// block of MixBlockBytes, sizes for channels and bits) without touching
// samples. 0 when bits is neither 8 nor 16 (nothing touched) or the block
// cannot be had (the mix is left empty and not valid).
int PrepareMixRecord(SoundData *mix, const SoundData *original, int channels, int bits);
// 1 when MixChannels with these settings gives the original's own samples,
// byte for byte: the original has channels channels of bits bits, and each
// of its strips carries its own channel at 100 to the same channel of the
// mix.
int IsIdentityMix(const SoundData *original, int channels, int bits, const MixStrip strips[MIX_STRIP_COUNT]);
// The record MixChannels would make, without its samples (SampleData null).
// 0 when MixChannels would refuse.
int MixHeaderOf(SoundData *mix, const SoundData *original, int channels, int bits);
// For an identity mix: the record MixChannels would make, its samples the
// original's own (not to be freed; valid while the original's are). 0 when
// the original is not of channels channels of bits bits or too large to mix.
int ViewIdentityMix(SoundData *mix, const SoundData *original, int channels, int bits);
// The bytes of the mix's block: its frames x its block align, + 1.
long long MixBlockBytes(const SoundData *original, int channels, int bits);
// 1 when the mixer converts the original's samples (8, 16 or 24 bits).
// Else 0 and, into text (capacity characters), the message naming the
// width: "12-bit samples cannot be converted (8-, 16- and 24-bit PCM can)".
int MixableWidthText(char *text, int capacity, const SoundData *original);

#endif
