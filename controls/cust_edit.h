// The self-drawn edit control, class "CustEditCtrl". For now the class is
// registered with a window procedure that leaves everything to the default.
#ifndef QUENDREL_CONTROLS_CUST_EDIT_H
#define QUENDREL_CONTROLS_CUST_EDIT_H

#include <windows.h>

#define CUST_EDIT_CLASS_NAME "CustEditCtrl"

// Registers the class: style 0, arrow cursor, no background brush, 4 window
// extra bytes. The class atom, 0 on failure.
ATOM RegisterCustEditCtrl(HINSTANCE instance);
LRESULT CALLBACK CustEditWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#endif
