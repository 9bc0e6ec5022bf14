// Where the graph window puts things: the plot area, the channel lanes, the
// x of a frame, the frame under an x, and the y of a sample. Shared by the
// painters and the marker editing. The lanes' insides show the frames of the
// view both graphs share (GraphViewFirst and GraphViewFrames), the whole
// sound until the user zooms. Every product is formed in 64 bits before it
// is divided, and every division of a frame count truncates toward zero.
#ifndef QUENDREL_VIEWS_GRAPH_GEOMETRY_H
#define QUENDREL_VIEWS_GRAPH_GEOMETRY_H

#include <windows.h>

#include "dpi_scale.h"

#include "sound_data.h"

// The plot area is never smaller than this in either direction; a smaller
// window shows its top left part.
constexpr int GRAPH_MIN_PLOT_SIZE = 50;  // at 96 dpi
// Width of each lane's bevel, and so the inset of its inner rectangle.
constexpr int GRAPH_LANE_BEVEL = 4;  // at 96 dpi

struct GraphGeometry {
  RECT Plot;       // the client rectangle, widened and heightened to GRAPH_MIN_PLOT_SIZE
  int Bevel;       // the lanes' bevel: GRAPH_LANE_BEVEL at the window's dpi
  int Lanes;       // one per channel
  int LaneHeight;  // (Plot.bottom - Plot.top) / Lanes; rows left over stay empty
  int Left;        // inner left edge of every lane: the x of frame 0
  int Right;       // inner right edge: where frame First + Shown would lie
  LONG Frames;     // N, the sound's frame count
  LONG First;      // the first frame in view, at Left: 0 for the whole sound
  LONG Shown;      // frames in view, from First on: N for the whole sound
};

// The geometry of a valid sound in a window with this client rectangle, for
// the shared view cut to the sound: a view of no frames, of N or more, or of
// a sound of no frames is the whole sound.
// The sizes are those of the 96-dpi design scaled to dpi.
GraphGeometry GetGraphGeometry(const RECT *client, const SoundData *sound, int dpi = kDesignDpi);
// Lane k's outer rectangle (its bevel) and its inner one (its waveform).
RECT GraphLaneOuter(const GraphGeometry *geometry, int lane);
RECT GraphLaneInner(const GraphGeometry *geometry, int lane);
// True when the view is less than the whole sound.
bool GraphIsZoomed(const GraphGeometry *geometry);
// Left + (Right - Left) * (frame - First) / Shown, rounded down, so that the
// frames before the view lie left of Left; Shown must not be 0. Frames far
// outside the view give far-off columns, kept within what GDI can take.
int GraphFrameX(const GraphGeometry *geometry, LONG frame);
// First + (x - Left) * Shown / (Right - Left): First or less left of Left,
// First + Shown or more from Right on; kept within a LONG.
LONG GraphFrameAtX(const GraphGeometry *geometry, int x);
// The first frame whose x is x or more, but never one before First; N when
// there is none.
LONG GraphFirstFrameFrom(const GraphGeometry *geometry, int x);
// The y of a stored sample value of the given width in a lane whose inner
// edges are top and bottom. Larger values lie lower; widths other than 8,
// 16 and 24 bits lie on the middle line.
int GraphSampleY(int bits, int value, int top, int bottom);

#endif
