// The view both graph windows share: the frames they show, the whole sound
// until the user zooms. The wheel zooms around the pointer, Shift+wheel and
// the scroll bar under each zoomed graph scroll, and the View menu's
// commands zoom to the marked section or show the whole sound again. The
// range lives in GraphViewFirst and GraphViewFrames; every change goes
// through SetGraphView, so that both graphs, their scroll bars and the
// information window's view line follow together.
#ifndef QUENDREL_VIEWS_GRAPH_VIEW_H
#define QUENDREL_VIEWS_GRAPH_VIEW_H

#include <windows.h>

#include "graph_geometry.h"

// The deepest zoom: a frame this many pixels apart from the next.
constexpr int GRAPH_MAX_PIXELS_PER_FRAME = 16;
// One notch of the wheel (WHEEL_DELTA) halves or doubles the frames in view,
// and scrolls by this fraction of them.
constexpr int GRAPH_SCROLL_PER_NOTCH = 8;  // an eighth of the view
// A click on a scroll bar's arrow scrolls by this fraction of the view.
constexpr int GRAPH_SCROLL_PER_LINE = 16;

// A range of frames: Frames from First on; Frames 0 is the whole sound.
struct GraphRange {
  LONG First;
  LONG Frames;
};

// The fewest frames a view of this geometry may hold: at least two, and no
// more than GRAPH_MAX_PIXELS_PER_FRAME pixels to a frame.
LONG GraphMinViewFrames(const GraphGeometry *geometry);
// The view after turning the wheel by delta (WHEEL_DELTA a notch; away from
// the user, positive, zooms in) with the pointer at column x: the frame
// under the pointer stays under it.
GraphRange GraphZoomedRange(const GraphGeometry *geometry, int x, int delta);
// The view moved by frames (negative: toward the start), within the sound.
GraphRange GraphScrolledRange(const GraphGeometry *geometry, long long frames);
// The view of frames start to end inclusive, widened about its middle to
// the deepest zoom when shorter, within the sound.
GraphRange GraphSectionRange(const GraphGeometry *geometry, LONG start, LONG end);

// Makes range the view of both graphs (OriginalGraphWindow, MixGraphWindow)
// and of graph, the one the user turned or scrolled when it is neither:
// shows or hides and sets their scroll bars, repaints them, and repaints the
// information window. graph may be null.
void SetGraphView(HWND graph, const GraphRange *range);
// The whole sound in both graphs.
void ShowWholeSound();
// Both graphs zoomed to the mix's marked section; 0 (and nothing changes)
// when there is no valid mix.
int ZoomToMarkedSection();
// A wheel message that reached the main window (the focus passes it up
// there) goes to the graph under the pointer: 1 when one took it.
int SendWheelToGraph(UINT message, WPARAM wParam, LPARAM lParam);
// Shows or hides a graph's scroll bar for the view and its sound, and sets
// it; for a graph whose sound became valid or changed its length (a mix).
void UpdateGraphScrollBar(HWND graph);

#endif
