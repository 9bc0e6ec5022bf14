// The main window: its class, its creation, the shared drawing resources it
// owns, the four panes and its window procedure. The shared pens and the
// views' background follow high contrast: WM_SYSCOLORCHANGE, and
// WM_SETTINGCHANGE for SPI_SETHIGHCONTRAST, make them again, pass
// WM_SYSCOLORCHANGE on to every window under the main window and redraw.
#ifndef QUENDREL_APP_MAIN_WINDOW_H
#define QUENDREL_APP_MAIN_WINDOW_H

#include <windows.h>

// Panes of GetPaneRect, top to bottom, and the view inside a frame.
constexpr int PANE_INFO = 0;
constexpr int PANE_ORIGINAL_GRAPH = 1;
constexpr int PANE_MIX_GRAPH = 2;
constexpr int PANE_MIXER = 3;
constexpr int PANE_FRAME_INSET = 4;

constexpr int PANE_FIXED_HEIGHT = 110;  // height of the information and mixer panes
constexpr int FRAME_INSET = 4;          // margin of a view inside its frame

// The class of string 32779 with MainWndProc, icon 107 and menu 109. The
// class atom, 0 on failure.
ATOM RegisterMainWindowClass(HINSTANCE instance);
// Creates MainWindow and shows it with showCommand. 1, or 0 on failure.
int CreateMainWindow(HINSTANCE instance, int showCommand);
LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The rectangle of a pane in the client area of window (for PANE_FRAME_INSET:
// of the view inside the frame window). Heights may come out negative for a
// client area under 220 pixels; they are passed on unchanged.
void GetPaneRect(HWND window, int pane, int *x, int *y, int *width, int *height);
// Moves the four frames and their views onto the panes of the main window.
void LayOutChildren(HWND window);
// The brush of the views' background: grey, or the system's window colour in
// high contrast. The caller owns it.
HBRUSH CreateBackgroundBrush();
// The font height of a 10-point font at dotsPerInch, as LOGFONTA wants it.
int UiFontHeight(int dotsPerInch);

#endif
