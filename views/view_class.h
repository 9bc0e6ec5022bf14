// What the frame and the three kinds of view share in their window classes:
// no class style, the arrow cursor, the grey background brush.
#ifndef QUENDREL_VIEWS_VIEW_CLASS_H
#define QUENDREL_VIEWS_VIEW_CLASS_H

#include <windows.h>

// Registers a frame or view class; windowExtraBytes is 4 for the classes
// that keep a record per window, else 0. Returns the class atom, 0 on failure.
ATOM RegisterViewClass(HINSTANCE instance, WNDPROC procedure, int windowExtraBytes,
                       const char *className);

#endif
