// Tests only: the left button and the pointer as the user's mouse drives
// them, injected with SendInput so that they reach windows as hardware input
// does (to the window under the pointer or holding the capture, never to a
// disabled one). Points are client coordinates of the given window.
#ifndef QUENDREL_CONTROLS_TESTING_REAL_MOUSE_H
#define QUENDREL_CONTROLS_TESTING_REAL_MOUSE_H

#include <windows.h>

// SendInput's absolute coordinate (0 to 65535 across the screen) that lands
// on pixel of a screen size pixels wide or high.
LONG AbsoluteMouseCoordinate(int pixel, int size);
// Moves the pointer to (x, y) of window's client area. false when the
// pointer did not get there (no display takes injected input).
bool RealMouseMove(HWND window, int x, int y);
// Presses or releases the left button where the pointer is.
void RealMouseDown();
void RealMouseUp();
// Moves to the point, then presses and releases there.
void RealMouseClick(HWND window, int x, int y);

#endif
