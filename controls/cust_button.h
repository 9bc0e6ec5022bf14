// The self-drawn arrow button, class "CustButtonCtrl": a face with an upward
// triangle whose look follows the mouse (normal, hot, pressed). A press posts
// WM_COMMAND with BN_CLICKED to the parent at once, and again every 500 ms
// for as long as the button stays pressed with the pointer over it. It draws
// no caption, takes no keys and has no private messages. While pressed it
// holds the mouse capture, so the release ends the repeat wherever it happens.
#ifndef QUENDREL_CONTROLS_CUST_BUTTON_H
#define QUENDREL_CONTROLS_CUST_BUTTON_H

#include <windows.h>

#include "shared_drawing.h"

#define CUST_BUTTON_CLASS_NAME "CustButtonCtrl"

// Auto-repeat while pressed, every 500 ms: each tick that finds the pointer
// over the button posts one more notification and restarts the period.
constexpr UINT_PTR IDT_BUTTON_REPEAT = 175;
// Every 100 ms while hot: a tick that finds the pointer elsewhere ends the
// hot look and stops the timer.
constexpr UINT_PTR IDT_BUTTON_HOVER = 176;

// One per button, in extra word 0.
struct CustButtonData {
  CustCtrlColors Colors;  // the face and mark brushes of normal, hot and pressed are used
  HFONT Font;             // selected while painting, not owned; DEFAULT_GUI_FONT until WM_SETFONT
  HWND Window;            // the button itself
  int Hot;                // nonzero: the pointer is over the button
  int Pressed;            // nonzero: held down, the mouse captured
  UINT_PTR RepeatTimer;   // id of the running auto-repeat timer, 0 when none runs
  UINT_PTR HoverTimer;    // id of the running hover timer, 0 when none runs
};

// Registers the class: style 0, arrow cursor, no background brush, 4 window
// extra bytes. The class atom, 0 on failure.
ATOM RegisterCustButtonCtrl(HINSTANCE instance);
LRESULT CALLBACK CustButtonWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Draws the face (client inset by 2) in the button's state and its triangle
// into dc; the 2-pixel margin is left alone.
void PaintCustButton(const CustButtonData *data, HDC dc, const RECT *client);

#endif
