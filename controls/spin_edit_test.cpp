/*
 * Drives a real spinner window with mouse, character and key messages and compares what the edit
 * leaves: the value, the caret index, the selection and the pixel position of the system caret.
 * The tables hold Input steps; AddSpinner makes a focused spinner, Do turns each step into
 * messages, and the results are read back through Value, Data and GetCaretPos. A click has to come
 * before the keys, since it starts the editing. The keyboard state, the focus and the clipboard
 * live outside the spinner, so the helpers set them explicitly.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "clipboard_text.h"
#include "cust_spinner.h"
#include "held_clipboard.h"
#include "spin_edit.h"
#include "test_host.h"

namespace {

// The pixel positions in the click and drag tests rest on this size: x 24 still counts as the
// number's field, while x 37 is already over an arrow.
constexpr int kWidth = 50;
constexpr int kHeight = 20;

// One thing the user does while editing: a character, a key with or without
// Shift and Ctrl held, or a click in the field before a character index.
struct Input {
  enum Kind { Char, Key, Click } What;
  // A character code, a virtual-key code or a character index, depending on What.
  int Code;
  // Read for Key inputs only; the defaults let Ch, Key and ClickAt leave them out.
  bool Shift = false, Ctrl = false;
};
Input Ch(int ch) { return {Input::Char, ch}; }
Input Key(int key) { return {Input::Key, key}; }
Input ShiftKey(int key) { return {Input::Key, key, true, false}; }
// Letters work here as they are, because the virtual-key code of a letter equals its uppercase
// ASCII code: 'V' is 0x56.
Input CtrlKey(int key) { return {Input::Key, key, false, true}; }
// Holds an index, not pixels: Do measures the position when the click is made, so it fits the
// number as earlier inputs left it.
Input ClickAt(int index) { return {Input::Click, index}; }

// The casts through short and WORD keep negative client coordinates in 16 bits: -30 becomes
// 0xFFE2, which reads back as -30 when taken as signed. The drag test needs this for a pointer
// left of the spinner.
LPARAM Point(int x, int y) { return MAKELPARAM((WORD)(short)x, (WORD)(short)y); }

// Writes the thread's own key table, which GetKeyState reads, so the edit code sees Shift or Ctrl
// down with no physical key pressed. 0x80 is the "down" bit of a table entry and comes back from
// GetKeyState as 0x8000. The table is read first so that the other keys keep their state.
void HoldModifiers(bool shift, bool ctrl) {
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  keys[VK_CONTROL] = ctrl ? 0x80 : 0;
  SetKeyboardState(keys);
}

// Returns void because ASSERT_TRUE needs that; a failure leaves this helper only, not the test
// that called it.
void SetClipboard(const std::string &text) {
  ASSERT_TRUE(CopyTextToClipboard(nullptr, text.c_str(), (int)text.size()));
}

// A failed read gives a marker text, so it can't be mistaken for an empty clipboard and shows
// plainly in a failure message.
std::string Clipboard() {
  char buffer[256] = "";
  if (!PasteTextFromClipboard(nullptr, buffer, sizeof buffer)) return "<none>";
  return buffer;
}

class SpinEditTest : public ::testing::Test {
 protected:
  // The window class is registered once, before the first spinner of the suite is created.
  static void SetUpTestSuite() { RegisterCustSpinnerCtrl(GetModuleHandleA(nullptr)); }
  // Runs after a failed ASSERT too, so a test that stops halfway leaves no modifier down and no
  // mouse capture for the next one.
  void TearDown() override {
    HoldModifiers(false, false);
    ReleaseCapture();
  }

  // The range is sent before the value, so the value arrives with the final limits in place. The
  // focus is set here because some tests end the editing by moving it away.
  HWND AddSpinner(int min, int max, int value) {
    HWND spinner = CreateCustSpinnerCtrl(GetModuleHandleA(nullptr), host_.Parent(), 45100, 40,
                                         60, kWidth, kHeight);
    SendMessageA(spinner, CSPM_SETMIN, (WPARAM)min, 0);
    SendMessageA(spinner, CSPM_SETMAX, (WPARAM)max, 0);
    SendMessageA(spinner, CSPM_SETVALUE, (WPARAM)value, 0);
    SetFocus(spinner);
    return spinner;
  }
  // The pointer comes from the window's extra bytes, so the window must still exist; the loops
  // finish reading before they call DestroyWindow.
  static CustSpinnerData *Data(HWND spinner) {
    return (CustSpinnerData *)GetWindowLongPtrA(spinner, 0);
  }
  static int Value(HWND spinner) { return (int)SendMessageA(spinner, CSPM_GETVALUE, 0, 0); }
  // Width in the spinner's font of the first count characters of its number.
  static int Width(HWND spinner, int count) {
    if (count == 0) return 0;
    // Measures the value, not the shown text. For an emptied field the two differ (the value is
    // the minimum, the text is empty), but the caret is then at index 0, which was answered above
    // without measuring.
    std::string text = std::to_string(Value(spinner));
    HDC screen = GetDC(nullptr);
    // The widths must come from the spinner's font, or they would not match the boundaries the
    // edit code measures.
    HGDIOBJ old = SelectObject(screen, Data(spinner)->Font);
    SIZE size = {0, 0};
    GetTextExtentPoint32A(screen, text.c_str(), count, &size);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return size.cx;
  }
  // Press and release at the same x, so the click leaves an empty selection and no drag open for
  // the next input.
  static void ClickX(HWND spinner, int x) {
    SendMessageA(spinner, WM_LBUTTONDOWN, MK_LBUTTON, Point(x, 10));
    SendMessageA(spinner, WM_LBUTTONUP, 0, Point(x, 10));
  }
  static void Do(HWND spinner, const Input &input) {
    switch (input.What) {
      case Input::Click:
        // The x is exactly on a boundary, at distance 0, so the nearest-boundary search lands on
        // the wanted index.
        ClickX(spinner, Width(spinner, input.Code));
        break;
      case Input::Char:
        SendMessageA(spinner, WM_CHAR, (WPARAM)input.Code, 0);
        break;
      case Input::Key:
        // SendMessageA returns only after the key is handled, so the modifiers can be released
        // right after it and don't reach the next input.
        HoldModifiers(input.Shift, input.Ctrl);
        SendMessageA(spinner, WM_KEYDOWN, (WPARAM)input.Code, 0);
        HoldModifiers(false, false);
        break;
    }
  }

  TestHost host_;
};

struct EditCase {
  const char *Name;
  int Min, Max, Value;
  const char *Clipboard;  // put on the clipboard first; null leaves it
  std::vector<Input> Inputs;
  int Expected;
  int Caret;              // expected CaretIndex
  int Anchor, End;        // expected selection; -1: not checked
};

// Each case starts editing with a click before a character and types,
// presses keys or pastes; every result is the value and the caret the user
// then sees.
TEST_F(SpinEditTest, EditsAreCheckedAgainstTheRangeAtOnce) {
  // With its NUL this needs 257 characters, one more than the paste buffer. A text cut short would
  // still turn 12 into 121, so an unchanged 12 shows that none of it was used. The table keeps
  // only the pointer, so the string has to outlive it.
  const std::string tooLong(256, '1');
  // Some results need a trace. Typing 0 before 5 gives "05", which is 5 and shown as "5" with the
  // caret at 1; the second 0 then makes "50". In overwrite mode the caret stays, so 3 and 4 typed
  // at the start of 12 give 32, then 42. Pasting "45" after 1 with a maximum of 50 takes the 4,
  // giving 14, and refuses the 5, since 145 is too large. Typing 2 over a selected 17 with a
  // minimum of 10 first empties the field, setting 10, and the 2 is then refused.
  const EditCase cases[] = {
      {"a digit that leaves the range is refused", 0, 1, 1, nullptr, {ClickAt(1), Ch('0')}, 1, 1,
       -1, -1},
      {"a leading zero stays unseen, then counts", 0, 100, 5, nullptr,
       {ClickAt(0), Ch('0'), Ch('0')}, 50, 2, -1, -1},
      {"a leading zero leaves the caret after the 5", 0, 100, 5, nullptr,
       {ClickAt(0), Ch('0')}, 5, 1, 0, 0},
      {"overwrite replaces the digit at the caret, which stays", 0, 100, 12, nullptr,
       {ClickAt(0), Key(VK_INSERT), Ch('3'), Ch('4')}, 42, 0, -1, -1},
      {"overwrite at the end appends", 0, 1000, 12, nullptr,
       {ClickAt(2), Key(VK_INSERT), Ch('3')}, 123, 2, -1, -1},
      {"a typed digit replaces the selection", 0, 50, 7, nullptr,
       {ClickAt(1), ShiftKey(VK_HOME), Ch('9')}, 9, 1, 0, 0},
      {"typing into a selection of part of the number", 0, 999, 123, nullptr,
       {ClickAt(1), ShiftKey(VK_RIGHT), Ch('7')}, 173, 2, 1, 1},
      {"non-digits are not taken", 0, 999, 12, nullptr, {ClickAt(2), Ch('a'), Ch('-'), Ch(' ')},
       12, 2, -1, -1},
      {"Backspace deletes the selection", 0, 999, 123, nullptr,
       {ClickAt(1), ShiftKey(VK_END), Key(VK_BACK)}, 1, 1, 1, 1},
      {"Delete deletes the selection", 0, 999, 123, nullptr,
       {ClickAt(3), ShiftKey(VK_LEFT), ShiftKey(VK_LEFT), Key(VK_DELETE)}, 1, 1, 1, 1},
      {"Backspace removes the digit before the caret", 0, 999, 123, nullptr,
       {ClickAt(2), Key(VK_BACK)}, 13, 1, -1, -1},
      {"Delete removes the digit after the caret", 0, 999, 123, nullptr,
       {ClickAt(0), Key(VK_DELETE)}, 23, 0, -1, -1},
      {"Backspace at the start and Delete at the end do nothing", 0, 999, 123, nullptr,
       {ClickAt(0), Key(VK_BACK), Key(VK_END), Key(VK_DELETE)}, 123, 3, 3, 3},
      {"no number left gives the minimum", 0, 50, 7, nullptr, {ClickAt(1), Key(VK_BACK)}, 0, 0,
       -1, -1},
      {"no number left gives a minimum above 0", 3, 50, 7, nullptr,
       {ClickAt(0), Key(VK_DELETE)}, 3, 0, -1, -1},
      {"a whole deleted selection gives the minimum", 4, 50, 27, nullptr,
       {ClickAt(0), ShiftKey(VK_END), Key(VK_DELETE)}, 4, 0, 0, 0},
      {"a deletion below the minimum gives the minimum", 10, 50, 12, nullptr,
       {ClickAt(0), Key(VK_DELETE)}, 10, 0, -1, -1},
      {"a deletion above the maximum gives the maximum", -50, -10, -12, nullptr,
       {ClickAt(0), Key(VK_DELETE)}, -10, 0, -1, -1},
      {"a digit below the minimum is refused", 10, 50, 12, nullptr,
       {ClickAt(0), Key(VK_INSERT), Ch('0')}, 12, 0, -1, -1},
      {"a digit after the minimum was set by a deletion", 10, 50, 17, nullptr,
       {ClickAt(0), ShiftKey(VK_END), Ch('2')}, 10, 0, 0, 0},
      {"paste of a digit that leaves the range", 0, 50, 12, "3", {ClickAt(2), CtrlKey('V')}, 12, 2,
       -1, -1},
      {"paste of a digit inside the range", 0, 200, 12, "3", {ClickAt(2), CtrlKey('V')}, 123, 3,
       -1, -1},
      {"paste of refused text", 0, 999, 12, "a3", {ClickAt(2), CtrlKey('V')}, 12, 2, -1, -1},
      {"paste digit by digit until one leaves the range", 0, 50, 1, "45",
       {ClickAt(1), CtrlKey('V')}, 14, 2, -1, -1},
      {"paste over a selection", 0, 999, 123, "45",
       {ClickAt(1), ShiftKey(VK_RIGHT), CtrlKey('V')}, 143, 2, 1, 1},
      {"refused paste still deletes the selection", 0, 999, 123, "4x",
       {ClickAt(1), ShiftKey(VK_RIGHT), CtrlKey('V')}, 13, 1, 1, 1},
      {"a clipboard text of 256 characters pastes nothing", 0, 999, 12, tooLong.c_str(),
       {ClickAt(2), CtrlKey('V')}, 12, 2, -1, -1},
      {"V without Ctrl is no paste", 0, 999, 12, "3", {ClickAt(2), Key('V')}, 12, 2, -1, -1},
      {"Up and Down never step the value", 0, 999, 12, nullptr,
       {ClickAt(2), Key(VK_UP), Key(VK_DOWN)}, 12, 2, -1, -1},
  };
  for (const EditCase &c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Clipboard != nullptr) SetClipboard(c.Clipboard);
    // A new spinner for each case, so insert mode, selection and an emptied field don't carry
    // over.
    HWND spinner = AddSpinner(c.Min, c.Max, c.Value);
    for (const Input &input : c.Inputs) Do(spinner, input);
    const CustSpinnerData *data = Data(spinner);
    EXPECT_EQ(c.Expected, Value(spinner));
    EXPECT_EQ(c.Caret, data->CaretIndex);
    // Indexes are never negative, which leaves -1 free to mean "not checked".
    if (c.Anchor >= 0) {
      EXPECT_EQ(c.Anchor, data->SelAnchor);
    }
    if (c.End >= 0) {
      EXPECT_EQ(c.End, data->SelEnd);
    }
    EXPECT_EQ(1, data->CaretOn);
    // Starts off any valid position, so a failed GetCaretPos can't pass for a caret at 0, 0.
    POINT caret = {-1, -1};
    GetCaretPos(&caret);
    // Measured from the spinner's own index: a wrong index is reported above, and this line checks
    // only that the system caret was put where that index says.
    EXPECT_EQ(Width(spinner, data->CaretIndex), caret.x) << "caret before index " << data->CaretIndex;
    EXPECT_EQ(0, caret.y);
    DestroyWindow(spinner);
  }
}

// The caret and the selection follow Home, End and the arrows; Shift keeps
// the anchor, Ctrl jumps to an end.
TEST_F(SpinEditTest, CaretKeysMoveAndSelect) {
  // An arrow without Shift moves from the caret, not to an edge of the selection: with 1 to 3
  // selected and the caret at 3, Left gives 2 and the anchor follows.
  const EditCase cases[] = {
      {"Shift+Home from the end selects everything", 0, 999, 123, nullptr,
       {ClickAt(3), ShiftKey(VK_HOME)}, 123, 0, 3, 0},
      {"Ctrl+Left goes to the start without selecting", 0, 999, 123, nullptr,
       {ClickAt(3), CtrlKey(VK_LEFT)}, 123, 0, 0, 0},
      {"Ctrl+Right goes to the end", 0, 999, 123, nullptr, {ClickAt(0), CtrlKey(VK_RIGHT)}, 123,
       3, 3, 3},
      {"Shift+Right twice", 0, 999, 123, nullptr,
       {ClickAt(0), ShiftKey(VK_RIGHT), ShiftKey(VK_RIGHT)}, 123, 2, 0, 2},
      {"Shift+End from inside", 0, 999, 123, nullptr, {ClickAt(1), ShiftKey(VK_END)}, 123, 3, 1,
       3},
      {"a plain arrow drops the selection", 0, 999, 123, nullptr,
       {ClickAt(1), ShiftKey(VK_END), Key(VK_LEFT)}, 123, 2, 2, 2},
      {"Left stops at the start, Right at the end", 0, 999, 12, nullptr,
       {ClickAt(0), Key(VK_LEFT), Key(VK_END), Key(VK_RIGHT)}, 12, 2, 2, 2},
      {"Home and End", 0, 999, 12, nullptr, {ClickAt(1), Key(VK_HOME)}, 12, 0, 0, 0},
  };
  for (const EditCase &c : cases) {
    SCOPED_TRACE(c.Name);
    HWND spinner = AddSpinner(c.Min, c.Max, c.Value);
    for (const Input &input : c.Inputs) Do(spinner, input);
    const CustSpinnerData *data = Data(spinner);
    EXPECT_EQ(c.Caret, data->CaretIndex);
    EXPECT_EQ(c.Anchor, data->SelAnchor);
    EXPECT_EQ(c.End, data->SelEnd);
    POINT caret = {-1, -1};
    GetCaretPos(&caret);
    EXPECT_EQ(Width(spinner, c.Caret), caret.x);
    DestroyWindow(spinner);
  }
}

TEST_F(SpinEditTest, CopyAndCutPutTheSelectionOnTheClipboard) {
  HWND spinner = AddSpinner(0, 999, 123);
  // A known text, so that a copy which should do nothing can be told from one that wrote
  // something.
  SetClipboard("kept");
  Do(spinner, ClickAt(1));
  Do(spinner, CtrlKey('C'));
  EXPECT_EQ("kept", Clipboard()) << "an empty selection copies nothing";
  Do(spinner, ShiftKey(VK_END));
  Do(spinner, CtrlKey('C'));
  EXPECT_EQ("23", Clipboard());
  EXPECT_EQ(123, Value(spinner));
  // The anchor is still 1 from the click, so Shift+Home turns the selection round to cover only
  // the "1" before it; the cut leaves 23 with the caret at 0.
  Do(spinner, ShiftKey(VK_HOME));
  Do(spinner, CtrlKey('X'));
  EXPECT_EQ("1", Clipboard());
  EXPECT_EQ(23, Value(spinner));
  EXPECT_EQ(0, Data(spinner)->CaretIndex);
  Do(spinner, Key(VK_END));
  // The clipboard holds the "1" just cut, which goes in at the end of 23.
  Do(spinner, CtrlKey('V'));
  EXPECT_EQ(231, Value(spinner));
}

TEST_F(SpinEditTest, ACutTheClipboardRefusesKeepsTheNumber) {
  HWND spinner = AddSpinner(0, 999, 123);
  SetClipboard("kept");
  Do(spinner, ClickAt(1));
  Do(spinner, ShiftKey(VK_END));
  {
    // Lives to the end of this block, so the cut inside meets a clipboard in use, and the reads
    // and the second cut below meet a free one.
    HeldClipboard held;
    // If the clipboard were not held, the cut would succeed and the checks below would test
    // nothing.
    ASSERT_TRUE(held.Held());
    Do(spinner, CtrlKey('X'));
  }
  EXPECT_EQ(123, Value(spinner));
  EXPECT_EQ(1, Data(spinner)->SelAnchor);
  EXPECT_EQ(3, Data(spinner)->SelEnd);
  EXPECT_EQ("kept", Clipboard());
  // The selection survived the refused cut, so the same key now works without selecting again.
  Do(spinner, CtrlKey('X'));
  EXPECT_EQ(1, Value(spinner));
  EXPECT_EQ("23", Clipboard());
}

// An edit that leaves no number shows an empty field holding the minimum;
// the next digit typed is then the number, not a digit before a "0".
TEST_F(SpinEditTest, AfterTheNumberIsEmptiedTheNextDigitIsTheNumber) {
  struct Case {
    const char *Name;
    int Min, Max, Value;
    std::vector<Input> Inputs;
    int Expected;
    // The text of the field, which differs from Expected when the field is emptied: "" beside a
    // value of 1.
    const char *Shown;
  };
  // The range 1 to 2 shows why the emptied state matters. After Backspace the value is 1; were "1"
  // still shown, a typed 2 would make 21 and be refused, so 2 could never be entered. With the
  // field empty, the 2 stands alone and is taken, while a 5 is refused and leaves the field empty.
  const Case cases[] = {
      {"Backspace, then a digit", 0, 7, 5, {ClickAt(1), Key(VK_BACK), Ch('2')}, 2, "2"},
      {"Delete, then a digit", 0, 7, 5, {ClickAt(0), Key(VK_DELETE), Ch('3')}, 3, "3"},
      {"emptied: the minimum, shown as nothing", 0, 7, 5, {ClickAt(1), Key(VK_BACK)}, 0, ""},
      {"a minimum above 0", 1, 2, 2, {ClickAt(1), Key(VK_BACK)}, 1, ""},
      {"then a digit of the range", 1, 2, 1, {ClickAt(1), Key(VK_BACK), Ch('2')}, 2, "2"},
      {"a refused digit leaves it empty", 1, 2, 1, {ClickAt(1), Key(VK_BACK), Ch('5')}, 1, ""},
      {"two digits", 0, 99, 7, {ClickAt(1), Key(VK_BACK), Ch('4'), Ch('2')}, 42, "42"},
      {"a whole selection deleted", 0, 99, 57,
       {ClickAt(0), ShiftKey(VK_END), Key(VK_DELETE), Ch('6')}, 6, "6"},
      {"a paste into the empty field", 0, 99, 5, {ClickAt(1), Key(VK_BACK), CtrlKey('V')}, 34,
       "34"},
      {"Backspace in the empty field", 0, 99, 5,
       {ClickAt(1), Key(VK_BACK), Key(VK_BACK), Ch('8')}, 8, "8"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    SetClipboard("34");
    HWND spinner = AddSpinner(c.Min, c.Max, c.Value);
    for (const Input &input : c.Inputs) Do(spinner, input);
    EXPECT_EQ(c.Expected, Value(spinner));
    char shown[16];
    SpinShownText(Data(spinner), shown, sizeof shown);
    EXPECT_STREQ(c.Shown, shown);
    // Each of these cases ends with the caret behind the last character shown, or at 0 in an empty
    // field.
    EXPECT_EQ((int)strlen(c.Shown), Data(spinner)->CaretIndex);
    DestroyWindow(spinner);
  }
}

// The emptied field shows its value again once editing ends or the owner
// sets a value.
TEST_F(SpinEditTest, AnEmptiedFieldShowsItsValueAgainAfterTheEdit) {
  HWND spinner = AddSpinner(0, 7, 5);
  Do(spinner, ClickAt(1));
  Do(spinner, Key(VK_BACK));
  ASSERT_EQ(1, Data(spinner)->Emptied);
  // Losing the focus ends the editing; the minimum set by the deletion stays as the value.
  SetFocus(host_.Parent());
  EXPECT_EQ(0, Data(spinner)->Emptied);
  EXPECT_EQ(0, Value(spinner));
  SetFocus(spinner);
  // The field shows "0" again, so there is a character to click behind and to delete.
  Do(spinner, ClickAt(1));
  Do(spinner, Key(VK_BACK));
  SendMessageA(spinner, CSPM_SETVALUE, 4, 0);
  EXPECT_EQ(0, Data(spinner)->Emptied);
  Do(spinner, Key(VK_END));
  // Tells the two states apart: behind a visible 4 the digit makes 41 and is refused, whereas in a
  // field still emptied it would be taken as 1.
  Do(spinner, Ch('1'));
  EXPECT_EQ(4, Value(spinner)) << "41 leaves the range";
}

TEST_F(SpinEditTest, AClickPutsTheCaretAtTheNearestBoundary) {
  HWND spinner = AddSpinner(0, 999, 123);
  int w1 = Width(spinner, 1), w2 = Width(spinner, 2), w3 = Width(spinner, 3);
  // Keeps x 24 to the right of the whole number, where the nearest boundary is the last one.
  ASSERT_LT(w3, 25) << "the number fits the field";
  struct Case {
    int X, Index;
  };
  std::vector<Case> cases = {
      {0, 0}, {w1 / 2 - 1, 0}, {w1 - 1, 1}, {w1 + 1, 1}, {w2, 2}, {w3 - 1, 3}, {24, 3},
  };
  // Only an even sum has a whole pixel midway. With widths 8 and 16, x 12 is 4 from both, and
  // index 1 stays because a later boundary must be strictly nearer.
  if ((w1 + w2) % 2 == 0) cases.push_back({(w1 + w2) / 2, 1});  // a tie: the earlier boundary
  if (w1 % 2 == 0) cases.push_back({w1 / 2, 0});
  for (const Case &c : cases) {
    ClickX(spinner, c.X);
    EXPECT_EQ(c.Index, Data(spinner)->CaretIndex) << "x " << c.X;
    POINT caret;
    GetCaretPos(&caret);
    EXPECT_EQ(Width(spinner, c.Index), caret.x) << "x " << c.X;
  }
}

// A drag in the field selects from the press to the pointer; the pointer
// off the field leaves the selection as it was.
TEST_F(SpinEditTest, ADragInTheFieldSelects) {
  HWND spinner = AddSpinner(0, 999, 123);
  const CustSpinnerData *data = Data(spinner);
  // Pressing behind the last digit and dragging left gives an anchor greater than the end, so the
  // typed digit below also tests a reversed selection.
  SendMessageA(spinner, WM_LBUTTONDOWN, MK_LBUTTON, Point(Width(spinner, 3), 10));
  EXPECT_EQ(3, data->SelAnchor);
  SendMessageA(spinner, WM_MOUSEMOVE, MK_LBUTTON, Point(Width(spinner, 1), 10));
  EXPECT_EQ(1, data->SelEnd);
  EXPECT_EQ(1, data->CaretIndex);
  SendMessageA(spinner, WM_MOUSEMOVE, MK_LBUTTON, Point(37, 4));   // over the up arrow
  SendMessageA(spinner, WM_MOUSEMOVE, MK_LBUTTON, Point(-30, 10));  // left of the spinner
  EXPECT_EQ(1, data->SelEnd);
  EXPECT_EQ(0, data->HotUp) << "no hover while selecting";
  SendMessageA(spinner, WM_LBUTTONUP, 0, Point(-30, 10));
  EXPECT_EQ(3, data->SelAnchor);
  EXPECT_EQ(1, data->SelEnd);
  EXPECT_EQ(0, data->Selecting);
  EXPECT_EQ(123, Value(spinner));
  // The bounds 3 and 1 are put in order first, so "23" is deleted and the 9 goes in behind the 1.
  Do(spinner, Ch('9'));
  EXPECT_EQ(19, Value(spinner));

  // A release over the field ends the selection where it is.
  SendMessageA(spinner, WM_LBUTTONDOWN, MK_LBUTTON, Point(0, 10));
  SendMessageA(spinner, WM_MOUSEMOVE, MK_LBUTTON, Point(Width(spinner, 2), 10));
  // The last move was at index 2 and the release is at index 1; the expected end of 1 means the
  // release point itself counts.
  SendMessageA(spinner, WM_LBUTTONUP, 0, Point(Width(spinner, 1), 10));
  EXPECT_EQ(0, data->SelAnchor);
  EXPECT_EQ(1, data->SelEnd);
}

// Insert or overwrite is kept from one editing to the next; the selection
// outlives the editing too.
TEST_F(SpinEditTest, TheModeAndTheSelectionOutliveTheEditing) {
  HWND spinner = AddSpinner(0, 999, 12);
  Do(spinner, ClickAt(0));
  Do(spinner, Key(VK_INSERT));
  EXPECT_EQ(0, Data(spinner)->InsertMode);
  Do(spinner, ShiftKey(VK_END));
  SetFocus(nullptr);
  EXPECT_EQ(0, Data(spinner)->CaretOn);
  EXPECT_EQ(2, Data(spinner)->SelEnd);
  SetFocus(spinner);
  // The click collapses the kept selection; otherwise the 7 would replace both digits and give 7.
  Do(spinner, ClickAt(0));
  Do(spinner, Ch('7'));
  // Insert mode would give 712, also inside the range, so 72 can only come from overwriting.
  EXPECT_EQ(72, Value(spinner));
  Do(spinner, Key(VK_INSERT));
  // Overwriting left the caret at 0, so the 1, now inserted, goes before the 7.
  Do(spinner, Ch('1'));
  EXPECT_EQ(172, Value(spinner));
}

// The operations answer 1 for their own keys and digits, 0 for the rest.
TEST_F(SpinEditTest, OnlyEditingKeysAndDigitsAreTaken) {
  HWND spinner = AddSpinner(0, 999, 12);
  Do(spinner, ClickAt(2));
  // The edit functions are called directly here because the test needs their return values.
  CustSpinnerData *data = Data(spinner);
  struct Case {
    int Code;
    bool Ctrl;
    int Taken;
  };
  // The keys run one after another on the same spinner and may change its number; only the answers
  // are compared. A key counts as taken even when it has nothing to do, as Ctrl+C with an empty
  // selection.
  const Case keys[] = {
      {VK_BACK, false, 1},  {VK_DELETE, false, 1}, {VK_HOME, false, 1}, {VK_END, false, 1},
      {VK_LEFT, false, 1},  {VK_RIGHT, false, 1},  {VK_INSERT, false, 1}, {'C', true, 1},
      {'X', true, 1},       {'V', true, 1},        {'C', false, 0},    {'X', false, 0},
      {'V', false, 0},      {'A', true, 0},        {VK_UP, false, 0},  {VK_DOWN, false, 0},
      {VK_RETURN, false, 0}, {VK_TAB, false, 0},
  };
  for (const Case &c : keys) {
    // Set for each key, since SpinEditKey reads Ctrl from the keyboard state and takes C, X and V
    // only with it.
    HoldModifiers(false, c.Ctrl);
    EXPECT_EQ(c.Taken, SpinEditKey(data, spinner, c.Code)) << c.Code << (c.Ctrl ? " with Ctrl" : "");
  }
  HoldModifiers(false, false);
  for (int ch = 1; ch < 256; ch++) {
    bool digit = ch >= '0' && ch <= '9';
    EXPECT_EQ(digit ? 1 : 0, SpinEditChar(data, spinner, ch)) << ch;
  }
}

}  // namespace
