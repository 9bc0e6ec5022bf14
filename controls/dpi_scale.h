// The window's dots per inch, and today's 96-dpi pixel sizes scaled to it.
// Both programs declare themselves DPI-aware, so Windows no longer stretches
// their windows: every position, size, font, pen and hit test is scaled here
// instead. At 96 dpi every size stays as it is.
#ifndef QUENDREL_CONTROLS_DPI_SCALE_H
#define QUENDREL_CONTROLS_DPI_SCALE_H

#include <windows.h>

// The messages of a dpi change, which the build's older Windows headers
// leave out.
#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif
#ifndef WM_DPICHANGED_AFTERPARENT
#define WM_DPICHANGED_AFTERPARENT 0x02E3
#endif

// The dpi that every size of this program was drawn for.
constexpr int kDesignDpi = 96;

// The window's dpi: GetDpiForWindow where the system has it (Windows 10
// 1607 on; looked up at run time, as the program runs on older Windows
// too), else the LOGPIXELSY of the window's device context; 96 when neither
// answers.
int WindowDpi(HWND window);
// The dpi of the screen's device context, at which the stock fonts are made.
int ScreenDpi();
// A size of the 96-dpi design at dpi, rounded to the nearest pixel.
int ScaleToDpi(int designPixels, int dpi);
// The same for the window's dpi.
int ScaleToWindow(HWND window, int designPixels);

// The stock font at dpi, made by the caller's request and deleted by it: null
// where the stock font itself serves, at the screen's dpi (or when it cannot
// be made).
HFONT CreateStockFontAtDpi(int stockFont, int dpi);

// Where WindowDpi asks: the system unless replaced (tests replace it to move
// a window to another dpi, which Wine, with one dpi for every window, cannot).
typedef int (*WindowDpiProc)(HWND window);
extern WindowDpiProc QueryWindowDpi;
int SystemWindowDpi(HWND window);

#endif
