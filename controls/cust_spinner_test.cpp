#include <gtest/gtest.h>

#include "cust_spinner.h"
#include "test_host.h"

namespace {

class CustSpinnerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterCustSpinnerCtrl(GetModuleHandleA(nullptr)); }

  HWND AddSpinner(int width = 50, int height = 20) {
    return CreateCustSpinnerCtrl(GetModuleHandleA(nullptr), host_.Parent(), 45100, 10, 10, width,
                                 height);
  }
  static CustSpinnerData *Data(HWND spinner) {
    return (CustSpinnerData *)GetWindowLongPtrA(spinner, 0);
  }

  TestHost host_;
};

TEST_F(CustSpinnerTest, ANewSpinnerHoldsOneInTheRangeZeroToOne) {
  HWND spinner = AddSpinner();
  ASSERT_NE(nullptr, spinner);
  EXPECT_EQ(1, SendMessageA(spinner, CSPM_GETVALUE, 0, 0));
  EXPECT_EQ(0, SendMessageA(spinner, CSPM_GETMIN, 0, 0));
  EXPECT_EQ(1, SendMessageA(spinner, CSPM_GETMAX, 0, 0));
  char text[16] = "";
  GetWindowTextA(spinner, text, sizeof text);
  EXPECT_STREQ("100", text);
  EXPECT_EQ(45100, GetDlgCtrlID(spinner));

  const CustSpinnerData *data = Data(spinner);
  ASSERT_NE(nullptr, data);
  EXPECT_EQ(spinner, data->Window);
  EXPECT_EQ(1, data->InsertMode);
  EXPECT_EQ(0, data->CaretOn);
  EXPECT_EQ(0u, data->RepeatTimer);
  EXPECT_EQ(0u, data->HoverTimer);
  EXPECT_EQ(GetStockObject(DEFAULT_GUI_FONT), data->Font);
  EXPECT_NE(nullptr, data->Colors.BackBrush[CUST_STATE_NORMAL]);
}

// The setters store what they are given, unchecked against each other: the
// owner keeps the range sensible.
TEST_F(CustSpinnerTest, SettersStoreTheirValueUnchanged) {
  struct Case {
    UINT Set, Get;
    int Value;
  };
  const Case cases[] = {
      {CSPM_SETVALUE, CSPM_GETVALUE, 7},       {CSPM_SETVALUE, CSPM_GETVALUE, -3},
      {CSPM_SETVALUE, CSPM_GETVALUE, 1 << 30}, {CSPM_SETMIN, CSPM_GETMIN, 5},
      {CSPM_SETMIN, CSPM_GETMIN, -2},          {CSPM_SETMAX, CSPM_GETMAX, 7},
      {CSPM_SETMAX, CSPM_GETMAX, -1},
  };
  HWND spinner = AddSpinner();
  for (const Case &c : cases) {
    EXPECT_EQ(0, SendMessageA(spinner, c.Set, (WPARAM)c.Value, 0)) << c.Value;
    EXPECT_EQ(c.Value, (int)SendMessageA(spinner, c.Get, 0, 0)) << c.Value;
  }
  // Neither end of the range moves the value.
  SendMessageA(spinner, CSPM_SETVALUE, 9, 0);
  SendMessageA(spinner, CSPM_SETMIN, 0, 0);
  SendMessageA(spinner, CSPM_SETMAX, 2, 0);
  EXPECT_EQ(9, SendMessageA(spinner, CSPM_GETVALUE, 0, 0));
}

}  // namespace
