#include "cust_spinner.h"

#include "control_class.h"

LRESULT CALLBACK CustSpinnerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

ATOM RegisterCustSpinnerCtrl(HINSTANCE instance) {
  return RegisterControlClass(instance, CustSpinnerWndProc, CUST_SPINNER_CLASS_NAME);
}
