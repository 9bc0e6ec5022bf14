// The self-drawn spinner control, class "CustSpinnerCtrl". For now the class is
// registered with a window procedure that leaves everything to the default.
#ifndef QUENDREL_CONTROLS_CUST_SPINNER_H
#define QUENDREL_CONTROLS_CUST_SPINNER_H

#include <windows.h>

#define CUST_SPINNER_CLASS_NAME "CustSpinnerCtrl"

// Registers the class: style 0, arrow cursor, no background brush, 4 window
// extra bytes. The class atom, 0 on failure.
ATOM RegisterCustSpinnerCtrl(HINSTANCE instance);
LRESULT CALLBACK CustSpinnerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#endif
