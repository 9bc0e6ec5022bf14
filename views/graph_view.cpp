/*
 * Works out which frames the graphs show and applies the result to the windows. The range
 * functions only calculate: they take a geometry, which describes the present view, and return a
 * new range that Within has fitted to the sound. SetGraphView then stores that range in the shared
 * view variables and refreshes the windows. Wheel and scroll handlers in the graph window, and the
 * section command here, follow this path of geometry, range, SetGraphView.
 */
#include "graph_view.h"

#include <math.h>

#include "graph_window.h"
#include "program_state.h"

namespace {

constexpr GraphRange kWholeSound = {0, 0};

// frames from first on, moved back inside the sound; the whole sound when it
// holds them all.
GraphRange Within(const GraphGeometry *geometry, long long first, long long frames) {
  // Also catches a sound without frames, so below this line the last possible first frame is at
  // least 1.
  if (frames >= geometry->Frames) return kWholeSound;
  long long last = geometry->Frames - frames;
  if (first > last) first = last;
  if (first < 0) first = 0;
  return {(LONG)first, (LONG)frames};
}

GraphWindowData *GraphDataOf(HWND graph) {
  return graph != nullptr ? (GraphWindowData *)GetWindowLongPtrA(graph, 0) : nullptr;
}

}  // namespace

LONG GraphMinViewFrames(const GraphGeometry *geometry) {
  LONG width = geometry->Right - geometry->Left;
  // Rounds up, since rounding down would pass the pixel limit: 200 columns / 16 gives 13 frames,
  // not 12.
  LONG frames = (width + GRAPH_MAX_PIXELS_PER_FRAME - 1) / GRAPH_MAX_PIXELS_PER_FRAME;
  return frames > 2 ? frames : 2;
}

GraphRange GraphZoomedRange(const GraphGeometry *geometry, int x, int delta) {
  long long shown = geometry->Shown;
  // A notch of 120 halves the view and -120 doubles it; a turn of 10 takes 40 frames to 40 *
  // 2^(-1/12), rounded to 38.
  if (delta != 0) shown = llround(geometry->Shown * pow(2.0, -(double)delta / WHEEL_DELTA));
  // A small turn of a fine wheel still moves one frame.
  if (delta > 0 && shown >= geometry->Shown) shown = geometry->Shown - 1;
  if (delta < 0 && shown <= geometry->Shown) shown = geometry->Shown + 1;
  long long fewest = GraphMinViewFrames(geometry);
  if (shown < fewest) shown = fewest;
  // Zooming in never widens a view that a wider window made deeper still.
  if (delta > 0 && shown > geometry->Shown) shown = geometry->Shown;
  // The frame under the pointer stays under it: the new first frame is that
  // frame less the frames the new view puts left of the pointer.
  if (x < geometry->Left) x = geometry->Left;
  if (x >= geometry->Right) x = geometry->Right - 1;
  long long under = GraphFrameAtX(geometry, x);
  // With 10000 frames in 200 columns from 4, x = 54 is over frame 2500; halved to 5000 frames, the
  // view puts 50 * 5000 / 200 = 1250 before it and starts at 1250.
  long long before = ((long long)x - geometry->Left) * shown / (geometry->Right - geometry->Left);
  return Within(geometry, under - before, shown);
}

GraphRange GraphScrolledRange(const GraphGeometry *geometry, long long frames) {
  if (!GraphIsZoomed(geometry)) return kWholeSound;
  // Callers may overshoot: the scroll bar's jump to the right end asks for the frame count itself
  // and relies on being moved back here.
  return Within(geometry, geometry->First + frames, geometry->Shown);
}

GraphRange GraphSectionRange(const GraphGeometry *geometry, LONG start, LONG end) {
  if (geometry->Frames <= 0) return kWholeSound;
  if (start < 0) start = 0;
  if (end >= geometry->Frames) end = geometry->Frames - 1;
  if (end < start) end = start;
  long long first = start, frames = (long long)end - start + 1;
  long long fewest = GraphMinViewFrames(geometry);
  if (frames < fewest) {
    // Frame 5000 alone, widened to 13 frames, starts 12 / 2 = 6 earlier, at 4994.
    first -= (fewest - frames) / 2;
    frames = fewest;
  }
  return Within(geometry, first, frames);
}

void UpdateGraphScrollBar(HWND graph) {
  GraphWindowData *data = GraphDataOf(graph);
  if (data == nullptr) return;
  GraphGeometry geometry = {};
  bool zoomed = false;
  if (data->Sound != nullptr && IsSoundValid(data->Sound)) {
    RECT client;
    GetClientRect(graph, &client);
    geometry = GetGraphGeometry(&client, data->Sound, data->Dpi);
    zoomed = GraphIsZoomed(&geometry);
  }
  bool shown = (GetWindowLongA(graph, GWL_STYLE) & WS_HSCROLL) != 0;
  if (zoomed != shown) ShowScrollBar(graph, SB_HORZ, zoomed);
  if (!zoomed) return;
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  // The range is inclusive, so with the page set the thumb stops at nMax - nPage + 1, which is
  // Frames - Shown, the last first frame Within allows.
  info.nMax = geometry.Frames - 1;
  info.nPage = (UINT)geometry.Shown;
  info.nPos = geometry.First;
  SetScrollInfo(graph, SB_HORZ, &info, TRUE);
}

void SetGraphView(HWND graph, const GraphRange *range) {
  // Gives the whole sound a single form, so that the comparison below recognises it.
  LONG first = range->Frames > 0 ? range->First : 0;
  if (first == GraphViewFirst && range->Frames == GraphViewFrames) return;
  // Stored before the loop, because UpdateGraphScrollBar builds its geometry from these two
  // variables.
  GraphViewFirst = first;
  GraphViewFrames = range->Frames;
  HWND graphs[3] = {OriginalGraphWindow, MixGraphWindow, graph};
  for (int i = 0; i < 3; i++) {
    // Skips the third entry when it repeats one of the first two, so no graph is updated twice.
    if (graphs[i] == nullptr || (i == 2 && (graph == graphs[0] || graph == graphs[1]))) continue;
    UpdateGraphScrollBar(graphs[i]);
    InvalidateRect(graphs[i], nullptr, TRUE);
  }
  if (InfoWindow != nullptr) InvalidateRect(InfoWindow, nullptr, TRUE);
}

void ShowWholeSound() { SetGraphView(nullptr, &kWholeSound); }

int ZoomToMarkedSection() {
  if (!IsSoundValid(&MixSound)) return 0;
  RECT client = {0, 0, 0, 0};
  if (MixGraphWindow != nullptr) GetClientRect(MixGraphWindow, &client);
  const int dpi = MixGraphWindow != nullptr ? WindowDpi(MixGraphWindow) : kDesignDpi;
  GraphGeometry geometry = GetGraphGeometry(&client, &MixSound, dpi);
  GraphRange range = GraphSectionRange(&geometry, MixSound.MarkerStart, MixSound.MarkerEnd);
  SetGraphView(nullptr, &range);
  return 1;
}

int SendWheelToGraph(UINT message, WPARAM wParam, LPARAM lParam) {
  // Wheel messages carry signed screen coordinates, negative on a monitor left of or above the
  // primary one.
  POINT point = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  HWND under = WindowFromPoint(point);
  if (under == nullptr || (under != OriginalGraphWindow && under != MixGraphWindow)) return 0;
  SendMessageA(under, message, wParam, lParam);
  return 1;
}
