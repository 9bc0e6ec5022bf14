// The frame: a plain child window that draws a 4-pixel bevel around the one
// view inside it, in the system's button colours read when it is created.
#ifndef QUENDREL_VIEWS_FRAME_WINDOW_H
#define QUENDREL_VIEWS_FRAME_WINDOW_H

#include <windows.h>

constexpr int FRAME_BEVEL_WIDTH = 4;  // at 96 dpi, scaled to the frame's

// One per frame window, in extra word 0.
struct FrameWindowData {
  HWND Window;               // the frame itself
  COLORREF HighlightColor;   // COLOR_BTNHIGHLIGHT at creation
  COLORREF FaceColor;        // COLOR_BTNFACE at creation
  COLORREF ShadowColor;      // COLOR_BTNSHADOW at creation
  HPEN HighlightPen;         // solid, 1 pixel, of HighlightColor
  HPEN FacePen;              // solid, 1 pixel, of FaceColor
  HPEN ShadowPen;            // solid, 1 pixel, of ShadowColor
};

// Registers FrameClassName: arrow cursor, BackgroundBrush, 4 extra bytes.
// The class atom, 0 on failure.
ATOM RegisterFrameWindowClass(HINSTANCE instance);
LRESULT CALLBACK FrameWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Draws the frame's bevel on rect into any device context.
void DrawFrame(const FrameWindowData *data, HDC dc, const RECT *rect);

#endif
