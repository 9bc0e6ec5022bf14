#include "mixer_panel.h"

#include <commctrl.h>
#include <oleacc.h>
#include <stdio.h>

#include <initializer_list>

#include "control_accessible.h"
#include "cust_slider.h"
#include "cust_spinner.h"
#include "dpi_scale.h"
#include "program_state.h"
#include "resource.h"
#include "system_contrast.h"
#include "view_class.h"

HWND MixerLabels[kMixerLabelCount];
HWND MixerFaders[MIX_STRIP_COUNT];
HWND MixerInSpinners[MIX_STRIP_COUNT];
HWND MixerOutSpinners[MIX_STRIP_COUNT];
HWND MixerChannelSpinner;
HWND Mixer8BitButton;
HWND Mixer16BitButton;
HWND MixerMixButton;
SIZE MixerLetterSize;
HFONT MixerControlFont;
HFONT MixerButtonFont;
HWND MixerLastFocus;

namespace {

// The layout at 96 dpi, scaled to the panel's dpi: the strips stand side by
// side from x = 80, 54 pixels apart; the spinners
// are 20 pixels high, the input one on top, the output one at the bottom,
// and the fader fills the height between them.
constexpr int kStripLeft = 80;
constexpr int kStripPitch = 54;
constexpr int kStripWidth = 50;
constexpr int kSpinnerHeight = 20;
constexpr int kLabelLeft = 4;
constexpr int kLabelWidth = 150;
// The right-hand column starts 90 pixels after the last strip; the bit
// buttons stand 100 pixels further right.
constexpr int kRightColumn = kStripLeft + kStripPitch * (MIX_STRIP_COUNT - 1) + 90;
constexpr int kBitColumn = kRightColumn + 100;
constexpr int kBitButtonWidth = 100;
constexpr int kBitButtonHeight = 12;
constexpr int kMixButtonWidth = 100;
constexpr int kMixButtonHeight = 25;

// Every strip spinner starts with the range 0 to 1; the channel count of
// the mix is 1 or 2 and starts at 1.
constexpr int kStripChannelMax = 1;
constexpr int kMixChannelsMin = 1;
constexpr int kMixChannelsMax = 2;

SIZE MeasureLetter(HWND panel) {
  SIZE size = {0, 0};
  HDC dc = GetDC(panel);
  HGDIOBJ previous = UiFont ? SelectObject(dc, UiFont) : nullptr;
  GetTextExtentPoint32A(dc, "M", 1, &size);
  if (previous) SelectObject(dc, previous);
  ReleaseDC(panel, dc);
  return size;
}

HINSTANCE InstanceOf(HWND window) {
  return (HINSTANCE)GetWindowLongPtrA(window, GWLP_HINSTANCE);
}

// Label index of the panel, in UiFont; LayOutMixerControls places it.
void CreateLabel(HWND panel, int index, const char *text) {
  HWND label = CreateWindowExA(WS_EX_TRANSPARENT, "STATIC", text, WS_CHILD, 0, 0, 0, 0, panel,
                               (HMENU)(INT_PTR)(IDC_MIXER_LABEL0 + index), InstanceOf(panel),
                               nullptr);
  MixerLabels[index] = label;
  SendMessageA(label, WM_SETFONT, (WPARAM)UiFont, FALSE);
}

HWND CreateSpinner(HWND panel, int id, int min, int max) {
  HWND spinner = CreateCustSpinnerCtrl(InstanceOf(panel), panel, id, 0, 0, 0, 0);
  SendMessageA(spinner, CSPM_SETMIN, (WPARAM)min, 0);
  SendMessageA(spinner, CSPM_SETMAX, (WPARAM)max, 0);
  return spinner;
}

// A standard button in the system's default font.
HWND CreateButton(HWND panel, const char *text, DWORD style, int id) {
  return CreateWindowExA(0, "BUTTON", text, WS_CHILD | style, 0, 0, 0, 0, panel,
                         (HMENU)(INT_PTR)id, InstanceOf(panel), nullptr);
}

// The bit buttons are the system's radio buttons, told to a reader as
// radio buttons with their checked state whatever the system's proxy of a
// button knows.
void DescribeBitButton(HWND button, AccessibleFacts *facts) {
  facts->Role = ROLE_SYSTEM_RADIOBUTTON;
  facts->State = STATE_SYSTEM_FOCUSABLE;
  if (SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED) facts->State |= STATE_SYSTEM_CHECKED;
  GetWindowTextA(button, facts->Name, sizeof facts->Name);
}

LRESULT CALLBACK BitButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam,
                               UINT_PTR, DWORD_PTR) {
  switch (message) {
    case WM_GETOBJECT:
      return AnswerAccessibleObject(button, wParam, lParam, DescribeBitButton);
    case BM_SETCHECK: {
      LRESULT before = SendMessageA(button, BM_GETCHECK, 0, 0);
      LRESULT result = DefSubclassProc(button, message, wParam, lParam);
      if (SendMessageA(button, BM_GETCHECK, 0, 0) != before) AnnounceAccessibleState(button);
      return result;
    }
    case WM_NCDESTROY:
      ReleaseAccessible(button);
      RemoveWindowSubclass(button, BitButtonProc, 0);
      break;
  }
  return DefSubclassProc(button, message, wParam, lParam);
}

// What a reader calls each strip's controls, numbered from 1 as they stand.
void NameControls() {
  char name[kAccessibleNameCapacity];
  for (int i = 0; i < MIX_STRIP_COUNT; i++) {
    snprintf(name, sizeof name, "Input channel of strip %d", i + 1);
    SetAccessibleName(MixerInSpinners[i], name);
    snprintf(name, sizeof name, "Fader %d", i + 1);
    SetAccessibleName(MixerFaders[i], name);
    snprintf(name, sizeof name, "Output channel of strip %d", i + 1);
    SetAccessibleName(MixerOutSpinners[i], name);
  }
  SetAccessibleName(MixerChannelSpinner, "No. of channels in mix");
  SetWindowSubclass(Mixer8BitButton, BitButtonProc, 0, 0);
  SetWindowSubclass(Mixer16BitButton, BitButtonProc, 0, 0);
}

void Place(HWND control, int x, int y, int width, int height) {
  SetWindowPos(control, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Every control at its place for the panel's dpi and height: each size of
// the 96-dpi design is scaled, and the rows of the right-hand column follow
// the height of "M" in UiFont, which is made at the window's dpi. At 96 dpi
// this is the layout the panel always had.
void LayOutMixerControls(HWND panel) {
  RECT client;
  GetClientRect(panel, &client);
  const int height = client.bottom - client.top;
  const int dpi = WindowDpi(panel);
  auto scaled = [dpi](int designPixels) { return ScaleToDpi(designPixels, dpi); };
  const int spinnerHeight = scaled(kSpinnerHeight);
  const int stripWidth = scaled(kStripWidth);
  const int labelLeft = scaled(kLabelLeft), labelWidth = scaled(kLabelWidth);
  const int cy = MixerLetterSize.cy;

  Place(MixerLabels[0], labelLeft, scaled(4), labelWidth, cy);
  Place(MixerLabels[1], labelLeft, (height - cy) / 2, labelWidth, cy);
  Place(MixerLabels[2], labelLeft, height - spinnerHeight, labelWidth, cy);
  for (int i = 0; i < MIX_STRIP_COUNT; i++) {
    const int x = scaled(kStripLeft + kStripPitch * i);
    Place(MixerFaders[i], x, spinnerHeight, stripWidth, height - 2 * spinnerHeight);
    Place(MixerInSpinners[i], x, 0, stripWidth, spinnerHeight);
    Place(MixerOutSpinners[i], x, height - spinnerHeight, stripWidth, spinnerHeight);
  }
  const int right = scaled(kRightColumn), bits = scaled(kBitColumn);
  Place(MixerLabels[3], right, scaled(4), labelWidth, cy);
  Place(MixerChannelSpinner, right, scaled(8) + cy, stripWidth, spinnerHeight);
  Place(Mixer8BitButton, bits, scaled(8) + cy, scaled(kBitButtonWidth), scaled(kBitButtonHeight));
  Place(Mixer16BitButton, bits, scaled(24) + cy, scaled(kBitButtonWidth),
        scaled(kBitButtonHeight));
  Place(MixerMixButton, right, scaled(32) + cy, scaled(kMixButtonWidth),
        scaled(kMixButtonHeight));
}

// The fonts of the controls for the panel's dpi; nothing changes while the
// stock fonts serve, as they do at the screen's dpi.
void TakeControlFonts(HWND panel) {
  const int dpi = WindowDpi(panel);
  HFONT oldControl = MixerControlFont, oldButton = MixerButtonFont;
  MixerControlFont = CreateStockFontAtDpi(DEFAULT_GUI_FONT, dpi);
  MixerButtonFont = CreateStockFontAtDpi(SYSTEM_FONT, dpi);
  if (oldControl == nullptr && oldButton == nullptr && MixerControlFont == nullptr &&
      MixerButtonFont == nullptr)
    return;
  WPARAM control = (WPARAM)(MixerControlFont != nullptr ? MixerControlFont
                                                         : GetStockObject(DEFAULT_GUI_FONT));
  for (int i = 0; i < MIX_STRIP_COUNT; i++)
    for (HWND strip : {MixerFaders[i], MixerInSpinners[i], MixerOutSpinners[i]})
      SendMessageA(strip, WM_SETFONT, control, FALSE);
  SendMessageA(MixerChannelSpinner, WM_SETFONT, control, FALSE);
  for (HWND button : {Mixer8BitButton, Mixer16BitButton, MixerMixButton})
    SendMessageA(button, WM_SETFONT, (WPARAM)MixerButtonFont, FALSE);
  if (oldControl != nullptr) DeleteObject(oldControl);
  if (oldButton != nullptr) DeleteObject(oldButton);
}

void DeleteControlFonts() {
  for (HFONT *font : {&MixerControlFont, &MixerButtonFont}) {
    if (*font != nullptr) DeleteObject(*font);
    *font = nullptr;
  }
}

void ShowControl(HWND control) {
  ShowWindow(control, SW_SHOW);
  UpdateWindow(control);
}

// The controls in their order: the three strip labels, the strips (fader,
// input spinner, output spinner each), then the right-hand column.
void OnCreate(HWND panel) {
  MixerLetterSize = MeasureLetter(panel);

  CreateLabel(panel, 0, "Input chan:");
  CreateLabel(panel, 1, "Fader");
  CreateLabel(panel, 2, "Output chan:");
  for (int i = 0; i < MIX_STRIP_COUNT; i++) {
    MixerFaders[i] = CreateCustSliderCtrl(InstanceOf(panel), panel, IDC_MIXER_FADER0 + i, 0, 0,
                                          0, 0);
    EnableWindow(MixerFaders[i], FALSE);
    MixerInSpinners[i] = CreateSpinner(panel, IDC_MIXER_IN_CHANNEL0 + i, 0, kStripChannelMax);
    MixerOutSpinners[i] = CreateSpinner(panel, IDC_MIXER_OUT_CHANNEL0 + i, 0, kStripChannelMax);
  }
  CreateLabel(panel, 3, "No. of channels in mix");
  MixerChannelSpinner = CreateSpinner(panel, IDC_MIXER_CHANNELS, kMixChannelsMin,
                                      kMixChannelsMax);
  SendMessageA(MixerChannelSpinner, CSPM_SETVALUE, kMixChannelsMin, 0);

  // No control has WS_GROUP, so the two radio buttons make one group.
  Mixer8BitButton = CreateButton(panel, "8 bit", WS_VISIBLE | BS_AUTORADIOBUTTON, IDC_MIXER_8BIT);
  SendMessageA(Mixer8BitButton, BM_SETCHECK, BST_CHECKED, 0);
  Mixer16BitButton = CreateButton(panel, "16 bit", WS_VISIBLE | BS_AUTORADIOBUTTON,
                                  IDC_MIXER_16BIT);
  SendMessageA(Mixer16BitButton, BM_SETCHECK, BST_UNCHECKED, 0);
  MixerMixButton = CreateButton(panel, "Mix", BS_DEFPUSHBUTTON, IDC_MIXER_MIX);

  TakeControlFonts(panel);
  NameControls();
  LayOutMixerControls(panel);
  for (HWND label : MixerLabels) ShowControl(label);
  ShowControl(Mixer8BitButton);
  ShowControl(Mixer16BitButton);
  ShowControl(MixerMixButton);
}

// UiFont was made again at the new dpi (the old one is deleted after this):
// the labels take it and the rows follow its height.
void OnDpiChanged(HWND panel) {
  MixerLetterSize = MeasureLetter(panel);
  for (HWND label : MixerLabels) SendMessageA(label, WM_SETFONT, (WPARAM)UiFont, FALSE);
  TakeControlFonts(panel);
  LayOutMixerControls(panel);
  InvalidateRect(panel, nullptr, TRUE);
}

// The handles die with the panel's children.
void ForgetControls() {
  for (HWND &label : MixerLabels) label = nullptr;
  for (int i = 0; i < MIX_STRIP_COUNT; i++) {
    MixerFaders[i] = nullptr;
    MixerInSpinners[i] = nullptr;
    MixerOutSpinners[i] = nullptr;
  }
  MixerChannelSpinner = nullptr;
  Mixer8BitButton = nullptr;
  Mixer16BitButton = nullptr;
  MixerMixButton = nullptr;
}

void OnMixButton() {
  SendMessageA(MainWindow, WM_COMMAND, GetMixChannels() == 2 ? IDM_MIX_STEREO : IDM_MIX_MONO, 0);
}

// Keyboard navigation. The controls were made fader first in each strip, so
// their z-order is not the reading order: the stops are listed here instead.
// After Mix the mix's graph is a stop, where the keys mark the section.
constexpr int kStopCount = 3 * MIX_STRIP_COUNT + 4;

struct TabStops {
  HWND Windows[kStopCount];
};

bool IsBitButton(HWND window) {
  return window != nullptr && (window == Mixer8BitButton || window == Mixer16BitButton);
}

// The bit buttons are one stop, which lands on the checked one unless it is
// disabled.
HWND BitStop() {
  HWND checked = SendMessageA(Mixer16BitButton, BM_GETCHECK, 0, 0) == BST_CHECKED
                     ? Mixer16BitButton
                     : Mixer8BitButton;
  HWND other = checked == Mixer8BitButton ? Mixer16BitButton : Mixer8BitButton;
  return IsWindowEnabled(checked) ? checked : other;
}

TabStops ReadingOrder() {
  TabStops stops = {};
  int n = 0;
  for (int i = 0; i < MIX_STRIP_COUNT; i++) {
    stops.Windows[n++] = MixerInSpinners[i];
    stops.Windows[n++] = MixerFaders[i];
    stops.Windows[n++] = MixerOutSpinners[i];
  }
  stops.Windows[n++] = MixerChannelSpinner;
  stops.Windows[n++] = BitStop();
  stops.Windows[n++] = MixerMixButton;
  stops.Windows[n++] = MixGraphWindow;
  return stops;
}

// The mix's graph only once there is a mix to mark.
bool CanTakeFocus(HWND window) {
  if (window == nullptr || !IsWindowVisible(window) || !IsWindowEnabled(window)) return false;
  return window != MixGraphWindow || IsSoundValid(&MixSound);
}

// The stop after (or before) the one holding from, skipping those that cannot
// take the focus; from -1 starts before the first (after the last).
HWND NextStop(int from, bool backward) {
  TabStops stops = ReadingOrder();
  int at = from;
  for (int step = 0; step < kStopCount; step++) {
    if (backward) {
      at = at <= 0 ? kStopCount - 1 : at - 1;
    } else {
      at = at >= kStopCount - 1 ? 0 : at + 1;
    }
    if (CanTakeFocus(stops.Windows[at])) return stops.Windows[at];
  }
  return nullptr;
}

int StopIndex(HWND window) {
  if (IsBitButton(window)) window = BitStop();
  TabStops stops = ReadingOrder();
  for (int i = 0; i < kStopCount; i++) {
    if (stops.Windows[i] == window) return i;
  }
  return -1;
}

bool IsHeld(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// Focus moved by the keyboard shows where it is, also where the system hides
// focus marks until the keyboard is used.
void FocusByKeyboard(HWND window) {
  SendMessageA(MainWindow, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
  SetFocus(window);
}

int OnTabKey(HWND target) {
  if (IsHeld(VK_CONTROL) || IsHeld(VK_MENU)) return 0;
  bool backward = IsHeld(VK_SHIFT);
  int from;
  if (target == MainWindow) {
    from = -1;
  } else if (IsChild(MixerPanelWindow, target) || (target == MixGraphWindow && target != nullptr)) {
    from = StopIndex(target);
    if (from < 0) return 0;
  } else {
    return 0;
  }
  if (from < 0 && backward) from = 0;  // before the first, stepping back: the last
  HWND next = NextStop(from, backward);
  if (next == nullptr) return 0;
  FocusByKeyboard(next);
  return 1;
}

// Up and Left to "8 bit", Down and Right to "16 bit", when it is enabled;
// the button reached is checked, as a radio group's arrows do.
int OnBitArrow(HWND target, WPARAM key) {
  HWND next = key == VK_UP || key == VK_LEFT ? Mixer8BitButton : Mixer16BitButton;
  if (next != target && IsWindowEnabled(next)) {
    FocusByKeyboard(next);
    bool eight = next == Mixer8BitButton;
    SendMessageA(Mixer8BitButton, BM_SETCHECK, eight ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessageA(Mixer16BitButton, BM_SETCHECK, eight ? BST_UNCHECKED : BST_CHECKED, 0);
  }
  return 1;
}

}  // namespace

int MixerPanelKey(const MSG *message) {
  if (message->message != WM_KEYDOWN || MixerPanelWindow == nullptr) return 0;
  HWND target = message->hwnd;
  switch (message->wParam) {
    case VK_TAB:
      return OnTabKey(target);
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
      return IsBitButton(target) ? OnBitArrow(target, message->wParam) : 0;
    case VK_RETURN:
      if (target != MixerMixButton || !IsWindowEnabled(target)) return 0;
      OnMixButton();
      return 1;
  }
  return 0;
}

int MixerPanelActivate(WPARAM wParam) {
  if (MixerPanelWindow == nullptr) return 0;
  if (LOWORD(wParam) == WA_INACTIVE) {
    HWND focus = GetFocus();
    bool kept = focus != nullptr && (IsChild(MixerPanelWindow, focus) || focus == MixGraphWindow);
    MixerLastFocus = kept ? focus : nullptr;
    return 0;
  }
  HWND last = MixerLastFocus;
  MixerLastFocus = nullptr;
  // Not when the window comes back minimised, nor to a control gone grey.
  if (HIWORD(wParam) != 0 || last == nullptr ||
      !(IsChild(MixerPanelWindow, last) || last == MixGraphWindow) || !CanTakeFocus(last))
    return 0;
  SetFocus(last);
  return 1;
}

LRESULT CALLBACK MixerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      OnCreate(window);
      return 0;
    case WM_SIZE:
      if (MixerFaders[0] != nullptr) LayOutMixerControls(window);
      return 0;
    case WM_DPICHANGED_AFTERPARENT:
      if (MixerFaders[0] != nullptr) OnDpiChanged(window);
      return 0;
    case WM_PAINT:
      // The grey class background is all there is to draw.
      if (GetUpdateRect(window, nullptr, FALSE)) {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
      }
      return 0;
    case WM_COMMAND:
      // Of the controls sharing 45200, only the Mix button sends commands.
      if (LOWORD(wParam) == IDC_MIXER_MIX) OnMixButton();
      return 0;
    case WM_CTLCOLORSTATIC:
      SetBkMode((HDC)wParam, TRANSPARENT);
      if (HighContrastOn()) SetTextColor((HDC)wParam, GetSysColor(COLOR_WINDOWTEXT));
      return (LRESULT)GetStockObject(NULL_BRUSH);
    case WM_DESTROY:
      ForgetControls();
      MixerLastFocus = nullptr;
      return 0;
    case WM_NCDESTROY:
      // The controls that held them are gone.
      DeleteControlFonts();
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

ATOM RegisterMixerWindowClass(HINSTANCE instance) {
  return RegisterViewClass(instance, MixerWndProc, 0, MixerClassName);
}

int GetMixChannels() {
  return SendMessageA(MixerChannelSpinner, CSPM_GETVALUE, 0, 0) == 2 ? 2 : 1;
}

int GetMixBits() {
  return SendMessageA(Mixer8BitButton, BM_GETCHECK, 0, 0) == BST_CHECKED ? 8 : 16;
}

void GetMixStrips(MixStrip strips[MIX_STRIP_COUNT]) {
  for (int i = 0; i < MIX_STRIP_COUNT; i++) {
    strips[i].FaderPos = (int)SendMessageA(MixerFaders[i], CSLM_GETPOS, 0, 0);
    strips[i].InChannel = (int)SendMessageA(MixerInSpinners[i], CSPM_GETVALUE, 0, 0);
    strips[i].OutChannel = (int)SendMessageA(MixerOutSpinners[i], CSPM_GETVALUE, 0, 0);
  }
}
