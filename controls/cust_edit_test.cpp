/*
 * Drives real edit windows with sent and posted messages, and once with injected mouse input, then
 * compares the control's record, the caret, the clipboard, the trace lines and painted pixels with
 * expected values. The fixture makes an edit and a button in a host window; tests that need
 * another width or a fresh state build a host of their own. A click has to come before typing,
 * because it creates the caret without which keys are swallowed. The record is read straight from
 * the window's extra word, so a change to its layout or to the meaning of its indices reaches
 * these tests too. The last test runs a modal dialog, so that its keys pass through the dialog
 * manager.
 */
#include "cust_edit.h"
#include "held_clipboard.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cust_button.h"
#include "dialog_script.h"
#include "real_mouse.h"
#include "test_canvas.h"
#include "test_host.h"

namespace {

constexpr int kEditId = 51, kButtonId = 52;
constexpr int kEditWidth = 200, kEditHeight = 24;
// Differs from the colours the paint test expects, so a pixel still holding it after painting is
// one the control left out.
constexpr COLORREF kPaper = RGB(1, 2, 3);

// The trace lines the process sends to the debugger while it lives. A
// debugger hears OutputDebugStringA as an exception, which a vectored
// handler of the process sees first and passes on.
class TraceLines {
 public:
  // The list is static because the system calls the handler as a plain function with no object. It
  // is emptied here so that lines of an earlier object don't show up. Two objects alive at once
  // would both record into the same list.
  TraceLines() : handler_(AddVectoredExceptionHandler(1, Catch)) { lines_.clear(); }
  ~TraceLines() { RemoveVectoredExceptionHandler(handler_); }
  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    // The swap leaves the list empty, so the next call returns just the lines sent since this one.
    taken.swap(lines_);
    return taken;
  }

 private:
  static LONG CALLBACK Catch(EXCEPTION_POINTERS *exception) {
    const EXCEPTION_RECORD *record = exception->ExceptionRecord;
    if (record->ExceptionCode == DBG_PRINTEXCEPTION_C && record->NumberParameters >= 2) {
      // For this exception the first parameter is the length and the second the address of the
      // text. The text is copied now because the sender's buffer need not outlive the call.
      lines_.push_back((const char *)record->ExceptionInformation[1]);
    }
    return EXCEPTION_CONTINUE_SEARCH;
  }
  static std::vector<std::string> lines_;
  void *handler_;
};
std::vector<std::string> TraceLines::lines_;

// Widths as the control measures them: its default font on the screen.
int Width(const std::string &text) {
  // Measures the string as a whole and leaves out the 4 pixel margin before the text, so tests add
  // 4 to get a client x. An empty string gives 0, which makes 4 the position of index 0.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SIZE extent = {0, 0};
  GetTextExtentPoint32A(dc, text.c_str(), (int)text.size(), &extent);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return extent.cx;
}

// A failed assertion here leaves this function but not the calling test. The block has to be
// movable and to include the terminator, as CF_TEXT demands. Once SetClipboardData has taken it
// the system owns it, so it isn't freed here.
void PutOnClipboard(const std::string &text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  SetClipboardData(CF_TEXT, block);
  CloseClipboard();
}

std::string ClipboardText() {
  std::string text = "<none>";
  if (!OpenClipboard(nullptr)) return "<closed>";
  HANDLE block = GetClipboardData(CF_TEXT);
  const char *chars = block ? (const char *)GlobalLock(block) : nullptr;
  if (chars) {
    text = chars;
    GlobalUnlock(block);
  }
  CloseClipboard();
  return text;
}

constexpr int kShift = 1, kCtrl = 2;

// What the system delivers for a key: the modifiers' state, then the key.
LRESULT Key(HWND edit, WPARAM key, int modifiers = 0) {
  // A sent message doesn't update the thread's key state, so the modifiers are written into it
  // first; 0x80 is the bit for a key that is down. They are released afterwards, or later keys
  // would still count as Shift or Ctrl. No WM_CHAR follows, since nothing translates the key: 'C'
  // without Ctrl types no letter.
  BYTE state[256];
  GetKeyboardState(state);
  state[VK_SHIFT] = (modifiers & kShift) ? 0x80 : 0;
  state[VK_CONTROL] = (modifiers & kCtrl) ? 0x80 : 0;
  SetKeyboardState(state);
  LRESULT result = SendMessageA(edit, WM_KEYDOWN, key, 1);
  state[VK_SHIFT] = state[VK_CONTROL] = 0;
  SetKeyboardState(state);
  return result;
}

void Type(HWND edit, const std::string &text) {
  // The cast keeps a character above 127 from being sign-extended into a huge code. The 1 is the
  // repeat count.
  for (char c : text) SendMessageA(edit, WM_CHAR, (unsigned char)c, 1);
}

// What the system delivers for a click: activation, press, release.
void Click(HWND edit, int x, int y = 10) {
  SendMessageA(edit, WM_MOUSEACTIVATE, (WPARAM)GetParent(edit),
               MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  SendMessageA(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageA(edit, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

RECT CaretRect() {
  // GetCaretPos gives a point without a size, and the width is what tells insert from overwrite
  // mode. The call fails unless cbSize is set; the rectangle then stays all zero.
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetCurrentThreadId(), &info);
  return info.rcCaret;
}

class CustEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterCustEditCtrl(instance);
    RegisterCustButtonCtrl(instance);
    edit_ = host_.AddChild(CUST_EDIT_CLASS_NAME, 10, 10, kEditWidth, kEditHeight, kEditId,
                           WS_CHILD | WS_VISIBLE, "window text");
    button_ = host_.AddChild(CUST_BUTTON_CLASS_NAME, 220, 10, 16, 16, kButtonId);
    ASSERT_NE(nullptr, edit_);
    ASSERT_NE(nullptr, button_);
    // Parks the pointer at the spot that the hover test also uses as outside the edit, so that a
    // hover begins where a test asks for it.
    SetCursorPos(600, 600);
  }
  CustEditData *Data(HWND edit = nullptr) const {
    // The pointer leads to the live record, not a copy: values read through it later are current,
    // and tests may write to it to set up a state that keys could not reach without side effects.
    return (CustEditData *)GetWindowLongPtrA(edit ? edit : edit_, 0);
  }
  std::string Text() const { return Data()->Text; }
  // Clicked at its start and given the text, the caret after it.
  void Start(const std::string &text) {
    // x 0 lies left of the text area, so the click resolves to index 0. Typing moves the caret but
    // leaves the anchor at 0, so Shift+Left right after this selects from the start of the text.
    // Tests that want a selection at the end press End first, which brings the anchor along.
    Click(edit_, 0);
    Type(edit_, text);
  }
  // Anchor first, moving end second, not sorted: (15, 14) is one character selected leftwards.
  std::pair<int, int> Selection() const { return {Data()->SelAnchor, Data()->SelEnd}; }

  TestHost host_{400, 120};
  HWND edit_ = nullptr, button_ = nullptr;
};

TEST_F(CustEditTest, StartsEmptyApartFromTheWindowText) {
  char windowText[32] = {};
  GetWindowTextA(edit_, windowText, sizeof windowText);
  EXPECT_STREQ("window text", windowText);
  const CustEditData *data = Data();
  EXPECT_EQ("", Text());
  EXPECT_EQ(1, data->InsertMode);
  EXPECT_EQ(0, data->CaretOn);
  EXPECT_EQ(GetStockObject(DEFAULT_GUI_FONT), (HGDIOBJ)data->Font);
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), data->BevelColor[2]);
  // The class has no background brush and its painting covers the whole client area, so the
  // control reports the erasing as done.
  EXPECT_EQ(1, SendMessageA(edit_, WM_ERASEBKGND, 0, 0));
  // The exact value matters: arrows and characters go to the edit, while Tab is not claimed and
  // still moves the focus in a dialog.
  EXPECT_EQ(DLGC_WANTARROWS | DLGC_WANTCHARS, SendMessageA(edit_, WM_GETDLGCODE, 0, 0));

  // Editing leaves the window text alone, and the window text the edited text.
  Start("abc");
  SetWindowTextA(edit_, "other");
  GetWindowTextA(edit_, windowText, sizeof windowText);
  EXPECT_STREQ("other", windowText);
  EXPECT_EQ("abc", Text());
}

TEST_F(CustEditTest, DigitsOnlyFlagIsSetAndRead) {
  const struct {
    WPARAM Set;
    LRESULT Read;
  } cases[] = {{1, 1}, {0, 0}, {7, 1}, {0, 0}};
  // The 7 must read back as 1, so the flag is kept as 0 or 1 and not as the raw wParam. The zeros
  // in between show that a 1 comes from the latest message and isn't left over.
  for (const auto &c : cases) {
    EXPECT_EQ(0, SendMessageA(edit_, CEM_SETDIGITSONLY, c.Set, 99));
    EXPECT_EQ(c.Read, SendMessageA(edit_, CEM_GETDIGITSONLY, 0, 0)) << c.Set;
  }
}

TEST_F(CustEditTest, KeysAreSwallowedBeforeTheFirstClickAndAfterTheFocusGoes) {
  struct Input {
    UINT Message;
    WPARAM Code;
  };
  const Input inputs[] = {{WM_CHAR, 'a'}, {WM_CHAR, '5'}, {WM_KEYDOWN, VK_BACK},
                          {WM_KEYDOWN, VK_LEFT}, {WM_KEYDOWN, VK_HOME}, {WM_KEYDOWN, VK_INSERT}};
  SetFocus(edit_);  // focus alone does not start the input
  for (const Input &in : inputs) {
    EXPECT_EQ(0, SendMessageA(edit_, in.Message, in.Code, 1)) << in.Code;
  }
  EXPECT_EQ("", Text());
  EXPECT_EQ(0, Data()->CaretOn);

  Start("xy");
  EXPECT_EQ(1, Data()->CaretOn);
  SetFocus(host_.Parent());
  EXPECT_EQ(0, Data()->CaretOn);
  for (const Input &in : inputs) {
    EXPECT_EQ(0, SendMessageA(edit_, in.Message, in.Code, 1)) << in.Code;
  }
  EXPECT_EQ("xy", Text());
  // Left or Home would have lowered the index from 2, and Insert would have switched the mode, had
  // any of them been taken after the focus went.
  EXPECT_EQ(2, Data()->CursX);
  EXPECT_EQ(1, Data()->InsertMode);
}

TEST_F(CustEditTest, AClickGoesToTheNearestBoundaryAndAHalfwayClickToTheLeftOne) {
  const std::string text = "iWmji1 W";
  Start(text);
  std::vector<int> boundary;
  // Entry i is the client x just before character i, and the last entry is the end of the text, so
  // 8 characters give 9 boundaries. This holds while the text is shown from its first character,
  // as it is here because the text fits.
  for (size_t i = 0; i <= text.size(); i++) boundary.push_back(4 + Width(text.substr(0, i)));
  int ties = 0;
  // Starts left of the first boundary and runs past the last one, so clamping to index 0 and to
  // the text length is covered as well.
  for (int x = -5; x < boundary.back() + 20; x++) {
    int nearest = 0;
    for (size_t i = 1; i < boundary.size(); i++) {
      // The strict comparison keeps the left boundary on a tie. With boundaries at 4 and 10, x 7
      // is 3 away from both and stays with the one at 4.
      if (abs(x - boundary[i]) < abs(x - boundary[nearest])) nearest = (int)i;
    }
    for (size_t i = 1; i < boundary.size(); i++) {
      // Counts the positions exactly between two neighbours. They exist only where a character has
      // an even width, so a font without one would leave the tie rule untried; the assertion after
      // the loop catches that.
      ties += (int)i == nearest + 1 && abs(x - boundary[i]) == abs(x - boundary[nearest]);
    }
    EXPECT_EQ(nearest, GetCharIndFromPos(Data(), x)) << "x " << x;
  }
  ASSERT_GT(ties, 0) << "no exact halfway point between two boundaries was tried";

  // A click places the caret there and reports the index it found.
  TraceLines trace;
  // One pixel right of boundary 3 still resolves to 3 if the next character is at least 2 pixels
  // wide. The caret must then stand on the boundary itself, not at the clicked x.
  Click(edit_, boundary[3] + 1);
  EXPECT_EQ(3, Data()->CursX);
  POINT caret;
  GetCaretPos(&caret);
  EXPECT_EQ(boundary[3], caret.x);
  EXPECT_EQ(4, caret.y);
  const std::vector<std::string> lines = trace.Take();
  ASSERT_EQ(2u, lines.size()) << "press and release";
  EXPECT_EQ("DebugOutput: CursX_Tmp from GetCharIndFromPos: 3\n", lines[0]);
}

TEST_F(CustEditTest, TypingStopsAt255Characters) {
  // The first 255 characters go in and the last 45 are dropped, which leaves the last byte of the
  // 256 byte buffer for the terminator.
  Start(std::string(300, 'k'));
  EXPECT_EQ(std::string(255, 'k'), Text());
  EXPECT_EQ(255, Data()->CursX);
  EXPECT_EQ(0, SendMessageA(edit_, WM_CHAR, 'z', 1)) << "handled, though nothing goes in";
  EXPECT_EQ(std::string(255, 'k'), Text());
  Key(edit_, VK_INSERT);  // overwrite mode takes nothing either once full
  Key(edit_, VK_HOME);
  Type(edit_, "z");
  EXPECT_EQ(std::string(255, 'k'), Text());
  // Nothing ran past the buffer into the fields after it.
  EXPECT_EQ(0, Data()->SelAnchor);
  EXPECT_EQ(0, Data()->SelEnd);
  EXPECT_EQ(0, Data()->CursOffset);
}

struct AcceptCase {
  int DigitsOnly;
  unsigned Code;
  bool Accepted;
};

TEST_F(CustEditTest, AcceptsPrintableAsciiOrOnlyDigits) {
  // The codes sit at the edges of the accepted ranges: 127 is one above '~', and '/' one below
  // '0'. Code 3 is the character a keyboard produces for Ctrl+C, which must not end up in the
  // text.
  const AcceptCase cases[] = {
      {0, ' ', true},   {0, '~', true},   {0, 'a', true},   {0, '7', true},
      {0, '\t', false}, {0, '\r', false}, {0, 3, false},    {0, 127, false},
      {0, 128, false},  {0, 200, false},  {0, 255, false},  {1, '0', true},
      {1, '9', true},   {1, 'a', false},  {1, ' ', false},  {1, '/', false},
  };
  Start("");
  for (const AcceptCase &c : cases) {
    SendMessageA(edit_, CEM_SETDIGITSONLY, c.DigitsOnly, 0);
    // Empties the field between cases. End brings the anchor to the end, Shift+Home selects back
    // to the start and Delete removes it; with no text the three keys change nothing.
    Key(edit_, VK_END);
    Key(edit_, VK_HOME, kShift);
    Key(edit_, VK_DELETE);
    SendMessageA(edit_, WM_CHAR, c.Code, 1);
    EXPECT_EQ(c.Accepted ? std::string(1, (char)c.Code) : "", Text())
        << "code " << c.Code << " digits only " << c.DigitsOnly;
  }
}

struct PasteCase {
  int DigitsOnly;
  std::string Before;   // typed first; the caret then after it
  std::string Clipped;  // on the clipboard
  std::string After;
};

TEST_F(CustEditTest, PastingIsAllOrNothingAndStopsAt255) {
  // A character that isn't allowed refuses the whole paste, but a lack of room merely cuts it: 250
  // characters leave room for 5 of the 10. A clip of 256 characters plus terminator exceeds the
  // 256 byte buffer and is refused outright, while one of 255 fits and is then cut to 253 behind
  // "ab".
  const PasteCase cases[] = {
      {1, "", "123", "123"},
      {1, "", "12a", ""},
      {0, "ab", "c\td", "ab"},
      {0, "ab", "cd", "abcd"},
      {0, std::string(250, 'p'), std::string(10, 'q'), std::string(250, 'p') + "qqqqq"},
      {0, "ab", std::string(256, 'q'), "ab"},  // too long for the clipboard buffer
      {0, "ab", std::string(255, 'q'), "ab" + std::string(253, 'q')},
  };
  for (const PasteCase &c : cases) {
    SCOPED_TRACE(c.Clipped.substr(0, 8) + " into " + c.Before.substr(0, 8));
    TestHost host(300, 50);
    HWND edit = host.AddChild(CUST_EDIT_CLASS_NAME, 0, 0, 250, kEditHeight);
    SendMessageA(edit, CEM_SETDIGITSONLY, c.DigitsOnly, 0);
    Click(edit, 0);
    Type(edit, c.Before);
    PutOnClipboard(c.Clipped);
    EXPECT_EQ(0, Key(edit, 'V', kCtrl));
    EXPECT_EQ(c.After, std::string(Data(edit)->Text));
  }
}

TEST_F(CustEditTest, TypingLeavesTheAnchorSoShiftLeftSelectsFromIt) {
  TraceLines trace;
  Start("abc");
  // Drops the lines the click produced, so that the next Take holds the arrow's line alone.
  trace.Take();
  EXPECT_EQ(0, Key(edit_, VK_LEFT, kShift));
  // Typing took the caret to 3 with the anchor still at 0. Shift+Left moves the caret and the
  // selection's end to 2, giving (0, 2) and not (3, 2).
  EXPECT_EQ(std::make_pair(0, 2), Selection());
  EXPECT_EQ(2, Data()->CursX);
  const std::vector<std::string> lines = trace.Take();
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ("DebugOutput: Left Arrow: ccp->CursX: 2, ccp->CursOffset: 0\n", lines[0]);

  Key(edit_, VK_RIGHT, kShift);
  EXPECT_EQ(std::make_pair(0, 3), Selection());
  EXPECT_EQ(std::vector<std::string>{"DebugOutput: Right Arrow: ccp->CursX: 3, ccp->CursOffset: 0\n"},
            trace.Take());
  Key(edit_, VK_LEFT);
  EXPECT_EQ(std::make_pair(2, 2), Selection()) << "without Shift the anchor follows";
  Key(edit_, VK_HOME, kShift);
  EXPECT_EQ(std::make_pair(2, 0), Selection());
  Key(edit_, VK_END);
  EXPECT_EQ(std::make_pair(3, 3), Selection());
  Key(edit_, VK_RIGHT);
  EXPECT_EQ(3, Data()->CursX) << "stops at the end";
}

struct WordCase {
  int From;
  WPARAM Key;
  int To;
};

TEST_F(CustEditTest, CtrlArrowsMoveByWordsAndLeaveTheSelection) {
  //                   0123456789012345
  const std::string text = "ab, cd  e1_f9 x";
  // Ctrl+Right goes to the start of the next word, or to the end of the text. Ctrl+Left goes to
  // the start of the current word, or of the previous one when already there: 9 goes to 8, and 8
  // to 4. Letters and digits form words, but the underscore separates, so "e1_f9" has stops at 8
  // and 11.
  const WordCase cases[] = {
      {0, VK_RIGHT, 4},   {4, VK_RIGHT, 8},  {8, VK_RIGHT, 11}, {11, VK_RIGHT, 14},
      {14, VK_RIGHT, 15}, {15, VK_RIGHT, 15}, {15, VK_LEFT, 14}, {14, VK_LEFT, 11},
      {11, VK_LEFT, 8},   {9, VK_LEFT, 8},    {8, VK_LEFT, 4},   {2, VK_LEFT, 0},
      {0, VK_LEFT, 0},
  };
  Start(text);
  Key(edit_, VK_END);
  Key(edit_, VK_LEFT, kShift);  // select the last character
  ASSERT_EQ(std::make_pair(15, 14), Selection());
  for (const WordCase &c : cases) {
    // Written directly, because a plain arrow or a click would move the selection that has to
    // survive the word moves.
    Data()->CursX = c.From;
    EXPECT_EQ(0, Key(edit_, c.Key, kCtrl));
    EXPECT_EQ(c.To, Data()->CursX) << "from " << c.From << (c.Key == VK_LEFT ? " left" : " right");
    EXPECT_EQ(std::make_pair(15, 14), Selection());
  }
  // The selection is still drawn: its box is in the text colour.
  TestCanvas canvas(kEditWidth, kEditHeight, kPaper);
  SendMessageA(edit_, WM_PRINTCLIENT, (WPARAM)canvas.Dc, PRF_CLIENT);
  // One pixel inside the left edge of the box. Row 5 is near the top of the text area, where the
  // low letter x should leave the box bare.
  int selectionX = 4 + Width(text.substr(0, 14)) + 1;
  EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), canvas.At(selectionX, 5));
}

TEST_F(CustEditTest, OverwriteReplacesTheNextCharacterAndAppendsAtTheEnd) {
  Start("abc");
  EXPECT_EQ(1, CaretRect().right - CaretRect().left);
  Key(edit_, VK_INSERT);
  EXPECT_EQ(0, Data()->InsertMode);
  // The caret's width shows the mode: 1 pixel for insert, 4 for overwrite.
  EXPECT_EQ(4, CaretRect().right - CaretRect().left);
  Key(edit_, VK_HOME);
  Key(edit_, VK_RIGHT);
  // The caret stands at 1, so X replaces b and the caret goes to 2. Of the next two characters, Y
  // replaces c and Z finds nothing to replace and is appended.
  Type(edit_, "X");
  EXPECT_EQ("aXc", Text());
  EXPECT_EQ(2, Data()->CursX);
  Type(edit_, "YZ");
  EXPECT_EQ("aXYZ", Text()) << "at the end it appends";
  Key(edit_, VK_INSERT);
  EXPECT_EQ(1, CaretRect().right - CaretRect().left);
  Key(edit_, VK_HOME);
  Type(edit_, "_");
  EXPECT_EQ("_aXYZ", Text());
}

struct ClipboardKeyCase {
  const char *Name;
  WPARAM Key;
  int Modifiers;
  int SelectLast;          // characters selected at the end before the key
  const char *Clipboard;   // on the clipboard before
  LRESULT Result;
  const char *Text;        // after
  const char *ClipAfter;   // on the clipboard after
};

TEST_F(CustEditTest, ClipboardKeys) {
  // "hello world" has 11 characters, so three steps left from the end select 8 to 11, "rld".
  // Pasting removes the selection before it is known whether the clip is acceptable: with "a\tb"
  // the word is gone and nothing takes its place. Copying with no selection leaves the clipboard
  // as it was.
  const ClipboardKeyCase cases[] = {
      {"copy", 'C', kCtrl, 3, "old", 0, "hello world", "rld"},
      {"copy with Shift", 'C', kCtrl | kShift, 2, "old", 0, "hello world", "ld"},
      {"copy of nothing", 'C', kCtrl, 0, "old", 0, "hello world", "old"},
      {"cut", 'X', kCtrl, 5, "old", 0, "hello ", "world"},
      {"paste over the selection", 'V', kCtrl, 5, "there", 0, "hello there", "there"},
      {"paste refused, selection gone", 'V', kCtrl, 5, "a\tb", 0, "hello ", "a\tb"},
      {"C alone is no key of the edit", 'C', 0, 3, "old", 0, "hello world", "old"},
  };
  for (const ClipboardKeyCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TestHost host(300, 50);
    HWND edit = host.AddChild(CUST_EDIT_CLASS_NAME, 0, 0, 250, kEditHeight);
    Click(edit, 0);
    Type(edit, "hello world");
    // Without this the anchor would still be at 0 after typing, and Shift+Left would select from
    // the start instead of the last characters.
    Key(edit, VK_END);
    for (int i = 0; i < c.SelectLast; i++) Key(edit, VK_LEFT, kShift);
    PutOnClipboard(c.Clipboard);
    EXPECT_EQ(c.Result, Key(edit, c.Key, c.Modifiers));
    EXPECT_EQ(c.Text, std::string(Data(edit)->Text));
    EXPECT_EQ(c.ClipAfter, ClipboardText());
  }
}

// Another program holding the clipboard makes the copy fail: the cut then
// keeps the text, which would otherwise be lost.
TEST_F(CustEditTest, ACutTheClipboardRefusesKeepsTheText) {
  Start("hello world");
  Key(edit_, VK_END);
  for (int i = 0; i < 5; i++) Key(edit_, VK_LEFT, kShift);
  PutOnClipboard("old");
  {
    // The inner scope ends the hold before the clipboard is read and the cut is tried again.
    HeldClipboard held;
    ASSERT_TRUE(held.Held());
    EXPECT_EQ(0, Key(edit_, 'X', kCtrl));
  }
  EXPECT_EQ("hello world", Text());
  EXPECT_EQ(std::make_pair(11, 6), Selection()) << "the selection stays";
  EXPECT_EQ("old", ClipboardText());
  // The selection survived the failed cut, so the same key now succeeds without selecting again.
  Key(edit_, 'X', kCtrl);
  EXPECT_EQ("hello ", Text());
  EXPECT_EQ("world", ClipboardText());
}

TEST_F(CustEditTest, ScrollingKeepsTheCaretInView) {
  TestHost host(300, 50);
  HWND edit = host.AddChild(CUST_EDIT_CLASS_NAME, 0, 0, 60, kEditHeight);
  const CustEditData *data = Data(edit);
  auto caretInView = [&]() {
    POINT caret;
    GetCaretPos(&caret);
    // The text area has a 4 pixel margin on either side, so in a field 60 wide the caret may stand
    // from 4 to 56.
    return caret.x >= 4 && caret.x <= 60 - 4;
  };
  Click(edit, 0);
  const std::string text = "the quick brown fox jumps";
  Type(edit, text);
  EXPECT_GT(data->CursOffset, 0);
  EXPECT_TRUE(caretInView());
  // The view moves only as far as it must: one character less would hide the caret.
  EXPECT_GT(4 + Width(text.substr(data->CursOffset - 1)), 60 - 4);

  Key(edit, VK_HOME);
  EXPECT_EQ(0, data->CursOffset) << "Home shows the text from its start";
  EXPECT_TRUE(caretInView());
  Key(edit, VK_END);
  EXPECT_TRUE(caretInView());
  // Checked to be above 0 at the end, which proves that walking left really had to scroll the view
  // back.
  int offsetAtEnd = data->CursOffset;
  for (size_t i = 0; i < text.size(); i++) {
    Key(edit, VK_LEFT);
    EXPECT_TRUE(caretInView()) << "left " << i;
  }
  EXPECT_EQ(0, data->CursOffset);
  EXPECT_GT(offsetAtEnd, 0);
}

TEST_F(CustEditTest, DeletingBackBelowTheViewBringsTheTextBack) {
  TestHost host(300, 50);
  HWND edit = host.AddChild(CUST_EDIT_CLASS_NAME, 0, 0, 60, kEditHeight);
  CustEditData *data = Data(edit);
  struct Case {
    const char *Name;
    void (*Delete)(HWND edit);
    const char *Left;
  };
  // The text typed before each case has 37 characters. Cutting 12 leaves 25 and 30 backspaces
  // leave 7, while the two cases that select from Home to End leave nothing or the single
  // character typed.
  const Case cases[] = {
      {"the whole text selected from Home", [](HWND e) {
         Key(e, VK_HOME);
         Key(e, VK_END, kShift);
         Key(e, VK_DELETE);
       }, ""},
      {"the tail cut", [](HWND e) {
         Key(e, VK_END);
         for (int i = 0; i < 12; i++) Key(e, VK_LEFT, kShift);
         Key(e, 'X', kCtrl);
       }, "0123456789abcdefghijklmno"},
      {"typed over", [](HWND e) {
         Key(e, VK_HOME);
         Key(e, VK_END, kShift);
         Type(e, "z");
       }, "z"},
      {"backspaced", [](HWND e) {
         for (int i = 0; i < 30; i++) Key(e, VK_BACK);
       }, "0123456"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    // One edit serves all the cases, so what the previous one left is removed first.
    Click(edit, 0);
    Key(edit, VK_HOME);
    Key(edit, VK_END, kShift);
    Key(edit, VK_DELETE);
    Type(edit, "0123456789abcdefghijklmnopqrstuvwxyz!");
    // The view must have scrolled well into the text. In the cases that leave 0, 1 or 7
    // characters, the old first visible character then lies beyond the new end, and the view has
    // to come back.
    ASSERT_GT(data->CursOffset, 10);
    c.Delete(edit);
    ASSERT_EQ(c.Left, std::string(data->Text));
    int length = (int)strlen(data->Text);
    EXPECT_EQ(length, data->CursX);
    EXPECT_TRUE(data->CursOffset == 0 || data->CursOffset < length);
    // As much of the text as fits is shown before the caret.
    EXPECT_LE(4 + Width(std::string(data->Text + data->CursOffset)), 60 - 4);
    // Showing one more character on the left would push the caret past the right margin, so the
    // offset is the smallest that fits.
    if (data->CursOffset > 0) {
      EXPECT_GT(4 + Width(std::string(data->Text + data->CursOffset - 1)), 60 - 4);
    }
    POINT caret;
    GetCaretPos(&caret);
    EXPECT_EQ(4 + Width(std::string(data->Text + data->CursOffset)), caret.x);
  }
}

TEST_F(CustEditTest, ATooNarrowFieldStillTakesKeys) {
  TestHost host(300, 50);
  // With margins of 4 on both sides, a width of 6 leaves no text area and no offset can bring the
  // caret into view. The search for one has to end all the same and the keys still have to work.
  HWND edit = host.AddChild(CUST_EDIT_CLASS_NAME, 0, 0, 6, kEditHeight);
  Click(edit, 0);
  Type(edit, "abcdef");
  Key(edit, VK_LEFT);
  Key(edit, VK_HOME);
  Key(edit, VK_END);
  EXPECT_EQ("abcdef", std::string(Data(edit)->Text));
  EXPECT_EQ(6, Data(edit)->CursX);
}

TEST_F(CustEditTest, DraggingSelectsWithTheMouseCaptured) {
  Start("abcdef");
  int at1 = 4 + Width("a"), at4 = 4 + Width("abcd");
  SendMessageA(edit_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at1, 10));
  EXPECT_EQ(edit_, GetCapture());
  EXPECT_EQ(1, Data()->Selecting);
  SendMessageA(edit_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at4, 10));
  EXPECT_EQ(std::make_pair(1, 4), Selection());
  // x 240 is outside the 200 pixel client area; the move arrives because of the capture, but
  // neither extends the selection nor scrolls.
  SendMessageA(edit_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(kEditWidth + 40, 10));
  EXPECT_EQ(std::make_pair(1, 4), Selection()) << "outside nothing moves";
  EXPECT_EQ(0, Data()->CursOffset);
  SendMessageA(edit_, WM_LBUTTONUP, 0, MAKELPARAM(kEditWidth + 40, 10));
  EXPECT_EQ(std::make_pair(1, 4), Selection());
  EXPECT_EQ(nullptr, GetCapture());
  EXPECT_EQ(0, Data()->Selecting);
  EXPECT_EQ(0, Data()->Hot) << "drag moves are no hover";

  // A drag whose capture is taken away ends there.
  SendMessageA(edit_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at1, 10));
  // Taking the capture sends the edit WM_CAPTURECHANGED, which has to end the drag because the
  // button release will now go to another window.
  SetCapture(host_.Parent());
  EXPECT_EQ(0, Data()->Selecting);
  ReleaseCapture();
}

TEST_F(CustEditTest, WithTheRealMouseAClickStartsTheInputAndADragSelects) {
  // Rows chosen so that the pointer lands exactly where it is sent.
  if (!RealMouseMove(edit_, 4 + Width("a"), 12)) GTEST_SKIP() << "no display takes injected input";
  // The text is put in directly, since typing would need a click first and the real click is what
  // is being tested.
  Data()->CaretOn = 0;
  strcpy(Data()->Text, "abcdef");
  RealMouseDown();
  EXPECT_EQ(edit_, GetFocus());
  EXPECT_EQ(1, Data()->CaretOn);
  EXPECT_EQ(1, Data()->CursX);
  ASSERT_TRUE(RealMouseMove(edit_, 4 + Width("abc"), 12));
  EXPECT_EQ(std::make_pair(1, 3), Selection());
  // Moves out of the edit with the button still down; the release reaches the edit only because it
  // holds the mouse capture.
  RealMouseMove(host_.Parent(), 390, 100);
  RealMouseUp();
  EXPECT_EQ(std::make_pair(1, 3), Selection()) << "released outside";
  EXPECT_EQ(0, Data()->Selecting);
  EXPECT_EQ(nullptr, GetCapture());
  // Characters 1 and 2, "bc", are selected, so X takes their place.
  Type(edit_, "X");
  EXPECT_EQ("aXdef", Text()) << "the selection is typed over";
}

TEST_F(CustEditTest, HoverLastsUntilATickFindsThePointerElsewhere) {
  POINT inside = {20, 10};
  ClientToScreen(edit_, &inside);
  SetCursorPos(inside.x, inside.y);
  // wParam 0 means no button is down, so this counts as a hover and not as a drag.
  SendMessageA(edit_, WM_MOUSEMOVE, 0, MAKELPARAM(20, 10));
  EXPECT_EQ(1, Data()->Hot);
  EXPECT_NE(0u, Data()->HoverTimer);
  // The tick looks at the real pointer position, which is why SetCursorPos comes before it.
  // Sending the tick by hand avoids waiting for the timer.
  SendMessageA(edit_, WM_TIMER, IDT_EDIT_HOVER, 0);
  EXPECT_EQ(1, Data()->Hot);
  SetCursorPos(600, 600);
  SendMessageA(edit_, WM_TIMER, IDT_EDIT_HOVER, 0);
  EXPECT_EQ(0, Data()->Hot);
  EXPECT_EQ(0u, Data()->HoverTimer);
}

struct PaintCase {
  const char *Name;
  int Hot, Disabled;
  COLORREF Upper, Lower;  // background at the text area's left, above and below the middle
  COLORREF Text;
};

TEST_F(CustEditTest, PaintsBackgroundBevelAndTextInEachState) {
  const COLORREF windowText = GetSysColor(COLOR_WINDOWTEXT);
  const PaintCase cases[] = {
      {"normal", 0, 0, RGB(200, 200, 255), RGB(200, 200, 200), windowText},
      {"disabled", 0, 1, RGB(200, 200, 200), RGB(200, 200, 200), RGB(130, 130, 130)},
  };
  Start("MMMM");
  Key(edit_, VK_HOME);
  for (const PaintCase &c : cases) {
    SCOPED_TRACE(c.Name);
    EnableWindow(edit_, !c.Disabled);
    TestCanvas canvas(kEditWidth, kEditHeight, kPaper);
    SendMessageA(edit_, WM_PRINTCLIENT, (WPARAM)canvas.Dc, PRF_CLIENT);
    // x 180 is right of the short text, so both samples hit bare background: row 5 lies above the
    // middle and row 18 below it.
    EXPECT_EQ(c.Upper, canvas.At(kEditWidth - 20, 5));
    EXPECT_EQ(c.Lower, canvas.At(kEditWidth - 20, kEditHeight - 6));
    EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), canvas.At(50, 0));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), canvas.At(50, 1));
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), canvas.At(50, 3));
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), canvas.At(50, kEditHeight - 1));
    int textPixels = 0;
    for (int x = 4; x < 4 + Width("MMMM"); x++) {
      for (int y = 4; y < kEditHeight - 4; y++) textPixels += canvas.At(x, y) == c.Text;
    }
    EXPECT_GT(textPixels, 20);
    EXPECT_EQ(0, canvas.Count(kPaper)) << "every pixel is painted";
    // The screen shows the same through WM_PAINT.
    InvalidateRect(edit_, nullptr, FALSE);
    EXPECT_EQ(c.Upper, ClientPixel(edit_, kEditWidth - 20, 5));
    EXPECT_EQ(c.Lower, ClientPixel(edit_, kEditWidth - 20, kEditHeight - 6));
  }
  EnableWindow(edit_, TRUE);

  // Hot: the cushion, its peak colour in the middle of the whole client area.
  POINT inside = {20, 10};
  ClientToScreen(edit_, &inside);
  SetCursorPos(inside.x, inside.y);
  SendMessageA(edit_, WM_MOUSEMOVE, 0, MAKELPARAM(20, 10));
  TestCanvas hot(kEditWidth, kEditHeight, kPaper);
  SendMessageA(edit_, WM_PRINTCLIENT, (WPARAM)hot.Dc, PRF_CLIENT);
  EXPECT_EQ(RGB(208, 208, 255), hot.At(kEditWidth / 2, kEditHeight / 2));
  EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), hot.At(50, 0));

  // A selection: its run on an opaque box of the text colour, its text in the back colour.
  SetCursorPos(600, 600);
  SendMessageA(edit_, WM_TIMER, IDT_EDIT_HOVER, 0);
  Click(edit_, 0);  // disabling took the focus and with it the caret
  Key(edit_, VK_END);
  Key(edit_, VK_LEFT, kShift);
  // The two steps select from 4 back to 2, the last two letters.
  Key(edit_, VK_LEFT, kShift);
  TestCanvas selected(kEditWidth, kEditHeight, kPaper);
  SendMessageA(edit_, WM_PRINTCLIENT, (WPARAM)selected.Dc, PRF_CLIENT);
  int from = 4 + Width("MM"), to = 4 + Width("MMMM");
  int box = 0, inverted = 0;
  for (int x = from; x < to; x++) {
    for (int y = 4; y < kEditHeight - 4; y++) {
      box += selected.At(x, y) == windowText;
      inverted += selected.At(x, y) == RGB(200, 200, 255) || selected.At(x, y) == RGB(200, 200, 200);
    }
  }
  // The text area has 16 rows, so the box colour must fill more than half of it; the letters drawn
  // over it take up the rest.
  EXPECT_GT(box, (to - from) * 8) << "the opaque box";
  EXPECT_GT(inverted, 10) << "the text in the back colour";
  EXPECT_EQ(RGB(200, 200, 255), selected.At(to + 2, 5)) << "nothing drawn after the text";
}

TEST_F(CustEditTest, BothControlsLiveSideBySide) {
  Start("12");
  SendMessageA(button_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 8));
  SendMessageA(button_, WM_LBUTTONUP, 0, MAKELPARAM(8, 8));
  std::vector<HostNotification> got = host_.TakeNotifications();
  // Typing "12" and clicking the edit have added nothing to the list, since the edit sends its
  // parent no notification.
  ASSERT_EQ(1u, got.size()) << "only the button notifies";
  EXPECT_EQ(kButtonId, got[0].Id);
  EXPECT_EQ("12", Text());
}

// The dialog made from cust_controls_dialog.rc, worked by the script while its
// modal loop runs, so that keys pass through the dialog manager.
struct DialogResult {
  // The -1 stands for a value never recorded, since 0 would pass for a real result.
  int CaretOnAtStart = -1;
  int FontFromDialog = 0;
  std::string Text;
  int CursX = -1;
  int ButtonClicks = 0;
};
DialogResult g_dialog;
constexpr UINT kCheck = WM_APP + 1;

INT_PTR CALLBACK ControlsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  HWND edit = GetDlgItem(dialog, 201);
  switch (message) {
    case WM_INITDIALOG:
      g_dialog.CaretOnAtStart = ((CustEditData *)GetWindowLongPtrA(edit, 0))->CaretOn;
      // A dialog hands its font to the controls before WM_INITDIALOG, so the edit must already
      // hold it here, in place of its default.
      g_dialog.FontFromDialog = ((CustEditData *)GetWindowLongPtrA(edit, 0))->Font ==
                                (HFONT)SendMessageA(dialog, WM_GETFONT, 0, 0);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == 202 && HIWORD(wParam) == BN_CLICKED) g_dialog.ButtonClicks++;
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, LOWORD(wParam));
      return TRUE;
    case kCheck: {
      const CustEditData *data = (const CustEditData *)GetWindowLongPtrA(edit, 0);
      g_dialog.Text = data->Text;
      g_dialog.CursX = data->CursX;
      // The button's notification is posted behind this message.
      PostMessageA(dialog, WM_COMMAND, IDOK, 0);
      return TRUE;
    }
  }
  return FALSE;
}

// The messages are posted, not sent, so that the modal loop fetches them and the dialog manager
// sees them first; a sent arrow key would bypass it. The queue keeps their order: "ac", Left, then
// b between the two gives "abc" with the caret at 2.
void WorkTheDialog(HWND dialog) {
  HWND edit = GetDlgItem(dialog, 201), button = GetDlgItem(dialog, 202);
  PostMessageA(edit, WM_CHAR, 'q', 1);  // before the click: swallowed
  PostMessageA(edit, WM_MOUSEACTIVATE, (WPARAM)dialog, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  PostMessageA(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 5));
  PostMessageA(edit, WM_LBUTTONUP, 0, MAKELPARAM(2, 5));
  for (char c : std::string("ac")) PostMessageA(edit, WM_CHAR, (unsigned char)c, 1);
  PostMessageA(edit, WM_KEYDOWN, VK_LEFT, 1);
  PostMessageA(edit, WM_CHAR, 'b', 1);
  PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  PostMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  PostMessageA(dialog, kCheck, 0, 0);
}

void RunControlsDialog(void *) {
  DialogBoxParamA(GetModuleHandleA(nullptr), "CUSTCONTROLSDIALOG", nullptr, ControlsDialogProc, 0);
}

TEST_F(CustEditTest, WorkInADialogTemplateThatNamesThem) {
  // The dialog procedure can reach its results only through the global, so it is reset to the
  // defaults before the run.
  g_dialog = DialogResult();
  ScriptRun run = RunWithDialogs(RunControlsDialog, nullptr, {{"Custom controls", WorkTheDialog}});
  // These two come first and stop the test, because without a completed run the record below holds
  // just its defaults.
  ASSERT_EQ(1, run.StepsDone);
  ASSERT_EQ(0, run.TimedOut);
  EXPECT_EQ(0, g_dialog.CaretOnAtStart) << "the dialog's focus does not start the input";
  EXPECT_EQ(1, g_dialog.FontFromDialog);
  EXPECT_EQ("abc", g_dialog.Text) << "the arrow reached the field, not the dialog's navigation";
  EXPECT_EQ(2, g_dialog.CursX);
  EXPECT_EQ(1, g_dialog.ButtonClicks);
}

}  // namespace
