/*
 * Drives a live About box with mouse messages, keys and timers and reads back its fonts, colours,
 * pixels and capture. The fixture opens the dialog modeless and swaps OpenHomePage for a recorder,
 * so a click adds to OpenCalls where a browser would start. As the link posts its notifications,
 * the queue has to be drained after an input before the result can be checked. Steps that block in
 * a loop of their own, the system menu's or a modal dialog's, are answered from a timer set
 * beforehand.
 */
#include "about_dialog.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_state.h"
#include "resource.h"

namespace {

struct OpenCall {
  HWND Owner;
  // A copy, because OnLinkReleased passes a buffer on its own stack.
  std::string Address;
};
std::vector<OpenCall> OpenCalls;

void RecordOpen(HWND owner, const char *address) { OpenCalls.push_back({owner, address}); }

void PumpMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

int Underlined(HWND control) {
  HFONT font = (HFONT)SendMessageA(control, WM_GETFONT, 0, 0);
  LOGFONTA logFont = {};
  GetObjectA(font ? (HGDIOBJ)font : GetStockObject(SYSTEM_FONT), sizeof logFont, &logFont);
  return logFont.lfUnderline;
}

COLORREF StaticTextColor(HWND dialog, HWND control) {
  HDC dc = CreateCompatibleDC(nullptr);
  // A colour neither link state uses, so a result of (1, 2, 3) would show that no colour was set.
  SetTextColor(dc, RGB(1, 2, 3));
  SendMessageA(dialog, WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)control);
  COLORREF color = GetTextColor(dc);
  DeleteDC(dc);
  return color;
}

class AboutDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadProgramStrings(GetModuleHandleA(nullptr));
    OpenCalls.clear();
    // Replaced before a click can happen, so that no test of this fixture starts a browser.
    OpenHomePage = RecordOpen;
    dialog_ = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_ABOUTBOX), nullptr,
                                 AboutDlgProc, 0);
    ASSERT_NE(nullptr, dialog_);
    ShowWindow(dialog_, SW_SHOW);
    UpdateWindow(dialog_);
    PumpMessages();
    link_ = GetDlgItem(dialog_, IDC_ABOUT_LINK);
    ASSERT_NE(nullptr, link_);
  }
  void TearDown() override {
    // The release sends the link WM_CAPTURECHANGED, so it is done while the link still exists.
    if (GetCapture()) ReleaseCapture();
    // Tests that destroy the dialog themselves leave null here, on which DestroyWindow just fails.
    DestroyWindow(dialog_);
    PumpMessages();
  }
  void Mouse(UINT message, int x, int y) {
    // Coordinates are the link's own client ones; a negative one is packed into 16 bits and
    // restored by the sign extension in OnLinkMouseMove.
    SendMessageA(link_, message, 0, MAKELPARAM(x, y));
    PumpMessages();
  }
  HWND dialog_ = nullptr;
  HWND link_ = nullptr;
};

TEST_F(AboutDialogTest, TextBoxHoldsThreeLinesAndIsReadOnly) {
  char text[1024] = "";
  GetDlgItemTextA(dialog_, IDC_ABOUT_TEXT, text, sizeof text);
  EXPECT_EQ(std::string("Quendrel\r\n") + ABOUT_NOTICE + "\r\nVersion  1. 0. 0. 0\r\n", text);
  EXPECT_TRUE(GetWindowLongA(GetDlgItem(dialog_, IDC_ABOUT_TEXT), GWL_STYLE) & ES_READONLY);
  char address[256] = "";
  GetWindowTextA(link_, address, sizeof address);
  EXPECT_STREQ(QUENDREL_HOME_PAGE, address);
  EXPECT_TRUE(GetWindowLongA(link_, GWL_STYLE) & SS_NOTIFY);
}

TEST_F(AboutDialogTest, LinkTurnsHotWhileThePointerIsOverIt) {
  struct Step {
    int X, Y;
    LONG State;
    int Underlined;
    COLORREF Color;
  };
  const Step steps[] = {
      {2, 2, LINK_STATE_HOT, 1, RGB(0, 0, 255)},        // onto the link
      {5, 3, LINK_STATE_HOT, 1, RGB(0, 0, 255)},        // still on it
      {-30, -30, LINK_STATE_NORMAL, 0, RGB(0, 0, 192)}, // first move outside
      {3, 3, LINK_STATE_HOT, 1, RGB(0, 0, 255)},        // and back
      {2000, 5, LINK_STATE_NORMAL, 0, RGB(0, 0, 192)},
  };
  EXPECT_EQ(LINK_STATE_NORMAL, LinkState);
  EXPECT_EQ(RGB(0, 0, 192), StaticTextColor(dialog_, link_));
  // The steps build on each other: one starts from the look and the capture that the step before
  // it left.
  for (const Step &s : steps) {
    Mouse(WM_MOUSEMOVE, s.X, s.Y);
    EXPECT_EQ(s.State, LinkState) << s.X << "," << s.Y;
    EXPECT_EQ(s.Underlined, Underlined(link_)) << s.X << "," << s.Y;
    EXPECT_EQ(s.State == LINK_STATE_HOT, GetCapture() == link_) << s.X << "," << s.Y;
    EXPECT_EQ(s.Color, StaticTextColor(dialog_, link_)) << s.X << "," << s.Y;
  }
  // Other statics keep the dialog's own colouring.
  COLORREF editColor = StaticTextColor(dialog_, GetDlgItem(dialog_, IDC_ABOUT_TEXT));
  EXPECT_NE(RGB(0, 0, 192), editColor);
  EXPECT_NE(RGB(0, 0, 255), editColor);
}

TEST_F(AboutDialogTest, AClickOpensTheHomePageOnceAtTheRelease) {
  Mouse(WM_MOUSEMOVE, 2, 2);
  Mouse(WM_LBUTTONDOWN, 2, 2);
  EXPECT_EQ(0u, OpenCalls.size()) << "opened at the press";
  EXPECT_EQ(link_, GetCapture());
  Mouse(WM_LBUTTONUP, 2, 2);
  ASSERT_EQ(1u, OpenCalls.size());
  EXPECT_EQ(dialog_, OpenCalls[0].Owner);
  EXPECT_EQ(QUENDREL_HOME_PAGE, OpenCalls[0].Address);
  EXPECT_EQ(LINK_STATE_NORMAL, LinkState);
  EXPECT_EQ(0, Underlined(link_));
  EXPECT_EQ(nullptr, GetCapture());
}

TEST_F(AboutDialogTest, DraggingOffBeforeTheReleaseOpensNothing) {
  // The press alone takes the capture, so the move to x = -40 counts as leaving and gives it up.
  // Were the capture not held, the same move would turn the link hot.
  Mouse(WM_LBUTTONDOWN, 2, 2);
  Mouse(WM_MOUSEMOVE, -40, 2);
  EXPECT_EQ(nullptr, GetCapture());
  EXPECT_EQ(LINK_STATE_NORMAL, LinkState);
  EXPECT_EQ(0u, OpenCalls.size());
}

// Looks of the link seen while the system menu's loop holds the capture.
struct LookInMenuLoop {
  HWND Link;
  LONG State;
  int Underlined;
  int Seen;
};
// A timer procedure gets no pointer of its own, so the link goes in and the findings come out
// through this global.
LookInMenuLoop MenuLoopLook;

void CALLBACK LookAndCloseMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  MenuLoopLook.Seen = 1;
  MenuLoopLook.State = LinkState;
  MenuLoopLook.Underlined = Underlined(MenuLoopLook.Link);
  // Ends the menu's loop, which lets the blocked WM_SYSCOMMAND call return to the test.
  EndMenu();
}

TEST_F(AboutDialogTest, TheLinkTurnsNormalWhenAnotherWindowTakesTheCapture) {
  // Another window of the program takes the mouse.
  Mouse(WM_MOUSEMOVE, 2, 2);
  ASSERT_EQ(LINK_STATE_HOT, LinkState);
  // Sends the link WM_CAPTURECHANGED with the dialog as the new holder.
  SetCapture(dialog_);
  PumpMessages();
  EXPECT_EQ(LINK_STATE_NORMAL, LinkState);
  EXPECT_EQ(0, Underlined(link_));
  EXPECT_EQ(RGB(0, 0, 192), StaticTextColor(dialog_, link_));
  ReleaseCapture();
  // The next move over the link makes it hot again.
  Mouse(WM_MOUSEMOVE, 3, 3);
  EXPECT_EQ(LINK_STATE_HOT, LinkState);
  EXPECT_EQ(link_, GetCapture());

  // Alt+Space: the system menu's loop takes the capture while it is open.
  MenuLoopLook = {link_, -1, -1, 0};
  // Set before the menu opens, because the SendMessageA below does not return while the menu's
  // loop runs; that loop dispatches the timer.
  UINT_PTR timer = SetTimer(nullptr, 0, 50, LookAndCloseMenu);
  SendMessageA(dialog_, WM_SYSCOMMAND, SC_KEYMENU, ' ');
  PumpMessages();
  if (!MenuLoopLook.Seen) {
    // The timer may still be pending and would otherwise fire in a later test.
    KillTimer(nullptr, timer);
    GTEST_SKIP() << "the system menu did not open";
  }
  EXPECT_EQ(LINK_STATE_NORMAL, MenuLoopLook.State);
  EXPECT_EQ(0, MenuLoopLook.Underlined);
  EXPECT_EQ(LINK_STATE_NORMAL, LinkState);
  EXPECT_NE(link_, GetCapture());
}

TEST_F(AboutDialogTest, OtherNotificationsOfTheLinkDoNothing) {
  SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(IDC_ABOUT_LINK, STN_DBLCLK), (LPARAM)link_);
  PumpMessages();
  EXPECT_EQ(0u, OpenCalls.size());
  EXPECT_TRUE(IsWindow(dialog_));
}

// The pixels of the dialog's client area along the link's window rectangle.
std::vector<COLORREF> PixelsAroundLink(HWND dialog, HWND link) {
  RECT bounds;
  GetWindowRect(link, &bounds);
  MapWindowPoints(nullptr, dialog, (POINT *)&bounds, 2);
  std::vector<COLORREF> pixels;
  HDC dc = GetDC(dialog);
  for (int x = bounds.left; x < bounds.right; x++) {
    pixels.push_back(GetPixel(dc, x, bounds.top));
    // The bottom edge of a RECT lies outside it, so the last row is bottom - 1.
    pixels.push_back(GetPixel(dc, x, bounds.bottom - 1));
  }
  ReleaseDC(dialog, dc);
  return pixels;
}

TEST_F(AboutDialogTest, PressDrawsAFocusRectangleThatTheReleaseRemoves) {
  std::vector<COLORREF> before = PixelsAroundLink(dialog_, link_);
  Mouse(WM_LBUTTONDOWN, 2, 2);
  EXPECT_NE(before, PixelsAroundLink(dialog_, link_));
  Mouse(WM_LBUTTONUP, 2, 2);
  // The release invalidated the link; it is painted now so that the pixels read next are the
  // settled ones.
  UpdateWindow(link_);
  EXPECT_EQ(before, PixelsAroundLink(dialog_, link_));
}

// A key to the control with the focus, taken as a modal dialog's loop
// takes it: the dialog manager first.
void DialogKey(HWND dialog, WPARAM key) {
  HWND focus = GetFocus();
  // Posted so that the loop below can offer it to the dialog manager, which a sent message would
  // bypass.
  PostMessageA(focus, WM_KEYDOWN, key, 1);
  PostMessageA(focus, WM_KEYUP, key, 0xC0000001);
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    // True means the dialog manager has dealt with the message, and dispatching it again would
    // handle the key twice.
    if (IsDialogMessageA(dialog, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// The link's pixels as the screen shows them.
std::vector<COLORREF> LinkPixels(HWND link) {
  RECT client;
  GetClientRect(link, &client);
  UpdateWindow(link);
  std::vector<COLORREF> pixels;
  HDC dc = GetDC(link);
  for (int y = 0; y < client.bottom; y++)
    for (int x = 0; x < client.right; x++) pixels.push_back(GetPixel(dc, x, y));
  ReleaseDC(link, dc);
  return pixels;
}

TEST_F(AboutDialogTest, TabReachesTheLinkAndEnterOpensTheHomePage) {
  std::vector<COLORREF> unfocused = LinkPixels(link_);
  // The text box comes just before the link in the tab order, so one Tab is enough.
  SetFocus(GetDlgItem(dialog_, IDC_ABOUT_TEXT));
  DialogKey(dialog_, VK_TAB);
  ASSERT_EQ(link_, GetFocus());
  EXPECT_NE(unfocused, LinkPixels(link_)) << "no focus frame";
  // The link answers WM_GETDLGCODE with DLGC_WANTMESSAGE for Enter, which keeps the dialog manager
  // from pressing the default button.
  DialogKey(dialog_, VK_RETURN);
  ASSERT_EQ(1u, OpenCalls.size());
  EXPECT_EQ(QUENDREL_HOME_PAGE, OpenCalls[0].Address);
  EXPECT_TRUE(IsWindowVisible(dialog_)) << "Enter pressed OK instead";
  // On round to OK, where Enter closes the box as before.
  DialogKey(dialog_, VK_TAB);
  EXPECT_EQ(GetDlgItem(dialog_, IDOK), GetFocus());
  EXPECT_EQ(unfocused, LinkPixels(link_));
  EXPECT_EQ(1u, OpenCalls.size());
}

TEST_F(AboutDialogTest, DestroyingTheDialogUndoesTheLink) {
  HyperlinkData *link = (HyperlinkData *)GetWindowLongPtrA(link_, GWLP_USERDATA);
  ASSERT_NE(nullptr, link);
  // Copied out now, since the record is freed with the control.
  HFONT underlined = link->UnderlinedFont;
  // GetObjectType gives 0 for a handle that is no object, so the font must first be shown to be
  // alive for the check at the end to mean anything.
  ASSERT_EQ(OBJ_FONT, (int)GetObjectType(underlined));
  DestroyWindow(dialog_);
  dialog_ = nullptr;
  EXPECT_EQ(0, (int)GetObjectType(underlined)) << "the underlined font was not deleted";
}

TEST_F(AboutDialogTest, DestroyingTheDialogDeletesTheBanner) {
  HGDIOBJ banner = (HGDIOBJ)SendDlgItemMessageA(dialog_, IDC_ABOUT_BANNER, STM_GETIMAGE, IMAGE_BITMAP, 0);
  ASSERT_EQ(OBJ_BITMAP, (int)GetObjectType(banner));
  DestroyWindow(dialog_);
  dialog_ = nullptr;
  EXPECT_EQ(0, (int)GetObjectType(banner)) << "the banner's bitmap outlives the About box";
}

struct CloseCase {
  UINT Message;
  WPARAM WParam;
  INT_PTR Result;
};
// Read by the timer procedure, so it is set before the timer starts.
CloseCase PendingClose;

void CALLBACK CloseAboutBox(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = FindWindowA("#32770", "About");
  // The timer repeats until the box is there; it is killed once the box has been found.
  if (!dialog) return;
  KillTimer(nullptr, timer);
  PostMessageA(dialog, PendingClose.Message, PendingClose.WParam, 0);
}

TEST(AboutDialogModal, EndsWithOkOrCancel) {
  LoadProgramStrings(GetModuleHandleA(nullptr));
  const CloseCase cases[] = {
      {WM_COMMAND, IDOK, IDOK},
      {WM_COMMAND, IDCANCEL, IDCANCEL},
      {WM_CLOSE, 0, IDCANCEL},  // the close box
  };
  for (const CloseCase &c : cases) {
    PendingClose = c;
    // DialogBoxParamA blocks in its own loop until EndDialog, so the closing message has to come
    // from a timer set beforehand.
    SetTimer(nullptr, 0, 20, CloseAboutBox);
    INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_ABOUTBOX),
                                     nullptr, AboutDlgProc, 0);
    EXPECT_EQ(c.Result, result) << "message " << c.Message;
  }
}

}  // namespace
