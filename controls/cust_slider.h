// The self-drawn slider control, class "CustSliderCtrl". For now the class is
// registered with a window procedure that leaves everything to the default.
#ifndef QUENDREL_CONTROLS_CUST_SLIDER_H
#define QUENDREL_CONTROLS_CUST_SLIDER_H

#include <windows.h>

#define CUST_SLIDER_CLASS_NAME "CustSliderCtrl"

// Registers the class: style 0, arrow cursor, no background brush, 4 window
// extra bytes. The class atom, 0 on failure.
ATOM RegisterCustSliderCtrl(HINSTANCE instance);
LRESULT CALLBACK CustSliderWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#endif
