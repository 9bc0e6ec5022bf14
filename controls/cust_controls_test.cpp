#include <gtest/gtest.h>

#include "cust_button.h"
#include "cust_edit.h"
#include "cust_slider.h"
#include "cust_spinner.h"

namespace {

TEST(CustControlClasses, RegisterWithTheSharedClassLayout) {
  struct Case {
    ATOM (*Register)(HINSTANCE);
    const char *ClassName;
  };
  const Case cases[] = {
      {RegisterCustSliderCtrl, "CustSliderCtrl"},
      {RegisterCustSpinnerCtrl, "CustSpinnerCtrl"},
      {RegisterCustButtonCtrl, "CustButtonCtrl"},
      {RegisterCustEditCtrl, "CustEditCtrl"},
  };
  HINSTANCE instance = GetModuleHandleA(NULL);
  for (const Case &c : cases) {
    ASSERT_NE(0, c.Register(instance)) << c.ClassName;
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    ASSERT_TRUE(GetClassInfoExA(instance, c.ClassName, &wc)) << c.ClassName;
    EXPECT_EQ(0u, wc.style) << c.ClassName;
    EXPECT_EQ(4, wc.cbWndExtra) << c.ClassName;
    EXPECT_EQ(0, wc.cbClsExtra) << c.ClassName;
    EXPECT_EQ((HBRUSH)NULL, wc.hbrBackground) << c.ClassName;
    EXPECT_EQ(LoadCursorA(NULL, IDC_ARROW), wc.hCursor) << c.ClassName;
    EXPECT_EQ(0, c.Register(instance)) << c.ClassName << " registered twice";

    HWND window = CreateWindowExA(0, c.ClassName, "x", WS_POPUP, 0, 0, 20, 20, NULL, NULL,
                                  instance, NULL);
    EXPECT_NE((HWND)NULL, window) << c.ClassName;
    DestroyWindow(window);
  }
}

}  // namespace
