// High contrast in the real main window: with it on, the strips, the graphs
// and the information window draw only in the system's colours, set here to
// a scheme of their own; the window follows WM_SYSCOLORCHANGE and
// WM_SETTINGCHANGE both ways.
#include <gtest/gtest.h>

#include <windows.h>

#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "control_class.h"
#include "cust_slider.h"
#include "cust_spinner.h"
#include "graph_geometry.h"
#include "graph_window.h"
#include "gui_test_support.h"
#include "main_commands.h"
#include "mixer_panel.h"
#include "program_state.h"
#include "resource.h"
#include "system_contrast.h"
#include "test_canvas.h"

namespace {

// A scheme of its own: no colour of it is one the program draws with
// otherwise.
const int kSchemeIndices[] = {COLOR_WINDOW,    COLOR_WINDOWTEXT,   COLOR_HIGHLIGHT,
                              COLOR_HIGHLIGHTTEXT, COLOR_GRAYTEXT, COLOR_BTNFACE,
                              COLOR_BTNTEXT,   COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW};
const COLORREF kSchemeColors[] = {RGB(0, 0, 0),    RGB(255, 255, 0),   RGB(0, 255, 255),
                                  RGB(1, 1, 1),    RGB(0, 255, 0),     RGB(2, 2, 2),
                                  RGB(250, 250, 0), RGB(255, 0, 255),  RGB(0, 128, 255)};
constexpr int kSchemeSize = sizeof kSchemeIndices / sizeof kSchemeIndices[0];

// High contrast as the program reads it. Windows keeps the flag that
// SPI_SETHIGHCONTRAST sets; Wine refuses it (ERROR_INVALID_SPI_VALUE) and
// always answers off, so there the program's query is answered here.
bool TestContrast = false;

BOOL WINAPI AnswerContrast(UINT action, UINT param, void *data, UINT flags) {
  if (action != SPI_GETHIGHCONTRAST) return SystemParametersInfoA(action, param, data, flags);
  HIGHCONTRASTA *contrast = (HIGHCONTRASTA *)data;
  contrast->dwFlags = TestContrast ? HCF_HIGHCONTRASTON : 0;
  contrast->lpszDefaultScheme = nullptr;
  return TRUE;
}

// No broadcast: the test sends the window what the system would.
void SetHighContrast(bool on) {
  HIGHCONTRASTA contrast = {};
  contrast.cbSize = sizeof contrast;
  contrast.dwFlags = on ? HCF_HIGHCONTRASTON : 0;
  bool kept = SystemParametersInfoA(SPI_SETHIGHCONTRAST, sizeof contrast, &contrast, 0) != 0;
  TestContrast = on;
  QuerySystemParameters = kept ? SystemParametersInfoA : AnswerContrast;
}

// The colours of a window's client area as WM_PRINTCLIENT draws it.
std::set<COLORREF> ColoursOf(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  TestCanvas canvas(client.right, client.bottom, RGB(7, 7, 7));
  SendMessageA(window, WM_PRINTCLIENT, (WPARAM)canvas.Dc, PRF_CLIENT);
  std::set<COLORREF> colours;
  for (int y = 0; y < canvas.Height; y++)
    for (int x = 0; x < canvas.Width; x++) colours.insert(canvas.At(x, y));
  return colours;
}

// The colour of the panel's background, which shows through the rings
// between a spinner arrow's edge and its face.
COLORREF PanelColour() {
  LOGBRUSH brush = {};
  GetObjectA(BackgroundBrush, sizeof brush, &brush);
  return brush.lbColor;
}

// A self-drawn control painted into a canvas as its WM_PAINT paints it, over
// the panel's background.
struct ControlCanvas {
  explicit ControlCanvas(HWND control)
      : Canvas(ClientWidth(control), ClientHeight(control), PanelColour()) {
    RECT client = {0, 0, Canvas.Width, Canvas.Height};
    int disabled = !IsWindowEnabled(control);
    char className[64] = "";
    GetClassNameA(control, className, sizeof className);
    if (strcmp(className, kCustSliderClassName) == 0)
      PaintCustSlider(ControlRecord<CustSliderData>(control), Canvas.Dc, &client, disabled);
    else
      PaintCustSpinner(ControlRecord<CustSpinnerData>(control), Canvas.Dc, &client, disabled);
  }
  static int ClientWidth(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    return client.right;
  }
  static int ClientHeight(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    return client.bottom;
  }
  std::set<COLORREF> Colours() const {
    std::set<COLORREF> colours;
    for (int y = 0; y < Canvas.Height; y++)
      for (int x = 0; x < Canvas.Width; x++) colours.insert(Canvas.At(x, y));
    return colours;
  }
  TestCanvas Canvas;
};

// The colour near a control's bottom right corner: its background.
COLORREF CornerPixel(HWND control) {
  ControlCanvas painted(control);
  return painted.Canvas.At(painted.Canvas.Width - 2, painted.Canvas.Height - 2);
}

std::string Hex(COLORREF colour) {
  char text[16];
  snprintf(text, sizeof text, "%02x%02x%02x", GetRValue(colour), GetGValue(colour), GetBValue(colour));
  return text;
}

// The colours of found that are not in allowed, for the failure message.
std::string Outside(const std::set<COLORREF> &found, const std::set<COLORREF> &allowed) {
  std::string text;
  for (COLORREF colour : found)
    if (allowed.count(colour) == 0) text += Hex(colour) + " ";
  return text;
}

class HighContrastTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = TestMainWindow();
    ASSERT_NE(nullptr, window_);
    SetWindowPos(window_, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_NOMOVE);
    for (int i = 0; i < kSchemeSize; i++) saved_[i] = GetSysColor(kSchemeIndices[i]);
    savedContrast_ = HighContrastOn();
    OpenNamedFile(window_, WriteTestWav("quendrel_contrast.wav", 2, 16, 3000).c_str());
    SendMessageA(window_, WM_COMMAND, IDM_MIX_STEREO, 0);
    ASSERT_TRUE(IsSoundValid(&MixSound));
    // A section inside the sound, so that both markers stand in the lanes.
    MixSound.MarkerStart = 1000;
    MixSound.MarkerEnd = 2000;
  }
  void TearDown() override {
    SetSysColors(kSchemeSize, kSchemeIndices, saved_);
    SetHighContrast(savedContrast_);
    QuerySystemParameters = SystemParametersInfoA;
    SendMessageA(window_, WM_SYSCOLORCHANGE, 0, 0);
  }
  // High contrast on with the test's scheme, as the system tells the
  // program: the colours change and WM_SYSCOLORCHANGE comes.
  void TurnOn() {
    SetHighContrast(true);
    SetSysColors(kSchemeSize, kSchemeIndices, kSchemeColors);
    ASSERT_TRUE(HighContrastOn());
    SendMessageA(window_, WM_SYSCOLORCHANGE, 0, 0);
  }
  HWND window_ = nullptr;
  COLORREF saved_[kSchemeSize];
  bool savedContrast_ = false;
};

TEST_F(HighContrastTest, EveryViewDrawsInTheSystemsColoursOnly) {
  TurnOn();
  const std::set<COLORREF> scheme(kSchemeColors, kSchemeColors + kSchemeSize);
  struct View {
    const char *Name;
    std::set<COLORREF> Colours;
  } views[] = {
      {"original graph", ColoursOf(OriginalGraphWindow)},
      {"mix graph", ColoursOf(MixGraphWindow)},
      {"information window", ColoursOf(InfoWindow)},
      {"fader", ControlCanvas(MixerFaders[0]).Colours()},
      {"disabled fader", ControlCanvas(MixerFaders[7]).Colours()},
      {"input spinner", ControlCanvas(MixerInSpinners[0]).Colours()},
      {"disabled spinner", ControlCanvas(MixerInSpinners[7]).Colours()},
  };
  ASSERT_TRUE(IsWindowEnabled(MixerFaders[0]));
  ASSERT_FALSE(IsWindowEnabled(MixerFaders[7]));
  for (const View &view : views) {
    EXPECT_EQ(Outside(view.Colours, scheme), "") << view.Name;
    EXPECT_TRUE(view.Colours.count(RGB(0, 0, 0))) << view.Name << ": no window colour";
  }
  // The waveforms and the lanes in the text colour, the markers in the
  // highlight, the fader's number in the text colour.
  EXPECT_TRUE(views[1].Colours.count(RGB(255, 255, 0)));
  EXPECT_TRUE(views[1].Colours.count(RGB(0, 255, 255)));
  EXPECT_TRUE(views[2].Colours.count(RGB(255, 255, 0)));
  EXPECT_TRUE(views[3].Colours.count(RGB(255, 255, 0)));
  EXPECT_TRUE(views[4].Colours.count(RGB(0, 255, 0))) << "the disabled fader's grey text";
}

TEST_F(HighContrastTest, TheColoursFollowTheSettingBothWays) {
  const COLORREF lavender = RGB(200, 200, 255);
  EXPECT_EQ(CornerPixel(MixerFaders[0]), lavender);
  TurnOn();
  EXPECT_EQ(CornerPixel(MixerFaders[0]), RGB(0, 0, 0));
  // A new text colour alone comes with WM_SYSCOLORCHANGE.
  const int index = COLOR_WINDOWTEXT;
  const COLORREF green = RGB(0, 200, 0);
  SetSysColors(1, &index, &green);
  SendMessageA(window_, WM_SYSCOLORCHANGE, 0, 0);
  std::set<COLORREF> graph = ColoursOf(MixGraphWindow);
  EXPECT_TRUE(graph.count(green));
  EXPECT_FALSE(graph.count(RGB(255, 255, 0)));
  // High contrast off: WM_SETTINGCHANGE for it brings the program's own
  // colours back, the grey background and the lavender strips.
  SetHighContrast(false);
  SendMessageA(window_, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
  EXPECT_EQ(CornerPixel(MixerFaders[0]), lavender);
  graph = ColoursOf(MixGraphWindow);
  EXPECT_TRUE(graph.count(RGB(128, 128, 128)));
  EXPECT_TRUE(graph.count(GRAPH_MARKER_COLOR));
  EXPECT_FALSE(graph.count(green));
}

}  // namespace
