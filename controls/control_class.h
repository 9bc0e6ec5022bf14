// What the four self-drawn controls share in their window classes: class
// style 0, the arrow cursor, no background brush (they paint every pixel
// themselves) and extra word 0 for the control's record.
#ifndef QUENDREL_CONTROLS_CONTROL_CLASS_H
#define QUENDREL_CONTROLS_CONTROL_CLASS_H

#include <windows.h>

// Registers one control class. The class atom, 0 on failure.
ATOM RegisterControlClass(HINSTANCE instance, WNDPROC procedure, const char *className);

// A visible child control of the class with the text "100" at (x, y) of the
// parent's client area. On failure tells the user in an "Error" box, with no
// owner, and returns null.
HWND CreateControlWindow(HINSTANCE instance, const char *className, HWND parent, int id, int x,
                         int y, int width, int height);

#endif
