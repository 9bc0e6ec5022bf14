#include "mixer_panel.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "cust_slider.h"
#include "cust_spinner.h"
#include "program_state.h"
#include "resource.h"
#include "test_host.h"
#include "view_classes.h"

namespace {

// The panel's height inside the bottom frame of the main window, and wide
// enough for every control.
constexpr int kPanelWidth = 800;
constexpr int kPanelHeight = 102;

class MixerPanelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    ASSERT_TRUE(RegisterViewClassesForTest());
    RegisterCustSliderCtrl(instance);
    RegisterCustSpinnerCtrl(instance);
    // The main window's interface font, 10 points at 96 dots per inch.
    LOGFONTA font = {};
    font.lfHeight = -13;
    font.lfWeight = FW_NORMAL;
    lstrcpyA(font.lfFaceName, "MS Sans Serif");
    UiFont = CreateFontIndirectA(&font);
  }
  void SetUp() override {
    host_ = new TestHost(kPanelWidth, kPanelHeight);
    MainWindow = host_->Parent();
    panel_ = host_->AddChild(MixerClassName, 0, 0, kPanelWidth, kPanelHeight, 0,
                             WS_CHILD | WS_VISIBLE, "Quendrel");
    ASSERT_NE(nullptr, panel_);
    host_->TakeNotifications();
  }
  void TearDown() override {
    delete host_;
    MainWindow = nullptr;
  }
  // What a user's click at the middle of a control sends it.
  static void Click(HWND control) {
    RECT r;
    GetClientRect(control, &r);
    LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
    SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(control, WM_LBUTTONUP, 0, at);
  }
  // The menu commands the panel sent the main window.
  std::vector<int> CommandsSent() {
    std::vector<int> ids;
    for (const HostNotification &n : host_->TakeNotifications()) ids.push_back(n.Id);
    return ids;
  }
  TestHost *host_ = nullptr;
  HWND panel_ = nullptr;
};

enum ControlKind { kLabel, kFader, kSpinner, kRadio, kPush };

struct Expected {
  ControlKind Kind;
  int Id;
  const char *Text;
  int X, Y, Width, Height;
};

std::string ClassOf(HWND window) {
  char name[64] = "";
  GetClassNameA(window, name, sizeof name);
  return name;
}

TEST_F(MixerPanelTest, MakesItsControlsInTheirOrderWithTheirIdsPlacesAndStyles) {
  // The height of "M" in the interface font sets the rows of the right-hand column.
  HDC screen = GetDC(nullptr);
  HGDIOBJ previous = SelectObject(screen, UiFont);
  SIZE letter;
  GetTextExtentPoint32A(screen, "M", 1, &letter);
  SelectObject(screen, previous);
  ReleaseDC(nullptr, screen);
  ASSERT_EQ(letter.cy, MixerLetterSize.cy);
  ASSERT_EQ(letter.cx, MixerLetterSize.cx);
  const int cy = letter.cy;

  std::vector<Expected> expected = {
      {kLabel, 45200, "Input chan:", 4, 4, 150, cy},
      {kLabel, 45201, "Fader", 4, (kPanelHeight - cy) / 2, 150, cy},
      {kLabel, 45202, "Output chan:", 4, 82, 150, cy},
  };
  for (int i = 0; i < 8; i++) {
    expected.push_back({kFader, 45000 + i, "100", 80 + 54 * i, 20, 50, 62});
    // A spinner's window text is the number it shows.
    expected.push_back({kSpinner, 45100 + i, "1", 80 + 54 * i, 0, 50, 20});
    expected.push_back({kSpinner, 45200 + i, "1", 80 + 54 * i, 82, 50, 20});
  }
  expected.push_back({kLabel, 45203, "No. of channels in mix", 548, 4, 150, cy});
  expected.push_back({kSpinner, 45250, "1", 548, 8 + cy, 50, 20});
  expected.push_back({kRadio, 45500, "8 bit", 648, 8 + cy, 100, 12});
  expected.push_back({kRadio, 45501, "16 bit", 648, 24 + cy, 100, 12});
  expected.push_back({kPush, 45200, "Mix", 548, 32 + cy, 100, 25});

  // Children come in z-order, which is the order they were made in.
  HWND child = GetWindow(panel_, GW_CHILD);
  for (size_t n = 0; n < expected.size(); n++, child = GetWindow(child, GW_HWNDNEXT)) {
    const Expected &e = expected[n];
    ASSERT_NE(nullptr, child) << "control " << n << " is missing";
    const std::string at = "control " + std::to_string(n) + " (" + e.Text + ")";
    const char *classes[] = {"STATIC", "CustSliderCtrl", "CustSpinnerCtrl", "BUTTON", "BUTTON"};
    EXPECT_STRCASEEQ(classes[e.Kind], ClassOf(child).c_str()) << at;
    EXPECT_EQ(e.Id, GetDlgCtrlID(child)) << at;
    char text[64] = "";
    GetWindowTextA(child, text, sizeof text);
    EXPECT_STREQ(e.Text, text) << at;
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, panel_, (POINT *)&r, 2);
    EXPECT_EQ(e.X, r.left) << at;
    EXPECT_EQ(e.Y, r.top) << at;
    EXPECT_EQ(e.Width, r.right - r.left) << at;
    EXPECT_EQ(e.Height, r.bottom - r.top) << at;

    const LONG style = GetWindowLongA(child, GWL_STYLE);
    const LONG exStyle = GetWindowLongA(child, GWL_EXSTYLE);
    EXPECT_TRUE(style & WS_VISIBLE) << at;
    // With no WS_GROUP anywhere the two radio buttons are one group.
    EXPECT_FALSE(style & WS_GROUP) << at;
    EXPECT_EQ(e.Kind != kFader, IsWindowEnabled(child) != 0) << at;
    switch (e.Kind) {
      case kLabel:
        EXPECT_EQ(WS_EX_TRANSPARENT, exStyle & WS_EX_TRANSPARENT) << at;
        EXPECT_EQ(SS_LEFT, style & SS_TYPEMASK) << at;
        EXPECT_FALSE(style & SS_NOTIFY) << at;
        EXPECT_EQ((LRESULT)UiFont, SendMessageA(child, WM_GETFONT, 0, 0)) << at;
        break;
      case kRadio:
      case kPush:
        EXPECT_EQ(e.Kind == kRadio ? BS_AUTORADIOBUTTON : BS_DEFPUSHBUTTON, style & BS_TYPEMASK)
            << at;
        EXPECT_EQ(0, exStyle & ~WS_EX_NOPARENTNOTIFY) << at;
        EXPECT_EQ(0, SendMessageA(child, WM_GETFONT, 0, 0)) << at;  // the system's font
        break;
      default:
        break;
    }
  }
  EXPECT_EQ(nullptr, child) << "more controls than laid down";

  // The handles the main window uses are these controls.
  EXPECT_EQ(45000, GetDlgCtrlID(MixerFaders[0]));
  EXPECT_EQ(45107, GetDlgCtrlID(MixerInSpinners[7]));
  EXPECT_EQ(45207, GetDlgCtrlID(MixerOutSpinners[7]));
  EXPECT_EQ(45250, GetDlgCtrlID(MixerChannelSpinner));
  EXPECT_EQ(45500, GetDlgCtrlID(Mixer8BitButton));
  EXPECT_EQ(45501, GetDlgCtrlID(Mixer16BitButton));
  EXPECT_STRCASEEQ("BUTTON", ClassOf(MixerMixButton).c_str());
  EXPECT_EQ(45203, GetDlgCtrlID(MixerLabels[3]));
}

TEST_F(MixerPanelTest, BeforeAnyFileEveryStripReadsOneAtFullAndTheMixHasEightBits) {
  for (int i = 0; i < MIX_STRIP_COUNT; i++) {
    for (HWND spinner : {MixerInSpinners[i], MixerOutSpinners[i]}) {
      EXPECT_EQ(0, SendMessageA(spinner, CSPM_GETMIN, 0, 0)) << i;
      EXPECT_EQ(1, SendMessageA(spinner, CSPM_GETMAX, 0, 0)) << i;
    }
  }
  EXPECT_EQ(1, SendMessageA(MixerChannelSpinner, CSPM_GETMIN, 0, 0));
  EXPECT_EQ(2, SendMessageA(MixerChannelSpinner, CSPM_GETMAX, 0, 0));
  EXPECT_EQ(1, SendMessageA(MixerChannelSpinner, CSPM_GETVALUE, 0, 0));
  EXPECT_EQ(BST_CHECKED, SendMessageA(Mixer8BitButton, BM_GETCHECK, 0, 0));
  EXPECT_EQ(BST_UNCHECKED, SendMessageA(Mixer16BitButton, BM_GETCHECK, 0, 0));

  EXPECT_EQ(8, GetMixBits());
  MixStrip strips[MIX_STRIP_COUNT];
  memset(strips, 0xA5, sizeof strips);
  GetMixStrips(strips);
  for (int i = 0; i < MIX_STRIP_COUNT; i++) {
    EXPECT_EQ(100, strips[i].FaderPos) << i;
    EXPECT_EQ(1, strips[i].InChannel) << i;
    EXPECT_EQ(1, strips[i].OutChannel) << i;
  }
}

TEST_F(MixerPanelTest, GetMixStripsReadsEveryStripDisabledOrNot) {
  for (int i = 0; i < MIX_STRIP_COUNT; i++) {
    SendMessageA(MixerInSpinners[i], CSPM_SETVALUE, 7 - i, 0);
    SendMessageA(MixerOutSpinners[i], CSPM_SETVALUE, i % 2, 0);
    if (i >= 3) {
      EnableWindow(MixerInSpinners[i], FALSE);
      EnableWindow(MixerOutSpinners[i], FALSE);
    }
  }
  // A value set beyond the range is read as it stands.
  SendMessageA(MixerInSpinners[2], CSPM_SETVALUE, (WPARAM)-3, 0);
  MixStrip strips[MIX_STRIP_COUNT];
  GetMixStrips(strips);
  for (int i = 0; i < MIX_STRIP_COUNT; i++) {
    EXPECT_EQ(i == 2 ? -3 : 7 - i, strips[i].InChannel) << i;
    EXPECT_EQ(i % 2, strips[i].OutChannel) << i;
    EXPECT_EQ(100, strips[i].FaderPos) << i;
  }
}

TEST_F(MixerPanelTest, ClickingABitButtonChoosesTheMixWidthAndSendsNoCommand) {
  Click(Mixer16BitButton);
  EXPECT_EQ(BST_UNCHECKED, SendMessageA(Mixer8BitButton, BM_GETCHECK, 0, 0));
  EXPECT_EQ(16, GetMixBits());
  Click(Mixer8BitButton);
  EXPECT_EQ(BST_UNCHECKED, SendMessageA(Mixer16BitButton, BM_GETCHECK, 0, 0));
  EXPECT_EQ(8, GetMixBits());
  // Neither checked (as no user can leave it) reads as 16 bits.
  SendMessageA(Mixer8BitButton, BM_SETCHECK, BST_UNCHECKED, 0);
  EXPECT_EQ(16, GetMixBits());
  EXPECT_TRUE(CommandsSent().empty());
}

TEST_F(MixerPanelTest, TheMixButtonSendsTheMixCommandOfTheChannelCount) {
  struct Case {
    int Channels;  // shown by the channel-count spinner
    int Command;
  } cases[] = {
      {1, IDM_MIX_MONO},
      {2, IDM_MIX_STEREO},
      // Values no user can set still make a mono mix.
      {0, IDM_MIX_MONO},
      {3, IDM_MIX_MONO},
  };
  for (const Case &c : cases) {
    SendMessageA(MixerChannelSpinner, CSPM_SETVALUE, (WPARAM)c.Channels, 0);
    Click(MixerMixButton);
    EXPECT_EQ(std::vector<int>{c.Command}, CommandsSent()) << c.Channels;
  }
  // The other controls sharing the Mix button's id send nothing.
  Click(MixerLabels[0]);
  Click(MixerOutSpinners[0]);
  EXPECT_TRUE(CommandsSent().empty());
}

TEST_F(MixerPanelTest, LabelsAndBitButtonsDrawTheirTextStraightOnTheGreyPanel) {
  HDC dc = CreateCompatibleDC(nullptr);
  SetBkMode(dc, OPAQUE);
  EXPECT_EQ((LRESULT)GetStockObject(NULL_BRUSH),
            SendMessageA(panel_, WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)MixerLabels[0]));
  EXPECT_EQ(TRANSPARENT, GetBkMode(dc));
  DeleteDC(dc);

  InvalidateRect(host_->Parent(), nullptr, TRUE);
  UpdateWindow(host_->Parent());
  PumpMessages();
  const int cy = MixerLetterSize.cy;
  struct Probe {
    const char *Where;
    int X, Y;
  } clear[] = {
      // Inside a control's rectangle, past its text.
      {"the first label, between the first two strips", 132, 4 + cy / 2},
      {"the channel label, right of its text", 548 + 140, 4 + cy / 2},
      {"the 8 bit button, right of its text", 648 + 90, 8 + cy + 6},
      {"the 16 bit button, right of its text", 648 + 90, 24 + cy + 6},
  };
  for (const Probe &p : clear)
    EXPECT_EQ(RGB(128, 128, 128), ClientPixel(panel_, p.X, p.Y)) << p.Where;

  // The labels' text is there, in black.
  int black = 0;
  for (int y = 4; y < 4 + cy; y++)
    for (int x = 4; x < 80; x++) black += ClientPixel(panel_, x, y) == RGB(0, 0, 0);
  EXPECT_GT(black, 10);
}

// The panel as the program holds it once a stereo 16-bit file is open:
// strips 0 and 1 in use, the others disabled.
class MixerPanelKeyboardTest : public MixerPanelTest {
 protected:
  void SetUp() override {
    MixerPanelTest::SetUp();
    MixerPanelWindow = panel_;
    for (int i = 0; i < MIX_STRIP_COUNT; i++) {
      EnableWindow(MixerFaders[i], i < 2);
      EnableWindow(MixerInSpinners[i], i < 2);
      EnableWindow(MixerOutSpinners[i], i < 2);
    }
    SetForegroundWindow(host_->Parent());
    SetFocus(host_->Parent());
  }
  void TearDown() override {
    HoldShift(false);
    MixerPanelWindow = nullptr;
    MixerPanelTest::TearDown();
  }
  static void HoldShift(bool held) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = held ? 0x80 : 0;
    SetKeyboardState(keys);
  }
  // A key pressed where the focus is, taken as the program's message loop
  // takes it: the panel's navigation first, else translated and dispatched.
  static void Press(WPARAM key, bool shift = false) {
    HoldShift(shift);
    PostMessageA(GetFocus(), WM_KEYDOWN, key, 1);
    PostMessageA(GetFocus(), WM_KEYUP, key, 0xC0000001);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (MixerPanelKey(&message)) continue;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    HoldShift(false);
  }
  static std::string Name(HWND window) {
    for (int i = 0; i < MIX_STRIP_COUNT; i++) {
      if (window == MixerInSpinners[i]) return "in" + std::to_string(i);
      if (window == MixerFaders[i]) return "fader" + std::to_string(i);
      if (window == MixerOutSpinners[i]) return "out" + std::to_string(i);
    }
    if (window == MixerChannelSpinner) return "channels";
    if (window == Mixer8BitButton) return "8 bit";
    if (window == Mixer16BitButton) return "16 bit";
    if (window == MixerMixButton) return "Mix";
    return "other";
  }
};

// Tab from the main window enters the panel at its first control and goes
// on in reading order, over the disabled strips, round again after Mix;
// Shift+Tab goes back the same way.
TEST_F(MixerPanelKeyboardTest, TabAndShiftTabFollowTheReadingOrder) {
  const std::vector<std::string> order = {"in0",     "fader0", "out0",  "in1", "fader1",
                                          "out1",    "channels", "8 bit", "Mix", "in0"};
  std::vector<std::string> forward;
  for (size_t i = 0; i < order.size(); i++) {
    Press(VK_TAB);
    forward.push_back(Name(GetFocus()));
  }
  EXPECT_EQ(order, forward);

  SetFocus(host_->Parent());
  std::vector<std::string> backward;
  for (size_t i = 0; i < order.size(); i++) {
    Press(VK_TAB, true);
    backward.push_back(Name(GetFocus()));
  }
  const std::vector<std::string> reversed = {"Mix",  "8 bit", "channels", "out1", "fader1",
                                             "in1",  "out0",  "fader0",   "in0",  "Mix"};
  EXPECT_EQ(reversed, backward);
  EXPECT_TRUE(CommandsSent().empty());

  // With every strip in use the order runs through all eight.
  for (int i = 0; i < MIX_STRIP_COUNT; i++) {
    EnableWindow(MixerFaders[i], TRUE);
    EnableWindow(MixerInSpinners[i], TRUE);
    EnableWindow(MixerOutSpinners[i], TRUE);
  }
  SetFocus(MixerOutSpinners[6]);
  Press(VK_TAB);
  EXPECT_EQ("in7", Name(GetFocus()));
  Press(VK_TAB);
  EXPECT_EQ("fader7", Name(GetFocus()));
}

// Where the focus is shows: the spinners' and faders' dotted frames, the
// buttons' own focus marks.
TEST_F(MixerPanelKeyboardTest, TheFocusIsShownWhereverTabTakesIt) {
  Press(VK_TAB);
  const CustSpinnerData *spinner =
      (const CustSpinnerData *)GetWindowLongPtrA(MixerInSpinners[0], 0);
  EXPECT_EQ(1, spinner->FocusShown);
  Press(VK_TAB);
  EXPECT_EQ(0, spinner->FocusShown);
  EXPECT_EQ(1, ((const CustSliderData *)GetWindowLongPtrA(MixerFaders[0], 0))->FocusShown);
  SetFocus(MixerChannelSpinner);
  Press(VK_TAB);
  EXPECT_TRUE(SendMessageA(Mixer8BitButton, BM_GETSTATE, 0, 0) & BST_FOCUS);
  Press(VK_TAB);
  EXPECT_TRUE(SendMessageA(MixerMixButton, BM_GETSTATE, 0, 0) & BST_FOCUS);
}

// The bit buttons are one stop, on the checked one; the arrows move between
// them and check the one they reach, never onto a disabled one.
TEST_F(MixerPanelKeyboardTest, TheArrowsChooseBetweenTheBitButtons) {
  SendMessageA(Mixer16BitButton, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageA(Mixer8BitButton, BM_SETCHECK, BST_UNCHECKED, 0);
  SetFocus(MixerChannelSpinner);
  Press(VK_TAB);
  EXPECT_EQ("16 bit", Name(GetFocus()));
  Press(VK_TAB, true);
  EXPECT_EQ("channels", Name(GetFocus()));
  Press(VK_TAB);
  struct Step {
    WPARAM Key;
    const char *Focus;
    int Bits;
  };
  const Step steps[] = {{VK_UP, "8 bit", 8},    {VK_UP, "8 bit", 8},   {VK_DOWN, "16 bit", 16},
                        {VK_LEFT, "8 bit", 8},  {VK_RIGHT, "16 bit", 16}};
  for (const Step &step : steps) {
    Press(step.Key);
    EXPECT_EQ(step.Focus, Name(GetFocus())) << "key " << step.Key;
    EXPECT_EQ(step.Bits, GetMixBits()) << "key " << step.Key;
  }
  Press(VK_TAB);
  EXPECT_EQ("Mix", Name(GetFocus()));
  // An 8-bit file greys "16 bit": the arrows stay on "8 bit".
  SendMessageA(Mixer8BitButton, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageA(Mixer16BitButton, BM_SETCHECK, BST_UNCHECKED, 0);
  EnableWindow(Mixer16BitButton, FALSE);
  SetFocus(Mixer8BitButton);
  Press(VK_DOWN);
  EXPECT_EQ("8 bit", Name(GetFocus()));
  EXPECT_EQ(8, GetMixBits());
  EXPECT_TRUE(CommandsSent().empty());
}

// Enter on Mix mixes as a click does; Enter elsewhere and Space on Mix as a
// button takes it.
TEST_F(MixerPanelKeyboardTest, EnterOnMixMixes) {
  SendMessageA(MixerChannelSpinner, CSPM_SETVALUE, 2, 0);
  SetFocus(MixerMixButton);
  Press(VK_RETURN);
  EXPECT_EQ(std::vector<int>{IDM_MIX_STEREO}, CommandsSent());
  Press(VK_SPACE);
  EXPECT_EQ(std::vector<int>{IDM_MIX_STEREO}, CommandsSent()) << "Space presses the button";
  SetFocus(MixerChannelSpinner);
  Press(VK_RETURN);
  SetFocus(Mixer8BitButton);
  Press(VK_RETURN);
  EXPECT_TRUE(CommandsSent().empty());
}

// A fader and a spinner reached by Tab take their keys, and the mix reads
// what they were set to.
TEST_F(MixerPanelKeyboardTest, TheKeysSetAStripForTheMix) {
  Press(VK_TAB);   // in0
  Press(VK_UP);
  Press(VK_TAB);   // fader0
  Press(VK_NEXT);
  Press(VK_DOWN);
  Press(VK_TAB);   // out0
  Press(VK_UP);
  Press(VK_TAB);   // in1
  Press(VK_TAB);   // fader1
  Press(VK_END);
  MixStrip strips[MIX_STRIP_COUNT];
  GetMixStrips(strips);
  EXPECT_EQ(1, strips[0].InChannel);
  EXPECT_EQ(89, strips[0].FaderPos);
  EXPECT_EQ(1, strips[0].OutChannel);
  EXPECT_EQ(0, strips[1].FaderPos);
  EXPECT_EQ(100, strips[2].FaderPos);
}

}  // namespace
