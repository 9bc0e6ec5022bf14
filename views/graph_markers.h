// The mix's two markers moved on its graph, by the mouse and by the keys
// alike: the start marker stays before the end marker and the end marker
// after it (a move that would break that is not made), both within the
// sound, and the strips of the old and the new line are repainted.
//
// The keys, with the graph's focus: Left and Right move the start marker a
// frame, Shift with them the end marker, Ctrl with either a tenth of the
// view; Home puts the start marker at the first frame in view, End the end
// marker at the last. A marker moved out of a zoomed view scrolls the view
// to it.
#ifndef QUENDREL_VIEWS_GRAPH_MARKERS_H
#define QUENDREL_VIEWS_GRAPH_MARKERS_H

#include <windows.h>

#include "graph_geometry.h"
#include "graph_window.h"

// The start marker to frame (0 at the least) when that lies before the end
// marker; the end marker to frame (the last frame at the most) when that
// lies after the start marker.
void MoveStartMarker(GraphWindowData *data, const GraphGeometry *geometry, LONG frame);
void MoveEndMarker(GraphWindowData *data, const GraphGeometry *geometry, LONG frame);

// Takes a marking key of a graph whose markers are on, with Shift and Ctrl
// as held: 1 when it is one (the information window is then repainted, as
// after the mouse), 0 for any other key.
int TakeMarkerKey(GraphWindowData *data, WPARAM key, bool shift, bool ctrl);

#endif
