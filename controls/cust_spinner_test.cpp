#include <gtest/gtest.h>

#include <string>

#include "cust_spinner.h"
#include "failed_creation.h"
#include "real_mouse.h"
#include "test_canvas.h"
#include "test_host.h"

namespace {

constexpr int kWidth = 50;
constexpr int kHeight = 20;
// Points inside the three areas of a 50 x 20 spinner.
constexpr POINT kOnText = {3, 10};
constexpr POINT kOnUp = {37, 4};
constexpr POINT kOnDown = {37, 15};
constexpr POINT kOutside = {-20, 40};

LPARAM Point(POINT p) { return MAKELPARAM((WORD)(short)p.x, (WORD)(short)p.y); }

std::string Text(const RECT &r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

class CustSpinnerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterCustSpinnerCtrl(GetModuleHandleA(nullptr)); }
  void TearDown() override { ReleaseCapture(); }

  HWND AddSpinner() {
    HWND spinner = CreateCustSpinnerCtrl(GetModuleHandleA(nullptr), host_.Parent(), 45100, 40, 60,
                                         kWidth, kHeight);
    UpdateWindow(spinner);
    return spinner;
  }
  HWND AddSpinner(int min, int max, int value) {
    HWND spinner = AddSpinner();
    SendMessageA(spinner, CSPM_SETMIN, (WPARAM)min, 0);
    SendMessageA(spinner, CSPM_SETMAX, (WPARAM)max, 0);
    SendMessageA(spinner, CSPM_SETVALUE, (WPARAM)value, 0);
    return spinner;
  }
  static CustSpinnerData *Data(HWND spinner) {
    return (CustSpinnerData *)GetWindowLongPtrA(spinner, 0);
  }
  static int Value(HWND spinner) { return (int)SendMessageA(spinner, CSPM_GETVALUE, 0, 0); }
  static void Press(HWND spinner, POINT p) {
    SendMessageA(spinner, WM_LBUTTONDOWN, MK_LBUTTON, Point(p));
  }
  static void Release(HWND spinner, POINT p) { SendMessageA(spinner, WM_LBUTTONUP, 0, Point(p)); }
  static void Move(HWND spinner, POINT p, WPARAM keys = 0) {
    SendMessageA(spinner, WM_MOUSEMOVE, keys, Point(p));
  }
  // The pointer where a timer tick will look for it.
  static void PointerAt(HWND spinner, POINT p) {
    ClientToScreen(spinner, &p);
    SetCursorPos(p.x, p.y);
  }
  static void Tick(HWND spinner, UINT_PTR id) { SendMessageA(spinner, WM_TIMER, id, 0); }

  TestHost host_;
};

TEST_F(CustSpinnerTest, ANewSpinnerHoldsOneInTheRangeZeroToOne) {
  HWND spinner = AddSpinner();
  ASSERT_NE(nullptr, spinner);
  EXPECT_EQ(1, Value(spinner));
  EXPECT_EQ(0, SendMessageA(spinner, CSPM_GETMIN, 0, 0));
  EXPECT_EQ(1, SendMessageA(spinner, CSPM_GETMAX, 0, 0));
  char text[16] = "";
  GetWindowTextA(spinner, text, sizeof text);
  EXPECT_STREQ("1", text) << "the window text is the number shown";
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

  RECT client = {0, 0, kWidth, kHeight};
  EXPECT_EQ("0,0,25,20", Text(SpinTextRect(&client)));
  EXPECT_EQ("25,0,50,10", Text(SpinUpRect(&client)));
  EXPECT_EQ("25,10,50,20", Text(SpinDownRect(&client)));
  RECT odd = {0, 0, 60, 21};
  EXPECT_EQ("35,0,60,10", Text(SpinUpRect(&odd)));
  EXPECT_EQ("35,10,60,21", Text(SpinDownRect(&odd)));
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
  EXPECT_EQ(9, Value(spinner));
}

// Field, number and both arrows in each drawing state, painted into memory.
TEST_F(CustSpinnerTest, PaintsEachElementInItsDrawingState) {
  struct Look {
    COLORREF Face, Mark, Light, Dark;
  };
  const Look disabled = {RGB(240, 240, 240), RGB(127, 127, 127), RGB(200, 200, 200),
                         RGB(127, 127, 127)};
  const Look normal = {RGB(240, 240, 210), RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0)};
  const Look hot = {RGB(250, 250, 230), RGB(64, 255, 64), RGB(255, 255, 255), RGB(127, 127, 127)};
  const Look pressed = {RGB(225, 225, 210), RGB(255, 255, 255), RGB(192, 192, 192),
                        RGB(128, 128, 128)};
  const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  struct Case {
    const char *Name;
    int Disabled, HotText, HotUp, UpPressed, HotDown, DownPressed;
    COLORREF Field, Cell, Text;  // field fill, the number's cells, the digits
    Look Up, Down;
  };
  const Case cases[] = {
      {"normal", 0, 0, 0, 0, 0, 0, RGB(200, 200, 255), RGB(200, 200, 255), text, normal, normal},
      {"hot field", 0, 1, 0, 0, 0, 0, RGB(230, 230, 255), RGB(220, 220, 255), text, normal, normal},
      {"hot up", 0, 0, 1, 0, 0, 0, RGB(200, 200, 255), RGB(200, 200, 255), text, hot, normal},
      {"up held", 0, 0, 1, 1, 0, 0, RGB(200, 200, 255), RGB(200, 200, 255), text, pressed, normal},
      {"down held, not hot", 0, 0, 0, 0, 0, 1, RGB(200, 200, 255), RGB(200, 200, 255), text,
       normal, pressed},
      {"hot down", 0, 0, 0, 0, 1, 0, RGB(200, 200, 255), RGB(200, 200, 255), text, normal, hot},
      {"disabled", 1, 1, 1, 1, 0, 0, RGB(200, 200, 200), RGB(200, 200, 200), RGB(130, 130, 130),
       disabled, disabled},
  };
  HWND spinner = AddSpinner();
  SendMessageA(spinner, CSPM_SETVALUE, 8, 0);
  CustSpinnerData *data = Data(spinner);
  RECT client = {0, 0, kWidth, kHeight};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    data->HotText = c.HotText;
    data->HotUp = c.HotUp;
    data->UpPressed = c.UpPressed;
    data->HotDown = c.HotDown;
    data->DownPressed = c.DownPressed;
    TestCanvas canvas(kWidth, kHeight, RGB(1, 2, 3));
    PaintCustSpinner(data, canvas.Dc, &client, c.Disabled);
    EXPECT_EQ(c.Field, canvas.At(24, 19));
    EXPECT_EQ(c.Cell, canvas.At(0, 0));
    int digits = 0;
    for (int y = 0; y < kHeight; y++)
      for (int x = 0; x < 25; x++) digits += canvas.At(x, y) == c.Text;
    EXPECT_GT(digits, 3) << "the digit 8";
    // Up arrow (25, 0, 50, 10): face (27, 2, 48, 8), triangle around (37, 5).
    EXPECT_EQ(c.Up.Light, canvas.At(25, 0));
    EXPECT_EQ(c.Up.Light, canvas.At(25, 8));
    EXPECT_EQ(c.Up.Dark, canvas.At(48, 9));
    EXPECT_EQ(c.Up.Dark, canvas.At(49, 0));
    EXPECT_EQ(RGB(1, 2, 3), canvas.At(49, 9)) << "line ends are left out";
    EXPECT_EQ(RGB(1, 2, 3), canvas.At(26, 1)) << "the ring between frame and face is the parent's";
    EXPECT_EQ(c.Up.Face, canvas.At(28, 3));
    EXPECT_EQ(c.Up.Mark, canvas.At(37, 6));
    EXPECT_EQ(RGB(0, 0, 0), canvas.At(37, 3)) << "the up triangle's outlined tip";
    // Down arrow (25, 10, 50, 20): face (27, 12, 48, 18), triangle around (37, 15).
    EXPECT_EQ(c.Down.Light, canvas.At(25, 10));
    EXPECT_EQ(c.Down.Dark, canvas.At(48, 19));
    EXPECT_EQ(c.Down.Dark, canvas.At(49, 18));
    EXPECT_EQ(c.Down.Face, canvas.At(28, 13));
    EXPECT_EQ(c.Down.Mark, canvas.At(37, 14));
    EXPECT_EQ(RGB(0, 0, 0), canvas.At(37, 17)) << "the down triangle's outlined tip";
  }
}

TEST_F(CustSpinnerTest, TheSelectionIsDrawnInSwappedColours) {
  HWND spinner = AddSpinner(0, 999, 444);
  CustSpinnerData *data = Data(spinner);
  data->SelAnchor = 2;  // "4[4]4", given backwards
  data->SelEnd = 1;
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, data->Font);
  SIZE one, two;
  GetTextExtentPoint32A(screen, "4", 1, &one);
  GetTextExtentPoint32A(screen, "44", 2, &two);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  RECT client = {0, 0, kWidth, kHeight};
  TestCanvas canvas(kWidth, kHeight, 0);
  PaintCustSpinner(data, canvas.Dc, &client, 0);
  COLORREF text = GetSysColor(COLOR_WINDOWTEXT), back = RGB(200, 200, 255);
  int bottom = one.cy - 1;  // below the digits, in the cells' background
  EXPECT_EQ(back, canvas.At(one.cx - 1, bottom));
  EXPECT_EQ(text, canvas.At(one.cx, bottom));
  EXPECT_EQ(text, canvas.At(two.cx - 1, bottom));
  EXPECT_EQ(back, canvas.At(two.cx, bottom));
  // Indices past the end of the text count up to its end.
  data->SelAnchor = 1;
  data->SelEnd = 9;
  PaintCustSpinner(data, canvas.Dc, &client, 0);
  EXPECT_EQ(text, canvas.At(two.cx, bottom));
}

// One step per click within the range. A value set outside the range stays
// until a step, which moves it toward the range or onto its end.
TEST_F(CustSpinnerTest, ArrowClicksStepWithinTheRange) {
  struct Case {
    int Min, Max, Value;
    POINT Where;
    int Expected;
  };
  const Case cases[] = {
      {0, 7, 3, kOnUp, 4},    {0, 7, 3, kOnDown, 2},   {0, 7, 7, kOnUp, 7},
      {0, 7, 0, kOnDown, 0},  {0, 1, 5, kOnUp, 1},     {0, 1, 5, kOnDown, 4},
      {2, 7, -3, kOnDown, 2}, {2, 7, -3, kOnUp, -2},   {0, 2147483647, 2147483647, kOnUp, 2147483647},
      {-2147483647 - 1, 0, -2147483647 - 1, kOnDown, -2147483647 - 1},
      {0, 7, 3, kOnText, 3},
  };
  for (const Case &c : cases) {
    HWND spinner = AddSpinner(c.Min, c.Max, c.Value);
    Press(spinner, c.Where);
    Release(spinner, c.Where);
    EXPECT_EQ(c.Expected, Value(spinner)) << c.Min << ".." << c.Max << " from " << c.Value;
    DestroyWindow(spinner);
  }
}

TEST_F(CustSpinnerTest, AHeldArrowShowsPressedAndCapturesTheMouseEvenAtTheEnd) {
  HWND spinner = AddSpinner(0, 5, 5);
  Press(spinner, kOnUp);
  EXPECT_EQ(5, Value(spinner));
  EXPECT_EQ(1, Data(spinner)->UpPressed);
  EXPECT_EQ(IDT_SPIN_REPEAT, Data(spinner)->RepeatTimer);
  EXPECT_EQ(spinner, GetCapture());
  EXPECT_EQ(RGB(225, 225, 210), ClientPixel(spinner, 28, 3)) << "pressed face on the screen";
  Release(spinner, kOnUp);
  EXPECT_EQ(0, Data(spinner)->UpPressed);
  EXPECT_EQ(0u, Data(spinner)->RepeatTimer);
  EXPECT_EQ(nullptr, GetCapture());
  EXPECT_EQ(RGB(240, 240, 210), ClientPixel(spinner, 28, 3));
}

// Each repeat tick steps for the arrow now under the pointer, whichever was
// pressed; the release lets both arrows go, wherever it happens.
TEST_F(CustSpinnerTest, RepeatTicksStepForTheArrowUnderThePointer) {
  HWND spinner = AddSpinner(0, 10, 5);
  CustSpinnerData *data = Data(spinner);
  Press(spinner, kOnUp);
  ASSERT_EQ(6, Value(spinner));
  struct Step {
    POINT Pointer;
    int Value;
  };
  const Step steps[] = {
      {kOnUp, 7}, {kOnUp, 8}, {kOnText, 8}, {kOutside, 8}, {kOnDown, 7}, {kOnDown, 6},
  };
  for (const Step &s : steps) {
    PointerAt(spinner, s.Pointer);
    Tick(spinner, IDT_SPIN_REPEAT);
    EXPECT_EQ(s.Value, Value(spinner)) << s.Pointer.x << "," << s.Pointer.y;
    EXPECT_EQ(IDT_SPIN_REPEAT, data->RepeatTimer) << "the timer keeps running";
  }
  EXPECT_EQ(1, data->UpPressed);
  EXPECT_EQ(1, data->DownPressed);
  Release(spinner, kOnDown);
  EXPECT_EQ(0, data->UpPressed);
  EXPECT_EQ(0, data->DownPressed);
  EXPECT_EQ(0u, data->RepeatTimer);
  EXPECT_FALSE(KillTimer(spinner, IDT_SPIN_REPEAT)) << "the window timer is gone too";
  EXPECT_EQ(RGB(240, 240, 210), ClientPixel(spinner, 28, 3)) << "the up arrow is drawn let go";
  EXPECT_EQ(RGB(240, 240, 210), ClientPixel(spinner, 28, 13));

  // A release over either arrow or over the field, after the pointer went
  // from one arrow to the other, leaves neither drawn pressed.
  const POINT releases[] = {kOnUp, kOnDown, kOnText, kOutside};
  for (const POINT &where : releases) {
    Press(spinner, kOnUp);
    PointerAt(spinner, kOnDown);
    Tick(spinner, IDT_SPIN_REPEAT);
    ASSERT_EQ(2, data->UpPressed + data->DownPressed);
    Release(spinner, where);
    EXPECT_EQ(0, data->UpPressed) << where.x << "," << where.y;
    EXPECT_EQ(0, data->DownPressed) << where.x << "," << where.y;
    if (data->CaretOn) SetFocus(host_.Parent());
  }
}

// The held arrow keeps the mouse, so a release anywhere ends the repeat.
TEST_F(CustSpinnerTest, AReleaseOutsideOrALostCaptureStopsTheRepeat) {
  HWND spinner = AddSpinner(0, 10, 5);
  CustSpinnerData *data = Data(spinner);
  Press(spinner, kOnDown);
  ASSERT_TRUE(KillTimer(spinner, IDT_SPIN_REPEAT) && SetTimer(spinner, IDT_SPIN_REPEAT, 500, nullptr))
      << "a 500 ms window timer runs";
  Release(spinner, kOutside);
  EXPECT_EQ(0u, data->RepeatTimer);
  EXPECT_EQ(0, data->DownPressed);
  EXPECT_EQ(nullptr, GetCapture());
  EXPECT_FALSE(KillTimer(spinner, IDT_SPIN_REPEAT));
  EXPECT_EQ(4, Value(spinner));

  Press(spinner, kOnUp);
  SetCapture(host_.Parent());
  EXPECT_EQ(0u, data->RepeatTimer);
  EXPECT_EQ(0, data->UpPressed);
  ReleaseCapture();
  EXPECT_EQ(5, Value(spinner));

  // A selection dragged in the field ends where it stands when the capture
  // goes: later moves over the field, button up, select nothing more.
  SetFocus(spinner);
  Press(spinner, kOnText);
  ASSERT_EQ(1, data->Selecting);
  SetCapture(host_.Parent());
  EXPECT_EQ(0, data->Selecting);
  ReleaseCapture();
  int end = data->SelEnd;
  Move(spinner, {0, 10});
  Move(spinner, {24, 10});
  EXPECT_EQ(end, data->SelEnd);
  EXPECT_EQ(1, data->HotText) << "moves are hover again";
}

TEST_F(CustSpinnerTest, ThePointerLightsTheAreaUnderItUntilAHoverTickFindsItGone) {
  HWND spinner = AddSpinner();
  CustSpinnerData *data = Data(spinner);
  struct Case {
    POINT Where;
    int HotText, HotUp, HotDown;
  };
  const Case cases[] = {
      {kOnUp, 0, 1, 0}, {kOnDown, 0, 0, 1}, {kOnText, 1, 0, 0}, {{24, 19}, 1, 0, 0},
      {{25, 9}, 0, 1, 0}, {{25, 10}, 0, 0, 1},
  };
  for (const Case &c : cases) {
    Move(spinner, c.Where);
    EXPECT_EQ(c.HotText, data->HotText) << c.Where.x << "," << c.Where.y;
    EXPECT_EQ(c.HotUp, data->HotUp) << c.Where.x << "," << c.Where.y;
    EXPECT_EQ(c.HotDown, data->HotDown) << c.Where.x << "," << c.Where.y;
    EXPECT_EQ(IDT_SPIN_HOVER, data->HoverTimer);
  }
  Move(spinner, kOnText);
  EXPECT_EQ(RGB(230, 230, 255), ClientPixel(spinner, 24, 19)) << "hot field on the screen";

  PointerAt(spinner, kOnText);
  Tick(spinner, IDT_SPIN_HOVER);
  EXPECT_EQ(1, data->HotText) << "still over the spinner";
  EXPECT_EQ(IDT_SPIN_HOVER, data->HoverTimer);

  PointerAt(spinner, kOutside);
  Tick(spinner, IDT_SPIN_HOVER);
  EXPECT_EQ(0, data->HotText + data->HotUp + data->HotDown);
  EXPECT_EQ(0u, data->HoverTimer);
  EXPECT_FALSE(KillTimer(spinner, IDT_SPIN_HOVER));
  EXPECT_EQ(RGB(200, 200, 255), ClientPixel(spinner, 24, 19));
}

// Editing begins with a press or a release in the field; an arrow step and
// the loss of the focus end it.
TEST_F(CustSpinnerTest, EditingStartsInTheFieldAndEndsAtAStepOrFocusLoss) {
  HWND spinner = AddSpinner(0, 10, 5);
  CustSpinnerData *data = Data(spinner);
  SetFocus(spinner);
  Press(spinner, kOnText);
  EXPECT_EQ(1, data->CaretOn);
  EXPECT_EQ(1, data->Selecting);
  EXPECT_EQ(spinner, GetCapture());
  Release(spinner, kOnText);
  EXPECT_EQ(0, data->Selecting);
  EXPECT_EQ(nullptr, GetCapture());
  Press(spinner, kOnUp);
  EXPECT_EQ(0, data->CaretOn);
  // Released over the field after an arrow press: editing there.
  Release(spinner, {0, 10});
  EXPECT_EQ(1, data->CaretOn);
  EXPECT_EQ(0, data->CaretIndex);
  EXPECT_EQ(0u, data->RepeatTimer);
  SetFocus(host_.Parent());
  EXPECT_EQ(0, data->CaretOn);
  // Keys are ignored once editing has ended.
  SendMessageA(spinner, WM_CHAR, '3', 0);
  SendMessageA(spinner, WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(6, Value(spinner));
}

// With the focus and not editing, Up and Down step the value as the arrows
// do, within the range; while editing they are editing's, which leaves them.
TEST_F(CustSpinnerTest, UpAndDownStepTheFocusedSpinnerWhenNotEditing) {
  HWND spinner = AddSpinner(0, 3, 1);
  CustSpinnerData *data = Data(spinner);
  SetFocus(spinner);
  struct Case {
    WPARAM Key;
    int Value;
  };
  const Case cases[] = {{VK_UP, 2}, {VK_UP, 3}, {VK_UP, 3}, {VK_DOWN, 2},
                        {VK_DOWN, 1}, {VK_DOWN, 0}, {VK_DOWN, 0}, {VK_UP, 1}};
  for (const Case &c : cases) {
    EXPECT_EQ(0, SendMessageA(spinner, WM_KEYDOWN, c.Key, 1));
    EXPECT_EQ(c.Value, Value(spinner)) << "after key " << c.Key;
  }
  EXPECT_EQ(0, data->UpPressed + data->DownPressed) << "no pressed look";
  EXPECT_EQ(0u, data->RepeatTimer);
  EXPECT_EQ((LRESULT)(DLGC_WANTARROWS | DLGC_WANTCHARS),
            SendMessageA(spinner, WM_GETDLGCODE, 0, 0));
  // The field shows the new number at once: inside the focus frame the
  // screen is what the paint routine makes of the value.
  TestCanvas shown(kWidth, kHeight, 0), expected(kWidth, kHeight, 0);
  HDC dc = GetDC(spinner);
  BitBlt(shown.Dc, 0, 0, kWidth, kHeight, dc, 0, 0, SRCCOPY);
  ReleaseDC(spinner, dc);
  RECT client = {0, 0, kWidth, kHeight};
  PaintCustSpinner(data, expected.Dc, &client, 0);
  int differing = 0;
  for (int y = 1; y < kHeight - 1; y++)
    for (int x = 1; x < kWidth - kSpinArrowWidth - 1; x++)
      differing += shown.At(x, y) != expected.At(x, y);
  EXPECT_EQ(0, differing);
  data->Value = 0;
  PaintCustSpinner(data, expected.Dc, &client, 0);
  data->Value = 1;
  differing = 0;
  for (int y = 1; y < kHeight - 1; y++)
    for (int x = 1; x < kWidth - kSpinArrowWidth - 1; x++)
      differing += shown.At(x, y) != expected.At(x, y);
  EXPECT_GT(differing, 0) << "another number looks otherwise";

  Press(spinner, kOnText);
  Release(spinner, kOnText);
  ASSERT_EQ(1, data->CaretOn);
  SendMessageA(spinner, WM_KEYDOWN, VK_UP, 1);
  EXPECT_EQ(1, Value(spinner)) << "editing takes no step";
  // Others keys, and a disabled spinner, take no step.
  SetFocus(host_.Parent());
  SetFocus(spinner);
  SendMessageA(spinner, WM_KEYDOWN, VK_RIGHT, 1);
  SendMessageA(spinner, WM_KEYDOWN, VK_PRIOR, 1);
  EXPECT_EQ(1, Value(spinner));
  EnableWindow(spinner, FALSE);
  SendMessageA(spinner, WM_KEYDOWN, VK_UP, 1);
  EXPECT_EQ(1, Value(spinner));
}

// The focus shows as a dotted frame round the field, and goes with it. (The
// window's keyboard cues, which can hide it, are tested with the slider.)
TEST_F(CustSpinnerTest, TheFocusIsShownRoundTheField) {
  HWND spinner = AddSpinner(0, 3, 1);
  auto dotted = [&]() {
    int marks = 0;
    for (int y = 0; y < kHeight; y++) marks += ClientPixel(spinner, 24, y) != RGB(200, 200, 255);
    return marks;
  };
  EXPECT_EQ(0, dotted());
  SetFocus(spinner);
  EXPECT_EQ(1, Data(spinner)->FocusShown);
  EXPECT_GE(dotted(), kHeight / 2 - 1);
  EXPECT_EQ(RGB(200, 200, 255), ClientPixel(spinner, 23, 10)) << "one pixel wide";
  EXPECT_EQ(RGB(240, 240, 210), ClientPixel(spinner, 28, 3)) << "the arrows keep their look";
  SetFocus(host_.Parent());
  EXPECT_EQ(0, Data(spinner)->FocusShown);
  EXPECT_EQ(0, dotted());
}

// Through the system's own mouse input: a click on the up arrow steps an
// enabled spinner and nothing reaches a disabled one, which is drawn grey.
TEST_F(CustSpinnerTest, TheRealMouseStepsAnEnabledSpinnerOnly) {
  HWND spinner = AddSpinner(0, 10, 5);
  if (!RealMouseMove(spinner, kOnUp.x, kOnUp.y)) {
    GTEST_SKIP() << "injected mouse input does not move the pointer on this display";
  }
  RealMouseDown();
  EXPECT_EQ(6, Value(spinner));
  // Released away from the spinner, then back over the arrow with the
  // button up: no tick steps any more.
  RealMouseMove(spinner, 200, 100);
  RealMouseUp();
  EXPECT_EQ(0u, Data(spinner)->RepeatTimer);
  RealMouseMove(spinner, kOnUp.x, kOnUp.y);
  Sleep(700);
  PumpMessages();
  EXPECT_EQ(6, Value(spinner));

  EnableWindow(spinner, FALSE);
  InvalidateRect(spinner, nullptr, FALSE);
  RealMouseClick(spinner, kOnUp.x, kOnUp.y);
  RealMouseClick(spinner, kOnText.x, kOnText.y);
  EXPECT_EQ(6, Value(spinner));
  EXPECT_EQ(0, Data(spinner)->CaretOn);
  EXPECT_EQ(RGB(200, 200, 200), ClientPixel(spinner, 24, 19));
  EXPECT_EQ(RGB(240, 240, 240), ClientPixel(spinner, 28, 3));
}

// A parent that is gone makes the creation fail; the user is told why.
TEST_F(CustSpinnerTest, AFailedCreationIsReportedWithTheErrorCode) {
  HWND created = nullptr;
  ScriptRun run = CreateUnderDestroyedParent(CreateCustSpinnerCtrl, &created);
  EXPECT_EQ(nullptr, created);
  ASSERT_EQ(1, run.StepsDone);
  EXPECT_EQ("Failed to create custom window, error " +
                std::to_string(ERROR_INVALID_WINDOW_HANDLE),
            run.Texts[0]);
}

}  // namespace
