#include "graph_geometry.h"

#include <climits>

#include "program_state.h"

namespace {

// Columns far outside the window stay within the 27 bits GDI takes.
constexpr long long kFarColumn = 1 << 26;

}  // namespace

GraphGeometry GetGraphGeometry(const RECT *client, const SoundData *sound, int dpi) {
  GraphGeometry geometry = {};
  geometry.Plot = *client;
  const int least = ScaleToDpi(GRAPH_MIN_PLOT_SIZE, dpi);
  if (geometry.Plot.right - geometry.Plot.left < least)
    geometry.Plot.right = geometry.Plot.left + least;
  if (geometry.Plot.bottom - geometry.Plot.top < least)
    geometry.Plot.bottom = geometry.Plot.top + least;
  geometry.Bevel = ScaleToDpi(GRAPH_LANE_BEVEL, dpi);
  geometry.Lanes = sound->nChannels;
  geometry.LaneHeight = (geometry.Plot.bottom - geometry.Plot.top) / geometry.Lanes;
  geometry.Left = geometry.Plot.left + geometry.Bevel;
  geometry.Right = geometry.Plot.right - geometry.Bevel;
  geometry.Frames = sound->NumSamples;
  geometry.First = 0;
  geometry.Shown = geometry.Frames;
  if (GraphViewFrames > 0 && GraphViewFrames < geometry.Frames) {
    geometry.Shown = GraphViewFrames;
    LONG last = geometry.Frames - geometry.Shown;  // the last first frame of a full view
    geometry.First = GraphViewFirst < 0 ? 0 : GraphViewFirst > last ? last : GraphViewFirst;
  }
  return geometry;
}

RECT GraphLaneOuter(const GraphGeometry *geometry, int lane) {
  RECT outer;
  outer.left = geometry->Plot.left;
  outer.right = geometry->Plot.right;
  outer.top = geometry->Plot.top + lane * geometry->LaneHeight;
  outer.bottom = outer.top + geometry->LaneHeight;
  return outer;
}

RECT GraphLaneInner(const GraphGeometry *geometry, int lane) {
  RECT inner = GraphLaneOuter(geometry, lane);
  inner.left += geometry->Bevel;
  inner.top += geometry->Bevel;
  inner.right -= geometry->Bevel;
  inner.bottom -= geometry->Bevel;
  return inner;
}

bool GraphIsZoomed(const GraphGeometry *geometry) {
  return geometry->Shown < geometry->Frames;
}

int GraphFrameX(const GraphGeometry *geometry, LONG frame) {
  long long width = geometry->Right - geometry->Left;
  long long offset = (long long)frame - geometry->First;
  long long shift = offset >= 0 ? width * offset / geometry->Shown
                                : -((width * -offset + geometry->Shown - 1) / geometry->Shown);
  if (shift > kFarColumn) shift = kFarColumn;
  if (shift < -kFarColumn) shift = -kFarColumn;
  return geometry->Left + (int)shift;
}

LONG GraphFrameAtX(const GraphGeometry *geometry, int x) {
  long long offset = (long long)x - geometry->Left;
  long long frame =
      geometry->First + offset * geometry->Shown / (geometry->Right - geometry->Left);
  // A captured drag far past an edge of a long sound in a narrow window
  // gives frames beyond a LONG: they stay at its ends, which are as far
  // outside the sound as the callers need, instead of wrapping round.
  if (frame > LONG_MAX) return LONG_MAX;
  if (frame < LONG_MIN) return LONG_MIN;
  return (LONG)frame;
}

LONG GraphFirstFrameFrom(const GraphGeometry *geometry, int x) {
  if (x <= geometry->Left) return geometry->First;
  // Frame First + d lies at x or beyond exactly when width * d >= (x - Left) * Shown.
  long long width = geometry->Right - geometry->Left;
  long long first =
      geometry->First + (((long long)x - geometry->Left) * geometry->Shown + width - 1) / width;
  return first < geometry->Frames ? (LONG)first : geometry->Frames;
}

int GraphSampleY(int bits, int value, int top, int bottom) {
  long long height = (long long)bottom - top;
  long long half = height / 2;
  int middle = (bottom + top) / 2;
  switch (bits) {
    case 8: return top + (int)(height * value / 256);
    case 16: return (int)(value * half / 32768) + middle;
    case 24: return (int)(value * half / 8388608) + middle;
    default: return middle;
  }
}
