// Tests and benchmark only: the graph painted the plain way, one polyline
// through every frame in view of every channel (and the frames just before
// and after a zoomed view, cut at the lanes' edges) with a GetSample call
// per point, whatever the update rectangle. What the fast painter is held against,
// pixel for pixel, and measured beside.
#ifndef QUENDREL_VIEWS_TESTING_GRAPH_POLYLINE_H
#define QUENDREL_VIEWS_TESTING_GRAPH_POLYLINE_H

#include <windows.h>

#include "graph_window.h"

// The whole picture of data's sound in the shared view for a window with
// this client rectangle: per channel its bevel, the polyline in its channel
// pen, the markers in view when on.
void PaintGraphPolyline(HDC dc, const RECT *client, const GraphWindowData *data);

#endif
