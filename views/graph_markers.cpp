#include "graph_markers.h"

#include "control_accessible.h"
#include "graph_view.h"
#include "program_state.h"

namespace {

// The columns of a marker at x0, its red line and its dark edges (one pixel
// each at 96 dpi, wider at more), over the client area's full height.
void InvalidateStrip(const GraphWindowData *data, int x0) {
  RECT client, strip;
  GetClientRect(data->Window, &client);
  const int width = ScaleToDpi(1, data->Dpi);
  strip.left = x0 - 2 * width + 1;
  strip.right = x0 + 2 * width;
  strip.top = client.top;
  strip.bottom = client.bottom;
  InvalidateRect(data->Window, &strip, TRUE);
}

// A frame count far past the sound kept within a LONG.
LONG ClampFrame(long long frame) {
  return frame < -1 ? -1 : frame > 0x7FFFFFFF ? 0x7FFFFFFF : (LONG)frame;
}

// A zoomed view that no longer shows the marker scrolls to it.
void ScrollToMarker(GraphWindowData *data, const GraphGeometry *geometry, LONG marker) {
  if (!GraphIsZoomed(geometry)) return;
  long long last = (long long)geometry->First + geometry->Shown - 1;
  long long frames = marker < geometry->First ? (long long)marker - geometry->First
                     : marker > last          ? marker - last
                                              : 0;
  if (frames == 0) return;
  GraphRange range = GraphScrolledRange(geometry, frames);
  SetGraphView(data->Window, &range);
}

}  // namespace

// The strips repainted are those of the old and the new marker line: the
// new line lies at its frame's x, which is left of the mouse where frames are
// sparse and at the last frame when the mouse is past the right edge.
void MoveStartMarker(GraphWindowData *data, const GraphGeometry *geometry, LONG frame) {
  SoundData *sound = data->Sound;
  if (frame >= sound->MarkerEnd) return;
  InvalidateStrip(data, GraphFrameX(geometry, sound->MarkerStart));
  sound->MarkerStart = frame > 0 ? frame : 0;
  InvalidateStrip(data, GraphFrameX(geometry, sound->MarkerStart));
  AnnounceAccessibleValue(data->Window);
}

void MoveEndMarker(GraphWindowData *data, const GraphGeometry *geometry, LONG frame) {
  SoundData *sound = data->Sound;
  if (frame <= sound->MarkerStart) return;
  InvalidateStrip(data, GraphFrameX(geometry, sound->MarkerEnd));
  sound->MarkerEnd = frame < geometry->Frames ? frame : geometry->Frames - 1;
  InvalidateStrip(data, GraphFrameX(geometry, sound->MarkerEnd));
  AnnounceAccessibleValue(data->Window);
}

int TakeMarkerKey(GraphWindowData *data, WPARAM key, bool shift, bool ctrl) {
  if (key != VK_LEFT && key != VK_RIGHT && key != VK_HOME && key != VK_END) return 0;
  if (!data->MarkersOn || data->Sound == nullptr || !IsSoundValid(data->Sound)) return 0;
  SoundData *sound = data->Sound;
  RECT client;
  GetClientRect(data->Window, &client);
  GraphGeometry geometry = GetGraphGeometry(&client, sound, data->Dpi);
  if (geometry.Frames <= 0) return 1;
  long long step = ctrl ? geometry.Shown / 10 : 1;
  if (step < 1) step = 1;
  bool end = false;
  switch (key) {
    case VK_LEFT:
    case VK_RIGHT: {
      long long by = key == VK_LEFT ? -step : step;
      end = shift;
      if (end) MoveEndMarker(data, &geometry, ClampFrame(sound->MarkerEnd + by));
      else MoveStartMarker(data, &geometry, ClampFrame(sound->MarkerStart + by));
      break;
    }
    case VK_HOME:
      MoveStartMarker(data, &geometry, geometry.First);
      break;
    case VK_END:
      end = true;
      MoveEndMarker(data, &geometry, geometry.First + geometry.Shown - 1);
      break;
  }
  ScrollToMarker(data, &geometry, end ? sound->MarkerEnd : sound->MarkerStart);
  if (InfoWindow != nullptr) InvalidateRect(InfoWindow, nullptr, TRUE);
  return 1;
}
