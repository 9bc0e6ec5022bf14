/*
 * Paints a sound's graph lane by lane straight onto the given device context. One geometry,
 * computed once from the client rectangle, the sound and the DPI, places the lanes, frames and
 * markers. Each lane gets its bevel, then its clipped polyline, then the markers over it.
 * ChannelPens must already be created, and a missing or invalid sound paints nothing.
 */
#include "graph_polyline.h"

#include "graph_geometry.h"
#include "program_state.h"
#include "shared_drawing.h"

void PaintGraphPolyline(HDC dc, const RECT *client, const GraphWindowData *data) {
  const SoundData *sound = data->Sound;
  if (sound == nullptr || !IsSoundValid(sound)) return;
  GraphGeometry geometry = GetGraphGeometry(client, sound, data->Dpi);
  // The frames in view, with the one before and the one after it: their
  // segments run in from beyond the lanes' edges, which cut them.
  LONG from = geometry.First > 0 ? geometry.First - 1 : 0;
  LONG to = geometry.First + geometry.Shown;
  // With First 10 and Shown 5 the loop runs from 9 to 15; with no frames, to becomes -1 and
  // nothing is drawn.
  if (to >= geometry.Frames) to = geometry.Frames - 1;
  for (int k = 0; k < geometry.Lanes; k++) {
    RECT outer = GraphLaneOuter(&geometry, k);
    RECT inner = GraphLaneInner(&geometry, k);
    DrawBevel(dc, &outer, geometry.Bevel, data->HighlightPen, data->BandPen, data->ShadowPen);
    // Clipping only narrows a region, so the saved state is what lifts it again before the
    // markers.
    int saved = SaveDC(dc);
    IntersectClipRect(dc, geometry.Left, geometry.Plot.top, geometry.Right, geometry.Plot.bottom);
    HGDIOBJ old = SelectObject(dc, ChannelPens[k]);
    for (LONG f = from; f <= to; f++) {
      int x = GraphFrameX(&geometry, f);
      int y = GraphSampleY(sound->wBitsPerSample, GetSample(sound, k, f), inner.top, inner.bottom);
      if (f == from) MoveToEx(dc, x, y, nullptr);
      else LineTo(dc, x, y);
    }
    SelectObject(dc, old);
    RestoreDC(dc, saved);
    if (data->MarkersOn && geometry.Frames > 0) {
      // Each marker's dark edges inside the lane, then the red lines.
      const LONG markers[2] = {sound->MarkerStart, sound->MarkerEnd};
      // Edges for both markers come first: with lines at x 20 and 21, the second's edge would
      // otherwise cover the first's line.
      old = SelectObject(dc, data->MarkerEdgePen);
      for (LONG marker : markers) {
        if (marker < geometry.First || marker >= geometry.First + geometry.Shown) continue;
        int x = GraphFrameX(&geometry, marker);
        for (int edge = x - 1; edge <= x + 1; edge += 2) {
          // The lane's clip is gone by now, so an edge beside a marker at the border is tested
          // here.
          if (edge < inner.left || edge >= inner.right) continue;
          MoveToEx(dc, edge, inner.top, nullptr);
          LineTo(dc, edge, inner.bottom);
        }
      }
      SelectObject(dc, data->MarkerPen);
      for (LONG marker : markers) {
        if (marker < geometry.First || marker >= geometry.First + geometry.Shown) continue;
        int x = GraphFrameX(&geometry, marker);
        MoveToEx(dc, x, inner.top, nullptr);
        LineTo(dc, x, inner.bottom);
      }
      SelectObject(dc, old);
    }
  }
}
