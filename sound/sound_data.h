// One sound in memory: the header fields of the WAV file it came from, its
// interleaved little-endian samples, its frame count and the two markers of
// the marked section. The program holds two: the original and the mix.
#ifndef QUENDREL_SOUND_SOUND_DATA_H
#define QUENDREL_SOUND_SOUND_DATA_H

#include <stddef.h>

#include "kernel.h"

typedef struct SoundData {
  BYTE *FileImage;        // the whole file read, plus one zero byte; original only
  BYTE *SampleData;       // first sample byte: inside FileImage, or the mix's own block
  int RiffFound;          // 1 once the file starts with the RIFF id
  int WaveFound;          // 1 once the form type is WAVE
  char RiffId[4];         // RIFF id as read, no terminator
  LONG RiffSize;          // RIFF chunk size as read
  int FmtFound;           // 1 once a fmt chunk was read
  char WaveId[4];         // form type as read
  char FmtId[4];          // fmt chunk id as read
  LONG FmtSize;           // fmt chunk size as read
  WORD wFormatTag;        // 1 (PCM) or 0xFFFE (extensible) for a sound that was read
  WORD nChannels;         // channel count, 1 to 8 for a usable sound
  DWORD nSamplesPerSec;   // frames per second
  DWORD nAvgBytesPerSec;  // bytes per second
  WORD nBlockAlign;       // bytes per frame as the file states it
  WORD wBitsPerSample;    // bits per sample; 8, 16 and 24 are decoded
  WORD cbSize;            // size of the format extension
  WORD ValidBits;         // extensible: valid bits per sample
  DWORD ChannelMask;      // extensible: speaker positions
  GUID SubFormat;         // extensible: sub-format, fields in file order
  WORD ExtIsPcm;          // 1 when SubFormat is the PCM sub-format
  int DataFound;          // 1 once the data chunk was found
  char DataId[4];         // data chunk id as read
  DWORD DataSize;         // bytes of sample data
  LONG DataOffset;        // offset of the sample data in the file (the mix: 44)
  LONG NumSamples;        // frames
  LONG MarkerStart;       // first frame of the marked section
  LONG MarkerEnd;         // last frame of the marked section, inclusive
  DWORD StatedDataSize;   // the data chunk's size as its header states it; DataSize
                          // is less when the file ends before its samples do
  int LoopFound;          // 1 once the first loop of a smpl chunk was read
  DWORD LoopFirst;        // its first frame, as the file states it
  DWORD LoopLast;         // its last frame, inclusive; it may lie past NumSamples
} SoundData;

// wBitsPerSample / 8, rounded down.
int BytesPerSample(const SoundData *sound);
// The bytes one frame takes in the data chunk, which its frames are counted
// by: BytesPerSample x nChannels for widths of whole bytes; for other widths
// (12 bits in 2 bytes, 20 in 3) the block alignment, or the fewest bytes that
// hold a frame's bits where the block alignment states less. 0 when a sample
// is narrower than a byte or there are no channels.
DWORD FrameBytes(const SoundData *sound);
// Byte offset of one channel's sample in one frame, in size_t: an hour of
// 8-channel 24-bit sound lies past 4 GiB.
size_t SampleOffset(const SoundData *sound, int channel, int frame);
// The stored value: 8 bits 0..255, 16 and 24 bits signed; other widths 0.
int GetSample(const SoundData *sound, int channel, int frame);
// Stores the low 8, 16 or 24 bits of value; other widths: nothing.
void PutSample(SoundData *sound, int channel, int frame, int value);
// 1 when the record holds samples every command and view can work on.
int IsSoundValid(const SoundData *sound);
// 1 when the record holds a loop that lies within its frames.
int HasLoopWithinSound(const SoundData *sound);
// A PCM record of bits (16 or 24) over a new zeroed block of frames x the
// original's channels samples (one byte more, as the reader allocates a
// file's image), for the caller to fill; in every other field (rate, loop,
// stated data size, ...) the original's, and the whole of it marked. 0 when
// the block would reach 2 GB or cannot be had (the record is then untouched).
int NewPcmRecordLike(const SoundData *original, int bits, size_t frames, SoundData *record);
// Releases the record's one block and clears both pointers.
void FreeSoundData(SoundData *sound);

#endif
