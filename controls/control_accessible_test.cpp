#include <gtest/gtest.h>

#include <oleacc.h>

#include "accessible_reader.h"
#include "control_accessible.h"
#include "cust_button.h"
#include "cust_edit.h"
#include "cust_slider.h"
#include "cust_spinner.h"
#include "test_host.h"
#include "window_text.h"

namespace {

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

// A message sent to a fader or spinner, and the number it then shows.
struct Step {
  const char *Name;
  UINT Message;
  WPARAM WParam;
  LPARAM LParam;
  const char *Value;
};

// Sends the step's message (and, with releaseAt, the mouse's release there):
// the value read and the window text are the step's, with one value-change
// event where it changed and none where it did not.
void ExpectStep(HWND control, const Step &step, WinEventLog *events, const LPARAM *releaseAt = nullptr) {
  SCOPED_TRACE(step.Name);
  events->Clear();
  std::string before = WindowText(control);
  SendMessageA(control, step.Message, step.WParam, step.LParam);
  if (releaseAt) SendMessageA(control, WM_LBUTTONUP, 0, *releaseAt);
  AccessibleReading read = ReadAccessible(control);
  EXPECT_EQ(step.Value, read.Value);
  EXPECT_EQ(step.Value, WindowText(control));
  EXPECT_EQ(before == step.Value ? 0 : 1, events->Count(EVENT_OBJECT_VALUECHANGE, control));
}

class ControlAccessibleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(com_.Result));
    HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterCustSliderCtrl(instance);
    RegisterCustSpinnerCtrl(instance);
    RegisterCustButtonCtrl(instance);
    RegisterCustEditCtrl(instance);
  }
  ComForTest com_;
  TestHost host_{400, 200};
};

// A fader read as a reader reads it: its name from its owner, the slider's
// role, its number as value and window text after the keys and the mouse,
// focus and disabled in its state, and an event for each change.
TEST_F(ControlAccessibleTest, FaderTellsItsNameRoleValueAndState) {
  HWND fader = CreateCustSliderCtrl(GetModuleHandleA(nullptr), host_.Parent(), 3, 10, 10, 50, 150);
  ASSERT_TRUE(SetAccessibleName(fader, "Fader 3"));
  WinEventLog events;
  ASSERT_TRUE(events.Hooked());

  AccessibleReading read = ReadAccessible(fader);
  ASSERT_TRUE(read.Found);
  EXPECT_EQ("Fader 3", read.Name);
  EXPECT_EQ(ROLE_SYSTEM_SLIDER, read.Role);
  EXPECT_EQ("100", read.Value);
  EXPECT_EQ("100", WindowText(fader));
  EXPECT_EQ(STATE_SYSTEM_FOCUSABLE, read.State & (STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED));

  SetFocus(fader);
  EXPECT_TRUE(ReadAccessible(fader).State & STATE_SYSTEM_FOCUSED);
  EXPECT_GE(events.Count(EVENT_OBJECT_FOCUS, fader), 1);

  const Step steps[] = {
      {"Down key", WM_KEYDOWN, VK_DOWN, 0, "99"},
      {"Page Down", WM_KEYDOWN, VK_NEXT, 0, "89"},
      {"press below the thumb", WM_LBUTTONDOWN, MK_LBUTTON, At(25, 145), "79"},
      {"End", WM_KEYDOWN, VK_END, 0, "0"},
      {"End again: no change", WM_KEYDOWN, VK_END, 0, "0"},
  };
  const LPARAM release = At(25, 145);
  for (const Step &step : steps) ExpectStep(fader, step, &events, &release);

  events.Clear();
  EnableWindow(fader, FALSE);
  read = ReadAccessible(fader);
  EXPECT_TRUE(read.State & STATE_SYSTEM_UNAVAILABLE);
  EXPECT_FALSE(read.State & STATE_SYSTEM_FOCUSABLE);
  EXPECT_EQ(1, events.Count(EVENT_OBJECT_STATECHANGE, fader));
}

// A spinner's window text was "100" whatever it showed; now it is the
// number in its field, as is its value, through the arrows, the keys, an
// edit that empties the field, and its owner's setting.
TEST_F(ControlAccessibleTest, SpinnerValueIsTheNumberItShows) {
  HWND spinner =
      CreateCustSpinnerCtrl(GetModuleHandleA(nullptr), host_.Parent(), 4, 10, 10, 50, 20);
  SendMessageA(spinner, CSPM_SETMAX, 7, 0);
  SetAccessibleName(spinner, "Input channel of strip 3");
  EXPECT_EQ("1", WindowText(spinner));
  AccessibleReading read = ReadAccessible(spinner);
  EXPECT_EQ("Input channel of strip 3", read.Name);
  EXPECT_EQ(ROLE_SYSTEM_SPINBUTTON, read.Role);
  EXPECT_EQ("1", read.Value);

  WinEventLog events;
  SetFocus(spinner);
  const Step steps[] = {
      {"click on the up arrow", WM_LBUTTONDOWN, MK_LBUTTON, At(37, 4), "2"},
      {"release", WM_LBUTTONUP, 0, At(37, 4), "2"},
      {"Up key", WM_KEYDOWN, VK_UP, 0, "3"},
      {"click on the down arrow", WM_LBUTTONDOWN, MK_LBUTTON, At(37, 15), "2"},
      {"release", WM_LBUTTONUP, 0, At(37, 15), "2"},
      {"click in the field to edit", WM_LBUTTONDOWN, MK_LBUTTON, At(12, 10), "2"},
      {"release", WM_LBUTTONUP, 0, At(12, 10), "2"},
      {"Backspace empties the field", WM_KEYDOWN, VK_BACK, 0, ""},
      {"a digit", WM_CHAR, '5', 0, "5"},
      {"its owner sets it", CSPM_SETVALUE, 6, 0, "6"},
  };
  for (const Step &step : steps) ExpectStep(spinner, step, &events);
  EXPECT_TRUE(ReadAccessible(spinner).State & STATE_SYSTEM_FOCUSED);
}

// The arrow button: a push button, named by its caption unless its owner
// names it, pressed while held.
TEST_F(ControlAccessibleTest, ButtonIsAPushButtonPressedWhileHeld) {
  HWND button = host_.AddChild(CUST_BUTTON_CLASS_NAME, 10, 10, 20, 20, 5, WS_CHILD | WS_VISIBLE,
                               "Scroll up");
  AccessibleReading read = ReadAccessible(button);
  EXPECT_EQ("Scroll up", read.Name);
  EXPECT_EQ(ROLE_SYSTEM_PUSHBUTTON, read.Role);
  EXPECT_EQ("", read.Value);
  EXPECT_FALSE(read.State & STATE_SYSTEM_PRESSED);

  WinEventLog events;
  SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, At(10, 10));
  EXPECT_TRUE(ReadAccessible(button).State & STATE_SYSTEM_PRESSED);
  SendMessageA(button, WM_LBUTTONUP, 0, At(10, 10));
  EXPECT_FALSE(ReadAccessible(button).State & STATE_SYSTEM_PRESSED);
  EXPECT_EQ(2, events.Count(EVENT_OBJECT_STATECHANGE, button));
  host_.TakeNotifications();

  SetAccessibleName(button, "Louder");
  EXPECT_EQ("Louder", ReadAccessible(button).Name);
}

// The edit: editable text whose value is what was typed.
TEST_F(ControlAccessibleTest, EditValueIsItsText) {
  HWND edit = host_.AddChild(CUST_EDIT_CLASS_NAME, 10, 10, 100, 24, 6);
  SetAccessibleName(edit, "Name");
  SendMessageA(edit, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 10));
  SendMessageA(edit, WM_LBUTTONUP, 0, At(5, 10));
  WinEventLog events;
  for (char c : std::string("ab1")) SendMessageA(edit, WM_CHAR, c, 0);
  SendMessageA(edit, WM_KEYDOWN, VK_LEFT, 0);
  AccessibleReading read = ReadAccessible(edit);
  EXPECT_EQ("Name", read.Name);
  EXPECT_EQ(ROLE_SYSTEM_TEXT, read.Role);
  EXPECT_EQ("ab1", read.Value);
  EXPECT_EQ(3, events.Count(EVENT_OBJECT_VALUECHANGE, edit));
}

// A reader that keeps the object past the control's end is told it is gone,
// and nothing reaches the freed record.
TEST_F(ControlAccessibleTest, ObjectOutlivingItsControlIsDisconnected) {
  HWND fader = CreateCustSliderCtrl(GetModuleHandleA(nullptr), host_.Parent(), 3, 10, 10, 50, 150);
  IAccessible *object = nullptr;
  ASSERT_EQ(S_OK,
            AccessibleObjectFromWindow(fader, OBJID_CLIENT, IID_IAccessible, (void **)&object));
  // The same object every time.
  IAccessible *again = nullptr;
  ASSERT_EQ(S_OK, AccessibleObjectFromWindow(fader, OBJID_CLIENT, IID_IAccessible, (void **)&again));
  EXPECT_EQ(object, again);
  again->Release();

  DestroyWindow(fader);
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR value = nullptr;
  EXPECT_TRUE(FAILED(object->get_accValue(self, &value)));
  EXPECT_EQ(nullptr, value);
  VARIANT role;
  EXPECT_TRUE(FAILED(object->get_accRole(self, &role)));
  object->Release();
}

}  // namespace
