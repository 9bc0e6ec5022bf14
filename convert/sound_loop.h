// A sound's loop on its way from the file to the chip: chosen (the file's,
// the whole section, frames given, none), then carried through the section,
// the trim and the rate as the frames are, for the descriptor, the C file's
// macros and a WAV file's smpl chunk. The codecs keep every frame where it
// is, so the loop needs nothing of them.
#ifndef QUENDREL_CONVERT_SOUND_LOOP_H
#define QUENDREL_CONVERT_SOUND_LOOP_H

#include <stddef.h>

#include "sound_data.h"

// Frames Start to End - 1 loop, as the descriptor holds them: End is
// exclusive, and End == Start (both 0 when zeroed) is no loop.
typedef struct SoundLoop {
  size_t Start;  // first frame of the loop
  size_t End;    // the frame after its last
} SoundLoop;

// Where the loop comes from.
enum LoopMode {
  LOOP_FROM_FILE = 0,  // the file's smpl loop, kept while it lies inside the section
  LOOP_NONE = 1,       // no loop
  LOOP_SECTION = 2,    // the whole exported section, through the trim and the rate
  LOOP_FRAMES = 3      // frames First to Last of the input, inclusive
};

typedef struct LoopChoice {
  LoopMode Mode;  // where the loop comes from
  size_t First;   // LOOP_FRAMES: its first frame of the input
  size_t Last;    // LOOP_FRAMES: its last frame of the input, inclusive
} LoopChoice;

// What became of a loop on its way; all but LOOP_KEPT are said as warnings.
enum LoopFate {
  LOOP_KEPT = 0,           // carried (or there was none to carry)
  LOOP_PAST_END = 1,       // the file's loop runs past its last frame: dropped
  LOOP_OUTSIDE = 2,        // the file's loop does not lie inside the section: dropped
  LOOP_TRIMMED_AWAY = 3,   // the trim dropped every frame of it: dropped
  LOOP_CUT = 4,            // the trim dropped some of its frames: the rest loops
  LOOP_TOO_SHORT = 5       // the rate leaves no frame of it: dropped
};

// Characters of a loop's texts, the terminator included.
constexpr int SOUND_LOOP_TEXT_CAPACITY = 256;

inline int IsLoop(const SoundLoop &loop) { return loop.End > loop.Start; }

// "FIRST:LAST" (frames, FIRST not after LAST), "section" or "none": 1 with
// the choice set; 0 for any other text.
int ParseLoopChoice(const char *text, LoopChoice *choice);

// The loop of the choice in frames first to last (inclusive) of the input,
// numbered from the section's first frame. The file's loop is the input's
// smpl loop; a choice of frames that does not lie inside the section gives
// LOOP_OUTSIDE too (a caller refuses it, as it was asked for).
// text (SOUND_LOOP_TEXT_CAPACITY characters) says any fate but LOOP_KEPT as
// a warning's words; it is "" for LOOP_KEPT. So for the two below.
LoopFate SectionLoop(const LoopChoice *choice, const SoundData *input, size_t first, size_t last, SoundLoop *loop,
                     char *text);

// The loop after the trim kept frames keepFirst to keepFirst + keepFrames - 1
// of the section. A loop of the whole section stays the whole of what is
// kept (whole nonzero); any other is shifted and cut to what is kept.
LoopFate TrimmedLoop(SoundLoop *loop, int whole, size_t keepFirst, size_t keepFrames, char *text);

// The loop of a sound at fromRate converted to toRate (0 or the same: no
// conversion): its start and its end each scaled as the resampler scales a
// frame count, so that a loop of the whole sound stays the whole sound.
LoopFate RatedLoop(SoundLoop *loop, unsigned fromRate, unsigned toRate, char *text);

#endif
