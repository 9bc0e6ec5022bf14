// The main window driven from the keyboard: the menus' accelerators, and a
// mix set up and made with keys alone through the program's own loop.
#include <gtest/gtest.h>

#include <windows.h>

#include <string.h>

#include <string>
#include <vector>

#include "cust_slider.h"
#include "cust_spinner.h"
#include "gui_test_support.h"
#include "main_commands.h"
#include "mixer.h"
#include "mixer_panel.h"
#include "program_state.h"
#include "resource.h"
#include "wav_reader.h"

namespace {

// The commands the main window is sent while the recorder stands in for its
// procedure; none of them is carried out.
std::vector<int> Commands;
WNDPROC MainProcedure = nullptr;

LRESULT CALLBACK RecordCommands(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    Commands.push_back(LOWORD(wParam));
    return 0;
  }
  return CallWindowProcA(MainProcedure, window, message, wParam, lParam);
}

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = TestMainWindow();
    ASSERT_NE(nullptr, window_);
    SetWindowPos(window_, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_NOMOVE);
    SetFocus(window_);
  }
  // The window lives on for the other tests: its faders go back to 100 and
  // "8 bit" is checked again.
  void TearDown() override {
    for (HWND fader : MixerFaders) ((CustSliderData *)GetWindowLongPtrA(fader, 0))->Pos = 100;
    SendMessageA(Mixer8BitButton, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(Mixer16BitButton, BM_SETCHECK, BST_UNCHECKED, 0);
    SetFocus(window_);
  }
  HWND window_ = nullptr;
};

TEST_F(KeyboardTest, TheMenusShowTheirAcceleratorsBesideTheEntriesAndMnemonics) {
  struct Case {
    int Popup;
    int Id;
    const char *Text;
  };
  const Case cases[] = {
      {0, IDM_OPEN, "&Open a WAV file\tCtrl+O"},
      {0, IDM_EXPORT_C, "Save Marked Section As &C Code\tCtrl+E"},
      {0, IDM_EXPORT_TARGET, "Export for a &Target...\tCtrl+T"},
      {0, IDM_SAVE_WAV, "Save Mix as &WAV file\tCtrl+S"},
      {0, IDM_EXIT, "E&xit"},
      {1, IDM_MIX_MONO, "Mix to &Mono"},
      {1, IDM_MIX_STEREO, "Mix to &Stereo"},
      {1, IDM_MIX_PANEL, "Mi&x with the Panel's Settings\tCtrl+M"},
      {1, IDM_PLAY_ORIGINAL, "Play &original\tShift+F5"},
      {1, IDM_PLAY_MIX, "&Play mix\tF5"},
  };
  HMENU menu = GetMenu(window_);
  for (const Case &c : cases) {
    char text[128] = "";
    GetMenuStringA(GetSubMenu(menu, c.Popup), c.Id, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(c.Text, text);
  }
  // The Tools entries keep their order, the new one after the two mixes.
  HMENU tools = GetSubMenu(menu, 1);
  const int order[] = {IDM_MIX_MONO, IDM_MIX_STEREO, IDM_MIX_PANEL, IDM_PLAY_ORIGINAL,
                       IDM_PLAY_MIX};
  ASSERT_EQ(5, GetMenuItemCount(tools));
  for (int i = 0; i < 5; i++) EXPECT_EQ(order[i], (int)GetMenuItemID(tools, i)) << i;
}

// Each accelerator gives its command with the focus on the main window or
// on a control of the panel; the same keys otherwise give none.
TEST_F(KeyboardTest, EachAcceleratorGivesItsCommandWhereverTheFocusIs) {
  struct Case {
    WPARAM Key;
    int Modifiers;
    int Command;  // 0: none
  };
  const Case cases[] = {
      {'S', kCtrl, IDM_SAVE_WAV},      {'E', kCtrl, IDM_EXPORT_C},
      {'M', kCtrl, IDM_MIX_PANEL},     {VK_F5, 0, IDM_PLAY_MIX},
      {VK_F5, kShift, IDM_PLAY_ORIGINAL}, {'O', kCtrl, IDM_OPEN},
      {'T', kCtrl, IDM_EXPORT_TARGET}, {'T', 0, 0},
      {'S', 0, 0},                     {'M', kShift, 0},
      {VK_F5, kCtrl, 0},
  };
  MainProcedure = (WNDPROC)SetWindowLongPtrA(window_, GWLP_WNDPROC, (LONG_PTR)RecordCommands);
  for (HWND focus : {window_, MixerChannelSpinner}) {
    for (const Case &c : cases) {
      SetFocus(focus);
      Commands.clear();
      PressKey(c.Key, c.Modifiers);
      std::vector<int> expected;
      if (c.Command != 0) expected.push_back(c.Command);
      EXPECT_EQ(expected, Commands) << "key " << c.Key << " modifiers " << c.Modifiers
                                    << (focus == window_ ? " on the window" : " on a spinner");
    }
  }
  SetWindowLongPtrA(window_, GWLP_WNDPROC, (LONG_PTR)MainProcedure);
}

// A stereo file, a fader and the channel count set with keys alone, and
// Ctrl+M: the mix is the one the mixer makes of those settings.
TEST_F(KeyboardTest, KeysAloneSetTheStripsAndCtrlMMixesWithThem) {
  std::string path = WriteTestWav("quendrel_keys.wav", 2, 16, 500);
  ASSERT_EQ(WAVREAD_OK, OpenNamedFile(window_, path.c_str()));
  SetFocus(window_);
  PressKey(VK_TAB);
  ASSERT_EQ(MixerInSpinners[0], GetFocus());
  PressKey(VK_TAB);
  ASSERT_EQ(MixerFaders[0], GetFocus());
  PressKey(VK_NEXT);
  PressKey(VK_NEXT);
  PressKey(VK_DOWN);  // 79
  PressKey(VK_TAB, kShift);
  PressKey(VK_TAB, kShift);  // back round to Mix
  ASSERT_EQ(MixerMixButton, GetFocus());
  PressKey(VK_TAB, kShift);
  ASSERT_EQ(Mixer8BitButton, GetFocus()) << "the checked bit button is the stop";
  PressKey(VK_DOWN);
  EXPECT_EQ(16, GetMixBits());
  PressKey(VK_TAB, kShift);
  ASSERT_EQ(MixerChannelSpinner, GetFocus());
  PressKey(VK_UP);
  ASSERT_EQ(2, GetMixChannels());
  PressKey('M', kCtrl);
  ASSERT_TRUE(IsSoundValid(&MixSound));
  EXPECT_EQ(2, MixSound.nChannels);
  EXPECT_EQ(16, MixSound.wBitsPerSample);

  MixStrip strips[MIX_STRIP_COUNT];
  GetMixStrips(strips);
  EXPECT_EQ(79, strips[0].FaderPos);
  SoundData expected;
  memset(&expected, 0, sizeof expected);
  ASSERT_TRUE(MixChannels(window_, &expected, &OriginalSound, 2, 16, strips));
  ASSERT_EQ(expected.DataSize, MixSound.DataSize);
  EXPECT_EQ(0, memcmp(expected.SampleData, MixSound.SampleData, expected.DataSize));
  FreeSoundData(&expected);

  // Enter on Mix mixes too, now as the spinner says: one channel.
  SetFocus(MixerChannelSpinner);
  PressKey(VK_DOWN);
  PressKey(VK_TAB);
  PressKey(VK_TAB);
  ASSERT_EQ(MixerMixButton, GetFocus());
  PressKey(VK_RETURN);
  EXPECT_EQ(1, MixSound.nChannels);
}

// Away and back (Alt+Tab, a message box that closes): the keyboard is where
// it was in the panel, unless that control has gone grey meanwhile.
TEST_F(KeyboardTest, TheFocusComesBackToThePanelWithTheWindow) {
  std::string path = WriteTestWav("quendrel_back.wav", 2, 16, 50);
  ASSERT_EQ(WAVREAD_OK, OpenNamedFile(window_, path.c_str()));
  struct Case {
    HWND Focus;
    bool Greyed;
    HWND After;
  };
  const Case cases[] = {
      {MixerFaders[1], false, MixerFaders[1]},
      {MixerChannelSpinner, false, MixerChannelSpinner},
      {MixerMixButton, false, MixerMixButton},
      {MixerFaders[1], true, window_},
      {window_, false, window_},
  };
  for (const Case &c : cases) {
    SetFocus(c.Focus);
    SendMessageA(window_, WM_ACTIVATE, WA_INACTIVE, 0);
    if (c.Greyed) EnableWindow(c.Focus, FALSE);
    SendMessageA(window_, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(c.After, GetFocus()) << (c.Greyed ? "greyed" : "");
    EnableWindow(c.Focus, TRUE);
  }
  // A message box of a command ("Sound data has not been mixed"), answered:
  // back on the fader.
  SetFocus(MixerFaders[0]);
  ScriptRun run = RunCommandWithDialogs(window_, IDM_PLAY_MIX, {{"Error", PressOk}});
  ASSERT_EQ(1, run.StepsDone);
  EXPECT_EQ(MixerFaders[0], GetFocus());
}

}  // namespace
