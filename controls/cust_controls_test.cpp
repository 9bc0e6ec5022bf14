/*
 * Checks what the four controls share from outside: the class each one registers, and the timers
 * their messages start. The first test reads each class back from the system and makes a window of
 * it. The second sends messages straight to live controls and compares the SetTimer calls logged
 * after each one with a table.
 */
#include <gtest/gtest.h>

#include "cust_button.h"
#include "cust_edit.h"
#include "cust_slider.h"
#include "cust_spinner.h"
#include "test_host.h"
#include "timer_log.h"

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
    // The extra space is sizeof(LONG_PTR), so 4 holds in a 32-bit build.
    EXPECT_EQ(4, wc.cbWndExtra) << c.ClassName;
    EXPECT_EQ(0, wc.cbClsExtra) << c.ClassName;
    EXPECT_EQ((HBRUSH)NULL, wc.hbrBackground) << c.ClassName;
    // System cursors are shared, so loading the arrow again gives the same handle and the two can
    // be compared.
    EXPECT_EQ(LoadCursorA(NULL, IDC_ARROW), wc.hCursor) << c.ClassName;
    EXPECT_EQ(0, c.Register(instance)) << c.ClassName << " registered twice";

    // Creation succeeds only if the control's WM_NCCREATE got its record and returned TRUE.
    HWND window = CreateWindowExA(0, c.ClassName, "x", WS_POPUP, 0, 0, 20, 20, NULL, NULL,
                                  instance, NULL);
    EXPECT_NE((HWND)NULL, window) << c.ClassName;
    DestroyWindow(window);
  }
}

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

// Moves the real pointer, since repeat ticks ask GetCursorPos and ignore the message's
// coordinates.
void PointerAt(HWND window, int x, int y) {
  POINT p = {x, y};
  ClientToScreen(window, &p);
  SetCursorPos(p.x, p.y);
}

// The controls' timers: auto-repeat every 500 ms, hover polling every
// 100 ms, also when a repeat tick starts the repeat again. The slider has no
// timer.
TEST(CustControlTimers, RepeatEvery500MsAndPollHoverEvery100Ms) {
  HINSTANCE instance = GetModuleHandleA(NULL);
  // The results are ignored on purpose: a class already registered in this process gives 0 here,
  // yet stays usable.
  RegisterCustSliderCtrl(instance);
  RegisterCustSpinnerCtrl(instance);
  RegisterCustButtonCtrl(instance);
  RegisterCustEditCtrl(instance);
  TestHost host(400, 200);
  HWND button = host.AddChild("CustButtonCtrl", 10, 10, 20, 20, 1);
  HWND spinner = CreateCustSpinnerCtrl(instance, host.Parent(), 2, 50, 10, 50, 20);
  SendMessageA(spinner, CSPM_SETMAX, 10, 0);
  HWND edit = host.AddChild("CustEditCtrl", 120, 10, 100, 24, 3);
  HWND slider = CreateCustSliderCtrl(instance, host.Parent(), 4, 240, 10, 50, 150);
  TimerLog log;
  ASSERT_TRUE(log.Hooked()) << "SetTimer is imported by this executable";

  struct Case {
    const char *Name;
    HWND Window;
    UINT Message;
    WPARAM WParam;
    LPARAM LParam;
    UINT_PTR Id;   // the timer started, 0: none
    UINT Period;
  };
  // The order matters, as each case builds on the state left by those before. For the button, the
  // press starts timer 175, the tick then runs the same click path and starts 175 again, and the
  // first move finds no hover timer and starts 176. A second move would start none while that
  // timer runs.
  const Case cases[] = {
      {"button press: repeat", button, WM_LBUTTONDOWN, MK_LBUTTON, At(10, 10), 175, 500},
      {"button repeat tick: repeat again", button, WM_TIMER, 175, 0, 175, 500},
      {"button hover", button, WM_MOUSEMOVE, 0, At(10, 10), 176, 100},
      {"spinner up arrow: repeat", spinner, WM_LBUTTONDOWN, MK_LBUTTON, At(37, 4), 123, 500},
      {"spinner repeat tick: repeat again", spinner, WM_TIMER, 123, 0, 123, 500},
      {"spinner hover", spinner, WM_MOUSEMOVE, 0, At(37, 4), 124, 100},
      {"edit hover", edit, WM_MOUSEMOVE, 0, At(10, 10), 184, 100},
      {"slider press", slider, WM_LBUTTONDOWN, MK_LBUTTON, At(25, 40), 0, 0},
      {"slider move", slider, WM_MOUSEMOVE, MK_LBUTTON, At(25, 90), 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    // Repeat ticks look for the pointer over the control.
    if (c.Message == WM_TIMER) PointerAt(c.Window, c.Window == button ? 10 : 37, 4);
    SendMessageA(c.Window, c.Message, c.WParam, c.LParam);
    // Taken after every message, so that each case is judged by its own calls alone.
    std::vector<TimerCall> calls = log.Take();
    if (c.Id == 0) {
      EXPECT_TRUE(calls.empty());
      continue;
    }
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(c.Window, calls[0].Window);
    EXPECT_EQ(c.Id, calls[0].Id);
    EXPECT_EQ(c.Period, calls[0].Period);
  }
  // Ends the presses made above; for the button this stops the repeat timer and gives up the
  // capture if it still holds it. The edit was only hovered, so it needs no release.
  for (HWND window : {button, spinner, slider}) SendMessageA(window, WM_LBUTTONUP, 0, At(1, 1));
  ReleaseCapture();
}

}  // namespace
