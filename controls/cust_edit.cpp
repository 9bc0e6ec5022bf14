#include "cust_edit.h"

#include "control_class.h"

LRESULT CALLBACK CustEditWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

ATOM RegisterCustEditCtrl(HINSTANCE instance) {
  return RegisterControlClass(instance, CustEditWndProc, CUST_EDIT_CLASS_NAME);
}
