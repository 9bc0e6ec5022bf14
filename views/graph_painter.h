// Painting the graph window: for each channel in turn its lane's bevel, its
// waveform in its channel pen, and, when the markers are on, the two marker
// lines.
//
// The waveform is the polyline through every frame of the channel, but an
// hour of audio is 158 million segments per channel, far too many to draw at
// every repaint. So the painter reads only the frames whose segments can
// reach the update rectangle, and draws each pixel column with the few lines
// that light exactly the polyline's pixels there:
//   - the frames that share a column form a vertical path, whose pixels are
//     the run from its lowest to its highest y, less at most its last point,
//     and that point is the first pixel of the join to the next column;
//   - the join between two columns is the polyline's own segment, drawn with
//     the same end points, so the pixels GDI gives it are the same;
//   - only the last column walked has no join after it; it is walked frame
//     by frame to find out whether its last point is lit.
// A zoomed view walks only its own frames and the one on either side, whose
// segments are cut at the lanes' edges.
// The lowest and highest y of a column come from its lowest and highest
// sample, as y never falls while the value rises (nor rises, in a lane too
// short to have an inside). views/testing holds the plain polyline, and the
// tests hold this painter pixel for pixel against it.
#ifndef QUENDREL_VIEWS_GRAPH_PAINTER_H
#define QUENDREL_VIEWS_GRAPH_PAINTER_H

#include <windows.h>

#include "graph_window.h"

// Paints data's sound into dc for a window with this client rectangle. Every
// pixel of the picture inside update is drawn; outside it, only pixels of
// the same picture, not all of them. Draws nothing when there is no valid
// sound: the window's background shows.
void PaintGraph(HDC dc, const RECT *client, const RECT *update, const GraphWindowData *data);

#endif
