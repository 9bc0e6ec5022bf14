#include <gtest/gtest.h>

#include "cust_slider.h"
#include "test_host.h"

namespace {

class CustSliderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterCustSliderCtrl(GetModuleHandleA(nullptr)); }

  HWND AddSlider(int width = 50, int height = 300) {
    return CreateCustSliderCtrl(GetModuleHandleA(nullptr), host_.Parent(), 45000, 10, 10, width,
                                height);
  }
  static CustSliderData *Data(HWND slider) {
    return (CustSliderData *)GetWindowLongPtrA(slider, 0);
  }

  TestHost host_;
};

TEST_F(CustSliderTest, ANewSliderStandsAtTheTopOfItsRange) {
  HWND slider = AddSlider();
  ASSERT_NE(nullptr, slider);
  EXPECT_EQ(100, SendMessageA(slider, CSLM_GETPOS, 0, 0));
  char text[16] = "";
  GetWindowTextA(slider, text, sizeof text);
  EXPECT_STREQ("100", text);
  EXPECT_EQ(WS_CHILD | WS_VISIBLE,
            GetWindowLongA(slider, GWL_STYLE) & (WS_CHILD | WS_VISIBLE | WS_DISABLED));
  EXPECT_EQ(45000, GetDlgCtrlID(slider));

  const CustSliderData *data = Data(slider);
  ASSERT_NE(nullptr, data);
  EXPECT_EQ(slider, data->Window);
  EXPECT_EQ(0, data->Min);
  EXPECT_EQ(100, data->Max);
  EXPECT_EQ(0, data->Dragging);
  EXPECT_EQ(GetStockObject(DEFAULT_GUI_FONT), data->Font);
  EXPECT_GT(data->TextHeight, 0);
}

}  // namespace
