#include "cust_slider.h"

#include "control_class.h"

LRESULT CALLBACK CustSliderWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

ATOM RegisterCustSliderCtrl(HINSTANCE instance) {
  return RegisterControlClass(instance, CustSliderWndProc, CUST_SLIDER_CLASS_NAME);
}
