// The waveform graph of one SoundData record: one bevelled lane per channel,
// the whole sound fitted to the window's width until the user zooms; then
// the view both graphs share (graph_view.h), with a scroll bar under each.
// The wheel zooms around the pointer, Shift+wheel and the scroll bar scroll.
// With its markers on (the mix's graph) it draws MarkerStart and MarkerEnd
// as red lines, and the left button moves the start marker, the right button
// the end marker, either by a click or a drag. With the focus, which Tab
// gives it (mixer_panel.h), the keys move the markers (graph_markers.h); the
// focus is shown as a dotted frame round the client area. The file information window is
// invalidated after every mouse message and marking key there, so that its
// marker line follows. In high contrast the lanes and markers take the system's colours
// (system_contrast.h), again at WM_SYSCOLORCHANGE. To a screen reader it is
// a chart with the name its owner gives (SetAccessibleName) and the marked
// section as its value ("Frames 100 to 4099"), the sound's length
// ("44100 frames") where the markers are off.
#ifndef QUENDREL_VIEWS_GRAPH_WINDOW_H
#define QUENDREL_VIEWS_GRAPH_WINDOW_H

#include <windows.h>

#include "sound_data.h"

// wParam ignored, lParam the SoundData * to draw (not owned). Stores the
// pointer without repainting; returns 0.
constexpr UINT GWM_SETSOUND = 11024;
// wParam nonzero: the markers are drawn and the mouse moves them; 0: off.
// lParam ignored. Stores the flag without repainting; returns 0.
constexpr UINT GWM_SETMARKERMODE = 11025;

// Values of GraphDragState, the one drag shared by both graph windows.
enum GraphDrag { GRAPH_DRAG_NONE = 0, GRAPH_DRAG_START = 1, GRAPH_DRAG_END = 2 };

// The colours of the lanes' bevels and of the markers, but in high contrast.
constexpr COLORREF GRAPH_HIGHLIGHT_COLOR = RGB(255, 255, 255);
constexpr COLORREF GRAPH_BAND_COLOR = RGB(128, 128, 255);
constexpr COLORREF GRAPH_SHADOW_COLOR = RGB(0, 0, 255);
constexpr COLORREF GRAPH_MARKER_COLOR = RGB(255, 0, 0);
// A marker's red line has a one-pixel edge of this on either side inside the
// lane, so that it stands out over channel 1's red waveform too.
constexpr COLORREF GRAPH_MARKER_EDGE_COLOR = RGB(0, 0, 0);

// One per graph window, in extra word 0.
struct GraphWindowData {
  HWND Window;              // the graph itself
  int Dpi;                  // the graph's dpi, read at creation and at a dpi change
  int MarkersOn;            // nonzero: markers shown and movable; 0 until set
  int FocusShown;           // nonzero: has the focus and shows it
  SoundData *Sound;         // the record drawn; null until set
  COLORREF HighlightColor;  // outer top and left of each lane's bevel: white
  COLORREF BandColor;       // the bevel's middle rings: light blue
  COLORREF ShadowColor;     // outer bottom and right of the bevel: blue
  COLORREF MarkerColor;     // the two marker lines: red
  COLORREF MarkerEdgeColor; // the dark edges either side of a marker line: black
  HPEN HighlightPen;        // solid, 1 pixel, of HighlightColor
  HPEN BandPen;             // solid, 1 pixel, of BandColor
  HPEN ShadowPen;           // solid, 1 pixel, of ShadowColor
  HPEN MarkerPen;           // solid, 1 pixel, of MarkerColor
  HPEN MarkerEdgePen;       // solid, 1 pixel, of MarkerEdgeColor
};

// Registers GraphClassName: arrow cursor, BackgroundBrush, 4 extra bytes.
// The class atom, 0 on failure.
ATOM RegisterGraphWindowClass(HINSTANCE instance);
LRESULT CALLBACK GraphWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#endif
