// The self-drawn button control, class "CustButtonCtrl". For now the class is
// registered with a window procedure that leaves everything to the default.
#ifndef QUENDREL_CONTROLS_CUST_BUTTON_H
#define QUENDREL_CONTROLS_CUST_BUTTON_H

#include <windows.h>

#define CUST_BUTTON_CLASS_NAME "CustButtonCtrl"

// Registers the class: style 0, arrow cursor, no background brush, 4 window
// extra bytes. The class atom, 0 on failure.
ATOM RegisterCustButtonCtrl(HINSTANCE instance);
LRESULT CALLBACK CustButtonWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#endif
