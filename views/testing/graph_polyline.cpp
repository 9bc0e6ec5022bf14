#include "graph_polyline.h"

#include "graph_geometry.h"
#include "program_state.h"
#include "shared_drawing.h"

void PaintGraphPolyline(HDC dc, const RECT *client, const GraphWindowData *data) {
  const SoundData *sound = data->Sound;
  if (sound == nullptr || !IsSoundValid(sound)) return;
  GraphGeometry geometry = GetGraphGeometry(client, sound);
  for (int k = 0; k < geometry.Lanes; k++) {
    RECT outer = GraphLaneOuter(&geometry, k);
    RECT inner = GraphLaneInner(&geometry, k);
    DrawBevel(dc, &outer, GRAPH_LANE_BEVEL, data->HighlightPen, data->BandPen, data->ShadowPen);
    HGDIOBJ old = SelectObject(dc, ChannelPens[k]);
    for (LONG f = 0; f < geometry.Frames; f++) {
      int x = GraphFrameX(&geometry, f);
      int y = GraphSampleY(sound->wBitsPerSample, GetSample(sound, k, f), inner.top, inner.bottom);
      if (f == 0) MoveToEx(dc, x, y, nullptr);
      else LineTo(dc, x, y);
    }
    SelectObject(dc, old);
    if (data->MarkersOn && geometry.Frames > 0) {
      old = SelectObject(dc, data->MarkerPen);
      const LONG markers[2] = {sound->MarkerStart, sound->MarkerEnd};
      for (LONG marker : markers) {
        int x = GraphFrameX(&geometry, marker);
        MoveToEx(dc, x, inner.top, nullptr);
        LineTo(dc, x, inner.bottom);
      }
      SelectObject(dc, old);
    }
  }
}
