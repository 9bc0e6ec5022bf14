#include "cust_button.h"

#include "control_class.h"

LRESULT CALLBACK CustButtonWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

ATOM RegisterCustButtonCtrl(HINSTANCE instance) {
  return RegisterControlClass(instance, CustButtonWndProc, CUST_BUTTON_CLASS_NAME);
}
