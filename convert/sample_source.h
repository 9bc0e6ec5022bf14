// A sound the chain reads a stretch of frames at a time, where a block of
// the whole of it would cost too much memory (an hour's 16-bit mix of an
// 8-channel file): interleaved signed 16-bit frames, made on demand from
// where they lie (a mix in memory, or the original mixed as it is read),
// so that each step of the chain holds a piece and no more.
#ifndef QUENDREL_CONVERT_SAMPLE_SOURCE_H
#define QUENDREL_CONVERT_SAMPLE_SOURCE_H

#include <stddef.h>
#include <stdint.h>

#include "converted_sound.h"
#include "error_text.h"
#include "mixer.h"
#include "sound_data.h"

// Puts frames first .. first + count - 1 of the reader's own numbering into
// to (count x the source's channels samples). 1 on success, 0 when they
// cannot be made.
typedef int (*SampleReader)(void *context, size_t first, size_t count, int16_t *to);

typedef struct SampleSource {
  SampleReader Read;  // makes the frames
  void *Context;      // Read's, which outlives the source
  size_t First;       // the sound's frame 0 in the reader's numbering (the trim moves it)
  size_t Frames;      // frames of the sound
  int Channels;       // 1 or 2
  unsigned Rate;      // frames per second
} SampleSource;

// The frames the trim's scan reads from a source at a time: 256 KiB of
// stereo samples, a small part of a long sound, since it reads only up to
// the first loud frame from either end.
constexpr size_t SOURCE_PIECE_FRAMES = (size_t)1 << 16;

// The frames a pass over the whole source reads at a time: long enough that
// the mixer mixes, and counts its clips, on every processor (4 MiB of
// stereo samples).
constexpr size_t SOURCE_PASS_FRAMES = (size_t)1 << 20;

// Frames first .. first + count - 1 of the sound (first + count <= Frames).
inline int ReadSource(const SampleSource *source, size_t first, size_t count, int16_t *to) {
  return count == 0 || source->Read(source->Context, source->First + first, count, to);
}

// The sound's samples in memory as a source (sound outlives it).
SampleSource SourceOfSamples(const ConvertedSound *sound);

// Frames first .. first + frames - 1 of an 8- or 16-bit mix (mix outlives
// it) as the 16-bit sound the chain takes: an 8-bit value v is
// (v - 128) * 256, which the chain's 8-bit encoding gives back exactly.
SampleSource SourceOfMix(const SoundData *mix, size_t first, size_t frames);

// The original's section mixed at 16 bits as it is read: what MixChannels
// would make of section (its frames numbered from 0) with these strips, a
// stretch at a time, since a frame of the mix depends on the same frame of
// the original alone. The mix's clips (as MixChannels counts them) are
// counted once for every frame, as the reads sweep the section from its
// start: a read that
// begins at or before Counted counts its frames from Counted on. The record
// outlives its source and is not copied.
typedef struct MixedSource {
  const SoundData *Section;          // the original cut to the section
  int Channels;                      // the mix's, 1 or 2
  MixStrip Strips[MIX_STRIP_COUNT];  // the panel's
  size_t Counted;                    // frames 0 .. Counted - 1 have their clips in Clipped
  size_t Clipped;                    // the samples the mix held at the ends of its range
} MixedSource;

// The source over mixed (Section, Channels and Strips set), no clip counted
// yet. 0 when the mixer would refuse the section.
int StartMixedSource(MixedSource *mixed, SampleSource *source);

// The clips of the whole section in *clipped: the frames no read has
// counted yet mixed and counted now. 0 when they cannot be mixed or the
// memory for a piece cannot be had.
int FinishMixedClips(MixedSource *mixed, size_t *clipped);

// The frames that trimming at db dBFS keeps, as TrimmedRange finds them in
// the samples themselves: [*keepFirst, *keepFirst + *keepFrames) of the
// source's frames, read a piece at a time from either end and only up to
// the first loud frame of each. 0 when the frames cannot be made or the
// memory for a piece cannot be had, with the reason in error
// (ERROR_TEXT_CAPACITY characters).
int SourceTrimmedRange(const SampleSource *source, double db, size_t *keepFirst, size_t *keepFrames, char *error);

// The highest sample (0 or above) and the lowest (0 or below) of the whole
// source, read a piece at a time. 0 with the reason in error as above.
int SourceExtremes(const SampleSource *source, int *highest, int *lowest, char *error);

// The source's whole sound in a block of its own (out->Samples, a malloc
// block the caller frees), for the steps that measure a sound whole. 0 with
// the reason in error and out zeroed.
int ReadWholeSource(const SampleSource *source, ConvertedSound *out, char *error);

#endif
