// High contrast: while the user has it on, the self-drawn controls and the
// views draw in the system's colours instead of their own, so that the
// system's text colour stands on the system's window colour. Each window
// takes the scheme when it is made and again at WM_SYSCOLORCHANGE, which the
// main window passes to every window under it.
#ifndef QUENDREL_CONTROLS_SYSTEM_CONTRAST_H
#define QUENDREL_CONTROLS_SYSTEM_CONTRAST_H

#include <windows.h>

// Whether high contrast is on now (SPI_GETHIGHCONTRAST).
bool HighContrastOn();
// The system colour of that index in high contrast, else the window's own.
COLORREF SchemeColor(bool highContrast, COLORREF own, int systemColor);

// Where HighContrastOn asks: SystemParametersInfoA unless replaced (tests
// replace it where the system cannot turn high contrast on, as Wine cannot).
typedef BOOL(WINAPI *SystemParametersProc)(UINT action, UINT param, void *data, UINT flags);
extern SystemParametersProc QuerySystemParameters;

#endif
