// The real main window as a screen reader reads it: every strip's controls
// by name with their values after keys and the mouse, the bit buttons as
// radio buttons, and the graphs with the marked section as the mix's value.
#include <gtest/gtest.h>

#include <windows.h>

#include <oleacc.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "accessible_reader.h"
#include "cust_spinner.h"
#include "gui_test_support.h"
#include "main_commands.h"
#include "mixer_panel.h"
#include "program_state.h"
#include "resource.h"
#include "window_text.h"

namespace {

// The original's graph is expected to report this count while nothing is marked.
constexpr LONG kFrames = 5000;

class AccessibleWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = TestMainWindow();
    ASSERT_NE(nullptr, window_);
    SetWindowPos(window_, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_NOMOVE);
    // A stereo 16-bit file: two channels put the first two strips in use, and 16 bits keep both
    // bit buttons available.
    OpenNamedFile(window_, WriteTestWav("quendrel_accessible.wav", 2, 16, kFrames).c_str());
    PumpThroughProgramLoop(nullptr);
  }
  void TearDown() override {
    // The panel test starts by expecting 8 bit checked, so the choice is put back whatever the
    // test left.
    SendMessageA(Mixer8BitButton, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(Mixer16BitButton, BM_SETCHECK, BST_UNCHECKED, 0);
    SetFocus(window_);
    PumpThroughProgramLoop(nullptr);
  }
  ComForTest com_;
  HWND window_ = nullptr;
};

TEST_F(AccessibleWindowTest, EveryStripControlIsNamedByItsStrip) {
  for (int i = 0; i < MIX_STRIP_COUNT; i++) {
    char name[64];
    // Names count from 1 and the arrays from 0: the strip at index 0 is read as "Fader 1".
    snprintf(name, sizeof name, "Fader %d", i + 1);
    AccessibleReading fader = ReadAccessible(MixerFaders[i]);
    EXPECT_EQ(name, fader.Name);
    EXPECT_EQ(ROLE_SYSTEM_SLIDER, fader.Role);
    EXPECT_EQ("100", fader.Value);
    snprintf(name, sizeof name, "Input channel of strip %d", i + 1);
    AccessibleReading in = ReadAccessible(MixerInSpinners[i]);
    EXPECT_EQ(name, in.Name);
    EXPECT_EQ(ROLE_SYSTEM_SPINBUTTON, in.Role);
    char value[16];
    // The spinner's start value depends on the strip and the file, so the expected text is made
    // from the control's own value; the reader's value and the window text both have to agree with
    // it.
    snprintf(value, sizeof value, "%d", (int)SendMessageA(MixerInSpinners[i], CSPM_GETVALUE, 0, 0));
    EXPECT_EQ(value, in.Value);
    EXPECT_EQ(value, WindowText(MixerInSpinners[i]));
    snprintf(name, sizeof name, "Output channel of strip %d", i + 1);
    EXPECT_EQ(name, ReadAccessible(MixerOutSpinners[i]).Name);
  }
  AccessibleReading channels = ReadAccessible(MixerChannelSpinner);
  EXPECT_EQ("No. of channels in mix", channels.Name);
  EXPECT_EQ("1", channels.Value);
  // A stereo file's strips past the second are grey.
  EXPECT_FALSE(ReadAccessible(MixerFaders[1]).State & STATE_SYSTEM_UNAVAILABLE);
  // The reader's greyed state is held against the window's own enabled flag and not against a
  // fixed answer.
  EXPECT_EQ(!IsWindowEnabled(MixerFaders[2]),
            (ReadAccessible(MixerFaders[2]).State & STATE_SYSTEM_UNAVAILABLE) != 0);
}

// Keys and the mouse on the panel, as a reader hears them change.
TEST_F(AccessibleWindowTest, PanelValuesFollowTheKeysAndTheMouse) {
  WinEventLog events;
  // Without the hook the counts below would stay at zero and say nothing about the window.
  ASSERT_TRUE(events.Hooked());
  HWND fader = MixerFaders[1];
  ASSERT_TRUE(IsWindowEnabled(fader));
  SetFocus(fader);
  PumpThroughProgramLoop(nullptr);
  EXPECT_TRUE(ReadAccessible(fader).State & STATE_SYSTEM_FOCUSED);
  // Page Down lowers the fader by ten from its start at 100.
  PressKey(VK_NEXT);
  EXPECT_EQ("90", ReadAccessible(fader).Value);
  EXPECT_EQ("90", WindowText(fader));
  // One key press, one event: a second notification could make a reader speak the value twice.
  EXPECT_EQ(1, events.Count(EVENT_OBJECT_VALUECHANGE, fader));
  PressKey(VK_HOME);

  // The first strip's input spinner, up a channel by a click on its arrow.
  HWND spinner = MixerInSpinners[0];
  // Set to 0 so that one click must give 1, the highest input channel of a stereo file.
  SendMessageA(spinner, CSPM_SETVALUE, 0, 0);
  RECT client;
  GetClientRect(spinner, &client);
  RECT up = SpinUpRect(&client);
  LPARAM at = MAKELPARAM((up.left + up.right) / 2, (up.top + up.bottom) / 2);
  // Setting the value above may have been logged, and the count is meant for the click alone.
  events.Clear();
  SendMessageA(spinner, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(spinner, WM_LBUTTONUP, 0, at);
  EXPECT_EQ("1", ReadAccessible(spinner).Value);
  EXPECT_EQ(1, events.Count(EVENT_OBJECT_VALUECHANGE, spinner));
  SendMessageA(spinner, CSPM_SETVALUE, 0, 0);

  // The bit buttons: radio buttons whose check follows the arrows.
  AccessibleReading eight = ReadAccessible(Mixer8BitButton);
  EXPECT_EQ("8 bit", eight.Name);
  EXPECT_EQ(ROLE_SYSTEM_RADIOBUTTON, eight.Role);
  EXPECT_TRUE(eight.State & STATE_SYSTEM_CHECKED);
  EXPECT_FALSE(ReadAccessible(Mixer16BitButton).State & STATE_SYSTEM_CHECKED);
  SetFocus(Mixer8BitButton);
  events.Clear();
  // The arrow moves both the focus and the check, so one button gains the check and the other
  // loses it: one event from each.
  PressKey(VK_DOWN);
  AccessibleReading sixteen = ReadAccessible(Mixer16BitButton);
  EXPECT_EQ("16 bit", sixteen.Name);
  EXPECT_TRUE(sixteen.State & STATE_SYSTEM_CHECKED);
  EXPECT_TRUE(sixteen.State & STATE_SYSTEM_FOCUSED);
  EXPECT_FALSE(ReadAccessible(Mixer8BitButton).State & STATE_SYSTEM_CHECKED);
  EXPECT_EQ(1, events.Count(EVENT_OBJECT_STATECHANGE, Mixer16BitButton));
  EXPECT_EQ(1, events.Count(EVENT_OBJECT_STATECHANGE, Mixer8BitButton));
}

TEST_F(AccessibleWindowTest, GraphsTellTheirNameAndTheMarkedSection) {
  AccessibleReading original = ReadAccessible(OriginalGraphWindow);
  EXPECT_EQ("Original", original.Name);
  EXPECT_EQ(ROLE_SYSTEM_CHART, original.Role);
  EXPECT_EQ("5000 frames", original.Value);

  SendMessageA(window_, WM_COMMAND, IDM_MIX_MONO, 0);
  ASSERT_TRUE(IsSoundValid(&MixSound));
  // Written straight into the shared mix, so the graph has to take the section from MixSound when
  // it is asked.
  MixSound.MarkerStart = 100;
  MixSound.MarkerEnd = 4099;
  AccessibleReading mix = ReadAccessible(MixGraphWindow);
  EXPECT_EQ("Mix", mix.Name);
  EXPECT_EQ(ROLE_SYSTEM_CHART, mix.Role);
  EXPECT_EQ("Frames 100 to 4099", mix.Value);

  WinEventLog events;
  SetFocus(MixGraphWindow);
  // Right moves the start marker by one frame, 100 to 101, and leaves the end at 4099.
  PressKey(VK_RIGHT);
  mix = ReadAccessible(MixGraphWindow);
  EXPECT_EQ("Frames 101 to 4099", mix.Value);
  EXPECT_TRUE(mix.State & STATE_SYSTEM_FOCUSED);
  EXPECT_EQ(1, events.Count(EVENT_OBJECT_VALUECHANGE, MixGraphWindow));

  // The end marker by the right button.
  RECT client;
  GetClientRect(MixGraphWindow, &client);
  LPARAM at = MAKELPARAM(client.right / 2, client.bottom / 2);
  SendMessageA(MixGraphWindow, WM_RBUTTONDOWN, MK_RBUTTON, at);
  SendMessageA(MixGraphWindow, WM_RBUTTONUP, 0, at);
  PumpThroughProgramLoop(nullptr);
  char expected[64];
  // The frame under the middle of the window depends on its width, so the expected text is built
  // from the marker the click set.
  snprintf(expected, sizeof expected, "Frames 101 to %ld", (long)MixSound.MarkerEnd);
  // Guards the comparison below, which would pass as well if the click had moved nothing.
  EXPECT_NE(4099, MixSound.MarkerEnd);
  EXPECT_EQ(expected, ReadAccessible(MixGraphWindow).Value);
}

}  // namespace
