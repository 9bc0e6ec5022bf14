// The real main window at the dpi of the prefix it runs in (run_dpi_layout.sh
// runs it at 96, 144 and 192): each control stands on the 96-dpi design
// scaled to that dpi, and every label's text fits its rectangle.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "about_dialog.h"
#include "cust_slider.h"
#include "cust_spinner.h"
#include "dpi_scale.h"
#include "graph_window.h"
#include "gui_test_support.h"
#include "info_window.h"
#include "main_window.h"
#include "mixer_panel.h"
#include "program_state.h"
#include "resource.h"
#include "sound_data.h"
#include "test_canvas.h"
#include "window_text.h"

namespace {

// The dpi the script set for this run; without the script, the prefix's.
int ExpectedDpi() {
  const char *text = getenv("QUENDREL_TEST_DPI");
  return text != nullptr ? atoi(text) : 0;
}

RECT RectInParent(HWND control) {
  RECT rect;
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, GetParent(control), (POINT *)&rect, 2);
  return rect;
}

std::string Describe(const RECT &r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
         std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

// The size of text in the font the control draws it in (its WM_GETFONT, or
// the system font when it has none).
SIZE TextSize(HWND control, const std::string &text) {
  HDC dc = GetDC(control);
  HFONT font = (HFONT)SendMessageA(control, WM_GETFONT, 0, 0);
  HGDIOBJ old = SelectObject(dc, font != nullptr ? (HGDIOBJ)font : GetStockObject(SYSTEM_FONT));
  SIZE size = {0, 0};
  GetTextExtentPoint32A(dc, text.c_str(), (int)text.size(), &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return size;
}

// Text in a rectangle, less the room the control's own drawing takes
// across (a push button's edges, a radio button's circle).
void ExpectFits(HWND control, const std::string &text, int across, int dpi, bool height = true) {
  RECT rect;
  GetClientRect(control, &rect);
  SIZE size = TextSize(control, text);
  EXPECT_LE(size.cx, rect.right - across) << '"' << text << "\" at " << dpi << " dpi";
  if (height) {
    EXPECT_LE(size.cy, rect.bottom) << '"' << text << "\" at " << dpi << " dpi";
  }
}

class DpiLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = TestMainWindow();
    ASSERT_NE(nullptr, window_);
    dpi_ = WindowDpi(window_);
  }
  int S(int designPixels) const { return MulDiv(designPixels, dpi_, 96); }
  void ExpectAt(HWND control, int x, int y, int width, int height, const char *what, int i = 0) {
    RECT expected = {x, y, x + width, y + height};
    RECT actual = RectInParent(control);
    EXPECT_TRUE(EqualRect(&expected, &actual))
        << what << " " << i << " at " << dpi_ << " dpi: " << Describe(actual) << ", not "
        << Describe(expected);
  }
  void ExpectPanesScaled() {
    RECT client;
    GetClientRect(window_, &client);
    const int fixed = S(110), inset = S(4);
    const int graph = (client.bottom - 2 * fixed) / 2;
    const int y[4] = {0, fixed, fixed + graph, client.bottom - fixed};
    const int height[4] = {fixed, graph, graph, fixed};
    HWND views[4] = {InfoWindow, OriginalGraphWindow, MixGraphWindow, MixerPanelWindow};
    for (int pane = 0; pane < 4; pane++) {
      ExpectAt(FrameWindows[pane], 0, y[pane], client.right, height[pane], "frame", pane);
      ExpectAt(views[pane], inset, inset, client.right - 2 * inset, height[pane] - 2 * inset,
               "view", pane);
    }
  }

  void ExpectMixerScaled() {
    RECT panel;
    GetClientRect(MixerPanelWindow, &panel);
    const int h = panel.bottom, cy = MixerLetterSize.cy;
    EXPECT_EQ(S(110) - 2 * S(4), h);
    ExpectAt(MixerLabels[0], S(4), S(4), S(150), cy, "label", 0);
    ExpectAt(MixerLabels[1], S(4), (h - cy) / 2, S(150), cy, "label", 1);
    ExpectAt(MixerLabels[2], S(4), h - S(20), S(150), cy, "label", 2);
    for (int i = 0; i < MIX_STRIP_COUNT; i++) {
      const int x = S(80 + 54 * i);
      ExpectAt(MixerInSpinners[i], x, 0, S(50), S(20), "input spinner", i);
      ExpectAt(MixerFaders[i], x, S(20), S(50), h - 2 * S(20), "fader", i);
      ExpectAt(MixerOutSpinners[i], x, h - S(20), S(50), S(20), "output spinner", i);
    }
    const int right = S(80 + 54 * 7 + 90), bits = S(80 + 54 * 7 + 190);
    ExpectAt(MixerLabels[3], right, S(4), S(150), cy, "label", 3);
    ExpectAt(MixerChannelSpinner, right, S(8) + cy, S(50), S(20), "channel spinner");
    ExpectAt(Mixer8BitButton, bits, S(8) + cy, S(100), S(12), "8 bit");
    ExpectAt(Mixer16BitButton, bits, S(24) + cy, S(100), S(12), "16 bit");
    ExpectAt(MixerMixButton, right, S(32) + cy, S(100), S(25), "Mix");

    RECT info;
    GetClientRect(InfoWindow, &info);
    ExpectAt(InfoButtons[0].Window, info.right - S(100), 0, S(100), S(25), "Original");
    ExpectAt(InfoButtons[1].Window, info.right - S(100), S(35), S(100), S(25), "Mix");
  }

  void ExpectLabelsFit() {
    for (HWND label : MixerLabels) ExpectFits(label, WindowText(label), 0, dpi_);
    // A push button draws its text inside a 3-pixel edge on either side.
    for (const InfoButton &button : InfoButtons) ExpectFits(button.Window, button.Caption, 6, dpi_);
    ExpectFits(MixerMixButton, "Mix", 6, dpi_);
    // A radio button's circle and the gap after it. Across only: at 96 dpi the
    // system font's cell (16 pixels) is already taller than the 12-pixel
    // button, whose text is centred on it, and scaled it keeps that look.
    const int circle = GetSystemMetrics(SM_CXMENUCHECK) + S(4);
    for (HWND button : {Mixer8BitButton, Mixer16BitButton})
      ExpectFits(button, WindowText(button), circle, dpi_, false);

    // The spinners' widest value beside the arrows, and the fader's number
    // above its track: "100" must leave the track its room.
    RECT spinner;
    GetClientRect(MixerInSpinners[0], &spinner);
    RECT field = SpinTextRect(&spinner, dpi_);
    SIZE digits = TextSize(MixerInSpinners[0], "88");
    EXPECT_LE(digits.cx, field.right - field.left) << dpi_ << " dpi";
    EXPECT_LE(digits.cy, field.bottom - field.top) << dpi_ << " dpi";

    const CustSliderData *fader = (const CustSliderData *)GetWindowLongPtrA(MixerFaders[0], 0);
    ASSERT_NE(nullptr, fader);
    RECT client;
    GetClientRect(MixerFaders[0], &client);
    SIZE number = TextSize(MixerFaders[0], "100");
    EXPECT_LE(number.cx, client.right) << dpi_ << " dpi";
    RECT track = CustSliderTrackRect(fader, &client);
    RECT thumb = CustSliderThumbRect(fader, &client);
    EXPECT_LE(number.cy, track.top - S(9)) << "the number reaches into the track at " << dpi_;
    EXPECT_GE(thumb.top, number.cy) << "the thumb at 100 covers the number at " << dpi_;
    EXPECT_GT(track.bottom - track.top, S(20)) << "a track too short to drag at " << dpi_;
  }
  HWND window_ = nullptr;
  int dpi_ = 96;
};

TEST_F(DpiLayoutTest, TheWindowIsAtTheDpiOfTheRun) {
  if (ExpectedDpi() == 0) GTEST_SKIP() << "run by run_dpi_layout.sh, which sets the dpi";
  EXPECT_EQ(ExpectedDpi(), dpi_);
  EXPECT_EQ(ExpectedDpi(), WindowDpi(MixerFaders[0]));
}

TEST_F(DpiLayoutTest, PanesAndFramesAreTheDesignScaled) { ExpectPanesScaled(); }

TEST_F(DpiLayoutTest, MixerControlsAreTheDesignScaled) { ExpectMixerScaled(); }


TEST_F(DpiLayoutTest, EveryLabelsTextFitsItsRectangle) { ExpectLabelsFit(); }

// The system moves the window to a monitor of another dpi: it takes the
// rectangle suggested, the font is made again, and the panel follows.
TEST_F(DpiLayoutTest, ADpiChangeTakesTheSuggestedRectangleAndLaysOutAgain) {
  RECT before;
  GetWindowRect(window_, &before);
  RECT suggested = {before.left + 10, before.top + 5, before.left + 710, before.top + 505};
  HFONT oldFont = UiFont;
  SendMessageA(window_, WM_DPICHANGED, MAKEWPARAM(dpi_, dpi_), (LPARAM)&suggested);
  RECT after;
  GetWindowRect(window_, &after);
  EXPECT_TRUE(EqualRect(&suggested, &after)) << Describe(after);
  EXPECT_NE(oldFont, UiFont);
  EXPECT_EQ((HFONT)SendMessageA(MixerLabels[0], WM_GETFONT, 0, 0), UiFont);
  RECT panel;
  GetClientRect(MixerPanelWindow, &panel);
  ExpectAt(MixerFaders[7], S(80 + 54 * 7), S(20), S(50), panel.bottom - 2 * S(20), "fader", 7);
  SetWindowPos(window_, nullptr, before.left, before.top, before.right - before.left,
               before.bottom - before.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The graphs' lanes keep their bevel of four rings at the scaled width (white
// outside, the band, blue inside), and a marker its red line between two
// dark edges, each a pixel of the dpi wide.
TEST_F(DpiLayoutTest, TheGraphsBevelAndMarkersAreScaled) {
  ScriptRun run = OpenFileWithDialogs(window_, WriteTestWav("dpi-graph.wav", 1, 8, 400), {});
  ASSERT_EQ(0, run.TimedOut);
  SendMessageA(window_, WM_COMMAND, IDM_MIX_MONO, 0);
  ASSERT_TRUE(IsSoundValid(&MixSound));
  // At 192 dpi the panes take most of a small screen: the window fills it,
  // so that the graphs keep some height.
  RECT before;
  GetWindowRect(window_, &before);
  SetWindowPos(window_, nullptr, 0, 0, GetSystemMetrics(SM_CXSCREEN),
               GetSystemMetrics(SM_CYSCREEN), SWP_NOZORDER | SWP_NOACTIVATE);
  // The original's graph has no markers over its bevel.
  RECT client;
  GetClientRect(OriginalGraphWindow, &client);
  TestCanvas canvas(client.right, client.bottom, RGB(1, 2, 3));
  SendMessageA(OriginalGraphWindow, WM_PRINTCLIENT, (WPARAM)canvas.Dc, PRF_CLIENT);
  const int n = S(4), y = client.bottom / 2;
  EXPECT_EQ(GRAPH_HIGHLIGHT_COLOR, canvas.At(0, y)) << dpi_ << " dpi";
  for (int x = 1; x < n - 1; x++) EXPECT_EQ(GRAPH_BAND_COLOR, canvas.At(x, y)) << x;
  EXPECT_EQ(GRAPH_SHADOW_COLOR, canvas.At(n - 1, y)) << dpi_ << " dpi";
  EXPECT_NE(GRAPH_SHADOW_COLOR, canvas.At(n, y)) << "the bevel is wider than " << n;

  // The mix's start marker stands at its first frame, on the lane's inner
  // left edge; its dark edge after it.
  GetClientRect(MixGraphWindow, &client);
  TestCanvas mix(client.right, client.bottom, RGB(1, 2, 3));
  SendMessageA(MixGraphWindow, WM_PRINTCLIENT, (WPARAM)mix.Dc, PRF_CLIENT);
  int red = 0, dark = 0;
  for (int x = n - S(1); x < n + 3 * S(1); x++) {
    red += mix.At(x, y) == GRAPH_MARKER_COLOR;
    dark += mix.At(x, y) == GRAPH_MARKER_EDGE_COLOR;
  }
  EXPECT_EQ(S(1), red) << "the marker's red line at " << dpi_ << " dpi";
  EXPECT_EQ(S(1), dark) << "the marker's dark edge at " << dpi_ << " dpi";
  SetWindowPos(window_, nullptr, before.left, before.top, before.right - before.left,
               before.bottom - before.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// A monitor of another dpi, as the system would give it to every window.
int MovedDpi = 0;
int MovedWindowDpi(HWND) { return MovedDpi; }

struct MovedToDpi {
  explicit MovedToDpi(int dpi) {
    MovedDpi = dpi;
    QueryWindowDpi = MovedWindowDpi;
  }
  ~MovedToDpi() { QueryWindowDpi = SystemWindowDpi; }
};

BOOL CALLBACK CollectRect(HWND child, LPARAM rects) {
  ((std::vector<RECT> *)rects)->push_back(RectInParent(child));
  return TRUE;
}

std::vector<RECT> ChildRects(HWND window) {
  std::vector<RECT> rects;
  EnumChildWindows(window, CollectRect, (LPARAM)&rects);
  return rects;
}

LONG FontHeight(HGDIOBJ font) {
  LOGFONTA logFont = {};
  GetObjectA(font, sizeof logFont, &logFont);
  return logFont.lfHeight;
}

// Moved to a monitor of another dpi, the window lays every control out, makes
// its fonts and draws at that dpi; moved back, it is as it was, to the pixel,
// with the stock fonts again.
TEST_F(DpiLayoutTest, AMoveToAnotherDpiScalesEverythingAndTheMoveBackUndoesIt) {
  RECT before;
  GetWindowRect(window_, &before);
  // A change lays the window out afresh (the information window's buttons
  // stand at its right edge, as at its creation): first one to this dpi.
  SendMessageA(window_, WM_DPICHANGED, MAKEWPARAM(dpi_, dpi_), (LPARAM)&before);
  const std::vector<RECT> rects = ChildRects(window_);
  const int from = dpi_, to = from == 192 ? 96 : from + 48;
  {
    MovedToDpi moved(to);
    SendMessageA(window_, WM_DPICHANGED, MAKEWPARAM(to, to), (LPARAM)&before);
    dpi_ = to;
    ExpectPanesScaled();
    ExpectMixerScaled();
    ExpectLabelsFit();
    EXPECT_EQ(UiFontHeight(to), FontHeight(UiFont));
    const LONG stock = FontHeight(GetStockObject(DEFAULT_GUI_FONT));
    HGDIOBJ spinnerFont = (HGDIOBJ)SendMessageA(MixerInSpinners[0], WM_GETFONT, 0, 0);
    EXPECT_EQ(MulDiv(stock, to, ScreenDpi()), FontHeight(spinnerFont));
    EXPECT_EQ(spinnerFont, (HGDIOBJ)SendMessageA(MixerFaders[3], WM_GETFONT, 0, 0));
  }
  SendMessageA(window_, WM_DPICHANGED, MAKEWPARAM(from, from), (LPARAM)&before);
  dpi_ = from;
  const std::vector<RECT> back = ChildRects(window_);
  ASSERT_EQ(rects.size(), back.size());
  for (size_t i = 0; i < rects.size(); i++)
    EXPECT_TRUE(EqualRect(&rects[i], &back[i])) << i << ": " << Describe(back[i]);
  EXPECT_EQ(UiFontHeight(from), FontHeight(UiFont));
  EXPECT_EQ(GetStockObject(DEFAULT_GUI_FONT),
            (HGDIOBJ)SendMessageA(MixerInSpinners[0], WM_GETFONT, 0, 0));
  EXPECT_EQ(nullptr, MixerControlFont);
  EXPECT_EQ(nullptr, MixerButtonFont);
  EXPECT_EQ(nullptr, InfoButtonFont);
}

// The About box's banner shows its whole picture across the dialog, its
// proportions kept, above the text box.
TEST_F(DpiLayoutTest, TheAboutBannerShowsWholeAcrossTheDialog) {
  HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_ABOUTBOX),
                                   window_, AboutDlgProc, 0);
  ASSERT_NE(nullptr, dialog);
  HWND banner = GetDlgItem(dialog, IDC_ABOUT_BANNER);
  RECT client, shown, text;
  GetClientRect(dialog, &client);
  shown = RectInParent(banner);
  text = RectInParent(GetDlgItem(dialog, IDC_ABOUT_TEXT));
  BITMAP picture = {};
  GetObjectA((HGDIOBJ)SendMessageA(banner, STM_GETIMAGE, IMAGE_BITMAP, 0), sizeof picture,
             &picture);
  EXPECT_EQ(shown.right - shown.left, picture.bmWidth) << dpi_ << " dpi";
  EXPECT_EQ(shown.bottom - shown.top, picture.bmHeight) << dpi_ << " dpi";
  EXPECT_GE(shown.left, 0) << Describe(shown) << " in " << Describe(client);
  EXPECT_LE(shown.right, client.right) << Describe(shown) << " in " << Describe(client);
  EXPECT_LE(shown.bottom, text.top) << Describe(shown) << " over " << Describe(text);
  // Across the dialog, or as high as the room above the text: one of the two.
  EXPECT_TRUE(shown.right - shown.left == client.right || shown.bottom == text.top)
      << Describe(shown) << " in " << Describe(client);
  EXPECT_NEAR(4.0, (double)picture.bmWidth / picture.bmHeight, 0.05);
  for (HWND label = GetWindow(GetDlgItem(dialog, IDC_ABOUT_LINK), GW_HWNDFIRST); label != nullptr;
       label = GetWindow(label, GW_HWNDNEXT)) {
    char className[16] = "";
    GetClassNameA(label, className, sizeof className);
    if (lstrcmpiA(className, "Static") == 0 && label != banner)
      ExpectFits(label, WindowText(label), 0, dpi_);
  }
  DestroyWindow(dialog);
}

}  // namespace
