// The wav command's mix written a stretch of frames at a time: each stretch
// is mixed into one small block and written at once, so that the disk works
// while the next is mixed and no block of the whole mix is held. The file's
// bytes are those of the whole mix written at once.
#ifndef QUENDREL_CLI_STREAMED_WAVE_H
#define QUENDREL_CLI_STREAMED_WAVE_H

#include "mixer.h"
#include "sound_data.h"

struct StreamedWave {
  const SoundData *Section;  // the original's frames to mix
  int Channels, Bits;        // the mix's
  const MixStrip *Strips;    // MIX_STRIP_COUNT strips
  SoundData Header;          // the mix's record, SampleData at Block
  BYTE *Block;               // one stretch of the mix
  LONG StretchFrames;        // frames a stretch holds
  size_t *Clipped;           // or null: the samples the mix clipped are added to it as the stretches are mixed
};

// Prepares the mix of section. 0 when the mixer refuses it or the block
// cannot be had (nothing is held then).
int BeginStreamedWave(StreamedWave *wave, const SoundData *section, int channels, int bits,
                      const MixStrip strips[MIX_STRIP_COUNT]);
void EndStreamedWave(StreamedWave *wave);
// The whole WAV file into file. Nonzero when every byte was written.
int WriteStreamedWave(HANDLE file, const StreamedWave *wave);
// WriteStreamedWave as a SaveWriter, its context the wave.
int WriteStreamedWaveSaved(HANDLE file, LPCSTR path, void *wave);

#endif
