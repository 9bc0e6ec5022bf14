/*
 * Drives a live button inside a host window and checks its record, notifications, timers, capture
 * and pixels. A message sent with SendMessageA is handled before the call returns, so the record
 * can be read at once, while the clicks are posted to the parent and have to be collected from the
 * host afterwards. The press and move handlers go by the point in the message, but the timer
 * handlers ask where the real pointer is, so a test that delivers ticks must also place the
 * pointer.
 */
#include "cust_button.h"

#include <gtest/gtest.h>

#include "real_mouse.h"
#include "test_canvas.h"
#include "test_host.h"

namespace {

constexpr int kButtonId = 41;
constexpr int kWidth = 20, kHeight = 16;
// Differs from the face and mark colours of all three states, so a pixel still in this colour was
// not painted.
constexpr COLORREF kPaper = RGB(1, 2, 3);

class CustButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The class outlives the fixture, so a later test in the same process finds it registered
    // already; that failure is accepted.
    ASSERT_TRUE(RegisterCustButtonCtrl(GetModuleHandleA(nullptr)) != 0 ||
                GetLastError() == ERROR_CLASS_ALREADY_EXISTS);
    button_ = host_.AddChild(CUST_BUTTON_CLASS_NAME, 30, 20, kWidth, kHeight, kButtonId);
    ASSERT_NE(nullptr, button_);
    // Parked off the button, so a test starts without the pointer over it.
    PointerAt(-20, -20);
    host_.TakeNotifications();
  }

  // Points into the control's own record, which is freed with the window: do not use it once
  // button_ is destroyed.
  CustButtonData *Data() const { return (CustButtonData *)GetWindowLongPtrA(button_, 0); }

  // Puts the real pointer at a point in the button's client coordinates.
  void PointerAt(int x, int y) const {
    POINT p = {x, y};
    ClientToScreen(button_, &p);
    SetCursorPos(p.x, p.y);
  }
  // Leaves the real pointer where it is. Coordinates beyond the client area are allowed, as
  // captured mouse input can carry them.
  void Send(UINT message, int x, int y) const {
    SendMessageA(button_, message, message == WM_MOUSEMOVE ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
  }
  // What the system delivers for a press: activation, then the button-down.
  void Press(int x, int y) const {
    PointerAt(x, y);
    SendMessageA(button_, WM_MOUSEACTIVATE, (WPARAM)host_.Parent(),
                 MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    Send(WM_LBUTTONDOWN, x, y);
  }
  // The notifications so far. The test delivers the repeat ticks itself, so
  // any tick the real timer queued meanwhile is dropped first.
  std::vector<HostNotification> Notifications() {
    MSG m;
    // The ticks are removed without being dispatched, so OnRepeatTick does not run and adds no
    // click to the count.
    while (PeekMessageA(&m, button_, WM_TIMER, WM_TIMER, PM_REMOVE)) {
    }
    return host_.TakeNotifications();
  }

  TestHost host_{200, 80};
  HWND button_ = nullptr;
};

TEST_F(CustButtonTest, CreationSetsTheTextAndTheIdleState) {
  HWND named = host_.AddChild(CUST_BUTTON_CLASS_NAME, 0, 0, 10, 10, 7, WS_CHILD | WS_VISIBLE,
                              "Up");
  char text[16] = {};
  GetWindowTextA(named, text, sizeof text);
  EXPECT_STREQ("Up", text);
  const CustButtonData *data = Data();
  EXPECT_EQ(button_, data->Window);
  EXPECT_EQ(GetStockObject(DEFAULT_GUI_FONT), (HGDIOBJ)data->Font);
  EXPECT_EQ(0, data->Hot);
  EXPECT_EQ(0, data->Pressed);
  EXPECT_EQ(0u, data->RepeatTimer);
  EXPECT_EQ(0u, data->HoverTimer);
  EXPECT_EQ(1, SendMessageA(button_, WM_ERASEBKGND, 0, 0));
}

TEST_F(CustButtonTest, MouseActivationTakesTheFocus) {
  // The focus starts elsewhere, so finding it on the button afterwards proves that the activation
  // moved it.
  SetFocus(host_.Parent());
  EXPECT_EQ(MA_ACTIVATE, SendMessageA(button_, WM_MOUSEACTIVATE, (WPARAM)host_.Parent(),
                                      MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)));
  EXPECT_EQ(button_, GetFocus());
}

enum class Step { Press, Tick, PointerOff, PointerBack, ReleaseInside, ReleaseOutside };

struct TimelineCase {
  const char *Name;
  std::vector<Step> Steps;
  int Notifications;  // after all steps
  int Pressed;        // after all steps
};

// Each case gives the clicks expected in total. For "back over the button": the press posts 1, the
// tick with the pointer off posts none but leaves the timer running, and the tick after the return
// posts the second, giving 2.
TEST_F(CustButtonTest, NotificationsOverTime) {
  // A tick is delivered only while the repeat timer runs, as the system would.
  const TimelineCase cases[] = {
      {"press alone", {Step::Press}, 1, 1},
      {"held still for 1.2 s: at 0, 0.5 and 1.0 s", {Step::Press, Step::Tick, Step::Tick}, 3, 1},
      {"held off the button: nothing while off",
       {Step::Press, Step::PointerOff, Step::Tick, Step::Tick}, 1, 1},
      {"back over the button resumes at the next tick",
       {Step::Press, Step::PointerOff, Step::Tick, Step::PointerBack, Step::Tick}, 2, 1},
      {"released inside: no notification on release, no more ticks",
       {Step::Press, Step::Tick, Step::ReleaseInside, Step::Tick, Step::Tick}, 2, 0},
      {"released outside ends the repeat too",
       {Step::Press, Step::PointerOff, Step::ReleaseOutside, Step::PointerBack, Step::Tick}, 1, 0},
  };
  for (const TimelineCase &c : cases) {
    SCOPED_TRACE(c.Name);
    for (Step step : c.Steps) {
      switch (step) {
        case Step::Press:
          Press(10, 8);
          break;
        case Step::Tick:
          if (Data()->RepeatTimer != 0) SendMessageA(button_, WM_TIMER, IDT_BUTTON_REPEAT, 0);
          break;
        case Step::PointerOff:
          // No move message is sent; the next tick notices the change because it reads the
          // pointer's position itself.
          PointerAt(kWidth + 30, 8);
          break;
        case Step::PointerBack:
          PointerAt(10, 8);
          break;
        case Step::ReleaseInside:
          Send(WM_LBUTTONUP, 10, 8);
          break;
        case Step::ReleaseOutside:
          Send(WM_LBUTTONUP, kWidth + 30, 8);
          break;
      }
    }
    std::vector<HostNotification> got = Notifications();
    EXPECT_EQ(c.Notifications, (int)got.size());
    for (const HostNotification &n : got) {
      EXPECT_EQ(kButtonId, n.Id);
      EXPECT_EQ(BN_CLICKED, n.Code);
      EXPECT_EQ(button_, n.Control);
    }
    EXPECT_EQ(c.Pressed, Data()->Pressed);
    // Pressed, the repeat timer and the capture begin and end together, so one expected value
    // checks all three.
    EXPECT_EQ(c.Pressed != 0, Data()->RepeatTimer != 0);
    EXPECT_EQ(c.Pressed ? button_ : nullptr, GetCapture());
    // End every case released, pointer away.
    Send(WM_LBUTTONUP, 10, 8);
    PointerAt(-20, -20);
    // Clears what is left in the queue, so the next case counts from zero.
    Notifications();
  }
}

TEST_F(CustButtonTest, WithTheRealMouseAReleaseOffTheButtonStillEndsThePress) {
  if (!RealMouseMove(button_, 10, 8)) GTEST_SKIP() << "no display takes injected input";
  RealMouseDown();
  EXPECT_EQ(1, Data()->Pressed);
  EXPECT_EQ(button_, GetFocus()) << "the click's activation gave the button the focus";
  // The button covers x 30 to 49 and y 20 to 35 of the parent, so this point is off it, and the
  // release reaches the button through the capture.
  RealMouseMove(host_.Parent(), 150, 60);
  RealMouseUp();
  EXPECT_EQ(0, Data()->Pressed);
  EXPECT_EQ(0u, Data()->RepeatTimer);
  EXPECT_EQ(nullptr, GetCapture());
  EXPECT_EQ(1u, Notifications().size());
}

TEST_F(CustButtonTest, ThePressOutsideTheClientAreaDoesNothing) {
  // Client x runs from 0 to 19, so 20 is the first value outside, and OnLButtonDown returns before
  // it takes the capture or posts a click.
  Send(WM_LBUTTONDOWN, kWidth, 3);  // the right edge lies outside
  EXPECT_EQ(0, Data()->Pressed);
  EXPECT_TRUE(Notifications().empty());
}

TEST_F(CustButtonTest, TheRealRepeatTimerPostsUntilTheRelease) {
  Press(10, 8);
  int received = 0;
  DWORD deadline = GetTickCount() + 5000;
  while (received < 3 && GetTickCount() < deadline) {
    // Taken straight from the host: Notifications() would discard the very timer messages this
    // loop waits for. The clicks are due at about 0, 500 and 1000 ms, well within the 5 second
    // limit.
    received += (int)host_.TakeNotifications().size();
    Sleep(10);
  }
  EXPECT_EQ(3, received) << "the press and two repeat ticks";
  Send(WM_LBUTTONUP, 10, 8);
  host_.TakeNotifications();
  // Longer than two repeat periods, so a timer that survived the release would show itself.
  DWORD quiet = GetTickCount() + 1200;
  while (GetTickCount() < quiet) {
    EXPECT_TRUE(host_.TakeNotifications().empty()) << "a notification after the release";
    Sleep(10);
  }
}

TEST_F(CustButtonTest, LosingTheCaptureEndsThePress) {
  Press(10, 8);
  // WM_CAPTURECHANGED is sent to the button during this call, so the record is already up to date
  // on return. EndPress leaves the capture with its new owner, which is why the test releases it
  // itself.
  SetCapture(host_.Parent());
  EXPECT_EQ(0, Data()->Pressed);
  EXPECT_EQ(0u, Data()->RepeatTimer);
  ReleaseCapture();
  EXPECT_EQ(1u, Notifications().size());
}

TEST_F(CustButtonTest, HoverLastsUntilATickFindsThePointerElsewhere) {
  PointerAt(10, 8);
  Send(WM_MOUSEMOVE, 10, 8);
  EXPECT_EQ(1, Data()->Hot);
  EXPECT_NE(0u, Data()->HoverTimer);
  SendMessageA(button_, WM_TIMER, IDT_BUTTON_HOVER, 0);
  EXPECT_EQ(1, Data()->Hot) << "pointer still over the button";
  PointerAt(kWidth + 5, 8);
  SendMessageA(button_, WM_TIMER, IDT_BUTTON_HOVER, 0);
  EXPECT_EQ(0, Data()->Hot);
  EXPECT_EQ(0u, Data()->HoverTimer);

  // While pressed the capture brings moves from outside too: they are not hover.
  Press(10, 8);
  // The tick above cleared Hot, so a 0 here shows that the outside move did not set it again.
  Send(WM_MOUSEMOVE, kWidth + 5, 8);
  EXPECT_EQ(0, Data()->Hot);
  Send(WM_LBUTTONUP, kWidth + 5, 8);
}

struct StateLook {
  const char *Name;
  COLORREF Face, Mark;
};

TEST_F(CustButtonTest, PaintsTheFaceAndTriangleOfEachState) {
  // Face (2,2)-(18,14); triangle (7,10) (10,6) (13,10) around the centre (10,8).
  const StateLook looks[] = {
      {"normal", RGB(240, 240, 210), RGB(0, 0, 0)},
      {"hot", RGB(250, 250, 230), RGB(64, 255, 64)},
      {"pressed", RGB(225, 225, 210), RGB(255, 255, 255)},
  };
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(looks[i].Name);
    // The states build on each other: Hot is still set when the button is pressed, so the last
    // pass also shows that pressed wins over hot.
    if (i == 1) {
      PointerAt(10, 8);
      Send(WM_MOUSEMOVE, 10, 8);
    }
    if (i == 2) Press(10, 8);
    // On screen, through WM_PAINT.
    EXPECT_EQ(looks[i].Face, ClientPixel(button_, 3, 3));
    // The last face pixel, since FillRect leaves out the right and bottom edges at 18 and 14.
    EXPECT_EQ(looks[i].Face, ClientPixel(button_, 17, 13));
    EXPECT_EQ(looks[i].Mark, ClientPixel(button_, 10, 9));
    // PaintCustButton selects a brush but no pen, so the outline comes from the device context's
    // default black pen in every state.
    EXPECT_EQ(RGB(0, 0, 0), ClientPixel(button_, 10, 6)) << "the outline's apex";
    // In memory: the two-pixel margin is never painted.
    TestCanvas canvas(kWidth, kHeight, kPaper);
    SendMessageA(button_, WM_PRINTCLIENT, (WPARAM)canvas.Dc, PRF_CLIENT);
    EXPECT_EQ(kPaper, canvas.At(0, 0));
    EXPECT_EQ(kPaper, canvas.At(1, 8));
    EXPECT_EQ(kPaper, canvas.At(kWidth - 1, kHeight - 2));
    EXPECT_EQ(looks[i].Face, canvas.At(2, 2));
    EXPECT_EQ(looks[i].Mark, canvas.At(10, 9));
    // The margin is two rings of pixels: 40 + 28 = 68 outside and 36 + 24 = 60 inside, 128 in all.
    // That equals the 320 pixels of the client less the 16 by 12 face, so one stray or missing
    // pixel fails the test.
    EXPECT_EQ(2 * kWidth + 2 * (kHeight - 2) + 2 * (kWidth - 2) + 2 * (kHeight - 4),
              canvas.Count(kPaper));
  }
  Send(WM_LBUTTONUP, 10, 8);
}

TEST_F(CustButtonTest, ANewFontChangesNothingVisible) {
  TestCanvas before(kWidth, kHeight, kPaper), after(kWidth, kHeight, kPaper);
  SendMessageA(button_, WM_PRINTCLIENT, (WPARAM)before.Dc, PRF_CLIENT);
  // Taller than the whole button, so any text drawn with it would change the picture.
  HFONT font = CreateFontA(-30, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  SendMessageA(button_, WM_SETFONT, (WPARAM)font, TRUE);
  EXPECT_EQ(font, Data()->Font);
  SendMessageA(button_, WM_PRINTCLIENT, (WPARAM)after.Dc, PRF_CLIENT);
  EXPECT_EQ(0, memcmp(before.Bits, after.Bits, kWidth * kHeight * 4));
  // The button does not own the font but keeps its handle, so the window goes first and never
  // holds a deleted font.
  DestroyWindow(button_);
  DeleteObject(font);
}

}  // namespace
