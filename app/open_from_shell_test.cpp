// Opening a file the ways of the Windows shell: named on the command line,
// dropped on the window, or chosen after Ctrl+O.
#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>
#include <string.h>

#include <string>
#include <vector>

#include "gui_test_support.h"
#include "main_commands.h"
#include "program_state.h"
#include "resource.h"
#include "start_up.h"

namespace {

// GetMenuState returns -1, with every bit set, for an item it cannot find, so a missing item would
// read as greyed too. The drop test also expects false after a stereo file, which a missing item
// could not give.
bool StereoMixGreyed(HWND window) {
  return (GetMenuState(GetSubMenu(GetMenu(window), 1), IDM_MIX_STEREO, MF_BYCOMMAND) & MF_GRAYED) != 0;
}

// Starts from a mixed stereo file, so that a later Open is seen to release both.
void OpenMixedStereoFile(HWND window) {
  // Two channels, so that the stereo mix can be made. Tests that expect nothing to change look for
  // this file's name in the title or for its two channels.
  OpenNamedFile(window, WriteTestWav("quendrel_shell_before.wav", 2, 16, 40).c_str());
  SendMessageA(window, WM_COMMAND, IDM_MIX_STEREO, 0);
}

TEST(CommandLine, TheFirstArgumentFollowsTheQuotingRulesOfWindowsPrograms) {
  // A quote in the middle of a word only protects the space and is dropped, so C:\My"
  // "Sounds\a.wav is one argument. Backslashes stand for themselves unless a quote follows: two
  // before a quote give one backslash and the quote still closes the argument, while a single one
  // makes the quote a plain character.
  struct Case {
    const char *CommandLine;
    const char *Argument;
  } cases[] = {
      {"", ""},
      {" \t ", ""},
      {"\"\"", ""},
      {"C:\\sounds\\beep.wav", "C:\\sounds\\beep.wav"},
      {"  \"C:\\My Sounds\\a b.wav\"  ", "C:\\My Sounds\\a b.wav"},
      {"\"C:\\x y.wav\" \"C:\\second.wav\"", "C:\\x y.wav"},
      {"first.wav second.wav", "first.wav"},
      {"C:\\My\" \"Sounds\\a.wav rest", "C:\\My Sounds\\a.wav"},
      {"\\\\server\\share\\a.wav", "\\\\server\\share\\a.wav"},
      {"\"C:\\folder\\\\\" next", "C:\\folder\\"},
      {"a\\\"b.wav", "a\"b.wav"},
      {"\"unclosed quote.wav", "unclosed quote.wav"},
  };
  for (const Case &c : cases) EXPECT_EQ(c.Argument, FirstCommandLineArgument(c.CommandLine)) << c.CommandLine;
  // A null command line counts as an empty one.
  EXPECT_EQ("", FirstCommandLineArgument(nullptr));
}

// Carries the two arguments of OpenCommandLineFile through the single void pointer that
// RunWithDialogs hands to its callback.
struct StartUpContext {
  HWND Window;
  std::string CommandLine;
};

void OpenFromCommandLine(void *context) {
  StartUpContext *c = (StartUpContext *)context;
  OpenCommandLineFile(c->Window, c->CommandLine.c_str());
}

TEST(CommandLine, AQuotedPathWithSpacesIsOpenedAsFileOpenWould) {
  HWND window = TestMainWindow();
  ASSERT_NE(nullptr, window);
  OpenMixedStereoFile(window);
  ASSERT_TRUE(IsSoundValid(&MixSound));
  std::string path = WriteTestWav("quendrel shell mono 8.wav", 1, 8, 30);
  // Without the quotes the argument would end at the first space of the file name.
  StartUpContext context = {window, "\"" + path + "\""};
  ScriptRun run = RunWithDialogs(OpenFromCommandLine, &context, {});
  EXPECT_EQ(0, run.StepsDone);
  ASSERT_TRUE(IsSoundValid(&OriginalSound));
  EXPECT_EQ(1, OriginalSound.nChannels);
  EXPECT_EQ(8, OriginalSound.wBitsPerSample);
  EXPECT_EQ(30u, OriginalSound.NumSamples);
  // The mix belonged to the file opened before, so a successful open must drop it. The new file is
  // mono, hence the greyed stereo mix as well.
  EXPECT_FALSE(IsSoundValid(&MixSound));
  EXPECT_TRUE(StereoMixGreyed(window));
  EXPECT_EQ("Quendrel: quendrel shell mono 8.wav", WindowText(window));
  EXPECT_EQ(path, OpenPath);
}

TEST(CommandLine, AFileThatCannotBeOpenedGetsTheMessagesOfFileOpen) {
  HWND window = TestMainWindow();
  ASSERT_NE(nullptr, window);
  // 300 characters pass MAX_PATH (260), so no such file can be there; the message must still give
  // the whole name and the same reason as for a short missing one.
  std::string longName(300, 'x');
  const std::string missing = std::string(TEXT_CANNOT_OPEN) + "\n";
  // The last case is a RIFF header whose form type is not WAVE. Its length of 12 is given outright
  // because the text holds zero bytes, at which a plain C string would end.
  struct Case {
    std::string CommandLine;
    const char *Title;
    std::string Text;  // empty: any text
  } cases[] = {
      {"\"" + TestPath("quendrel no such file.wav") + "\"", "Error",
       missing + TestPath("quendrel no such file.wav") + "\nFile not found"},
      {TestPath(longName.c_str()), "Error", missing + TestPath(longName.c_str()) + "\nFile not found"},
      {WriteTestFile("quendrel_shell_not_wave.wav", std::string("RIFF\x04\0\0\0MP3 ", 12)), "Status", ""},
  };
  for (const Case &c : cases) {
    // Opened and mixed anew for each case, so that every refusal is tested against a sound and a
    // mix that could be lost.
    OpenMixedStereoFile(window);
    ASSERT_TRUE(IsSoundValid(&MixSound));
    StartUpContext context = {window, c.CommandLine};
    ScriptRun run = RunWithDialogs(OpenFromCommandLine, &context, {{c.Title, PressOk}});
    // Stops the test here if no box was answered, since the lines below read Texts[0].
    ASSERT_EQ(1, run.StepsDone) << c.CommandLine;
    if (!c.Text.empty()) {
      EXPECT_EQ(c.Text, run.Texts[0]);
    }
    EXPECT_FALSE(run.Texts[0].empty());
    // The refused file changes nothing: the sound and its mix stay.
    EXPECT_TRUE(IsSoundValid(&OriginalSound)) << c.CommandLine;
    EXPECT_TRUE(IsSoundValid(&MixSound)) << c.CommandLine;
    EXPECT_EQ("Quendrel: quendrel_shell_before.wav", WindowText(window));
  }
}

TEST(CommandLine, NoArgumentLeavesTheWindowAsItWas) {
  HWND window = TestMainWindow();
  ASSERT_NE(nullptr, window);
  OpenMixedStereoFile(window);
  ASSERT_TRUE(IsSoundValid(&MixSound));
  std::string title = WindowText(window);
  // A pair of quotes with nothing between them is an empty argument and counts as none.
  for (const char *commandLine : {"", "   ", "\"\""}) {
    StartUpContext context = {window, commandLine};
    ScriptRun run = RunWithDialogs(OpenFromCommandLine, &context, {});
    EXPECT_EQ(0, run.StepsDone);
    EXPECT_TRUE(IsSoundValid(&MixSound)) << commandLine;
    EXPECT_EQ(title, WindowText(window));
  }
}

// A drop handle as the shell makes one: a DROPFILES header and then the
// names, each ended by a zero and the list by one more, in one global block.
HDROP MakeDrop(const std::vector<std::string> &paths, bool wide) {
  std::string names;
  for (const std::string &path : paths) {
    if (wide) {
      // Each character becomes its byte and a zero, which is UTF-16 for ASCII names only. A wide
      // "ab" takes 4 bytes, 2 for its own end and 2 for the end of the list, 8 in all.
      for (char ch : path) names += std::string{ch, '\0'};
      names += std::string(2, '\0');
    } else {
      names += path + '\0';
    }
  }
  names += std::string(wide ? 2 : 1, '\0');
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + names.size());
  if (block == nullptr) return nullptr;
  DROPFILES *header = (DROPFILES *)GlobalLock(block);
  // The offset of the names from the start of the block; they follow the header directly.
  header->pFiles = sizeof(DROPFILES);
  header->pt.x = 40;
  header->pt.y = 60;
  header->fNC = FALSE;
  header->fWide = wide;
  // Copied by size, as the list has zeros inside it.
  memcpy((BYTE *)header + sizeof(DROPFILES), names.data(), names.size());
  GlobalUnlock(block);
  // The block is unlocked but not freed: it goes to the window with WM_DROPFILES, and by that
  // message's convention the receiver releases it.
  return (HDROP)block;
}

TEST(DropFiles, TheWindowTakesDropsAndOpensTheFirstFileDropped) {
  HWND window = TestMainWindow();
  ASSERT_NE(nullptr, window);
  // The drops below are posted straight to the window and would arrive without this style; the
  // shell offers files only to a window that has it.
  EXPECT_NE(0, GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  std::string mono = WriteTestWav("quendrel dropped mono.wav", 1, 16, 25);
  std::string stereo = WriteTestWav("quendrel_dropped_stereo.wav", 2, 8, 35);
  // One file has one channel and the other two, so the channel count tells which was opened. The
  // pairs come in both orders, and both wide and narrow lists occur.
  struct Case {
    std::vector<std::string> Paths;
    bool Wide;
    int Channels;
    const char *Title;
  } cases[] = {
      {{mono}, false, 1, "Quendrel: quendrel dropped mono.wav"},
      {{stereo}, true, 2, "Quendrel: quendrel_dropped_stereo.wav"},
      {{mono, stereo}, true, 1, "Quendrel: quendrel dropped mono.wav"},
      {{stereo, mono}, false, 2, "Quendrel: quendrel_dropped_stereo.wav"},
  };
  for (const Case &c : cases) {
    OpenMixedStereoFile(window);
    ASSERT_TRUE(IsSoundValid(&MixSound));
    HDROP drop = MakeDrop(c.Paths, c.Wide);
    ASSERT_NE(nullptr, drop);
    // Posted, so that the drop waits in the queue until PumpThroughProgramLoop takes it through
    // the program's own loop.
    PostMessageA(window, WM_DROPFILES, (WPARAM)drop, 0);
    ScriptRun run = RunWithDialogs(PumpThroughProgramLoop, nullptr, {});
    EXPECT_EQ(0, run.StepsDone);
    ASSERT_TRUE(IsSoundValid(&OriginalSound)) << c.Title;
    EXPECT_EQ(c.Channels, OriginalSound.nChannels) << c.Title;
    EXPECT_FALSE(IsSoundValid(&MixSound)) << c.Title;
    EXPECT_EQ(c.Channels == 1, StereoMixGreyed(window)) << c.Title;
    EXPECT_EQ(c.Title, WindowText(window));
    EXPECT_EQ(c.Paths[0], OpenPath);
  }
}

TEST(DropFiles, AFileThatCannotBeOpenedIsReportedAndADropOnABusyWindowIgnored) {
  HWND window = TestMainWindow();
  ASSERT_NE(nullptr, window);
  OpenMixedStereoFile(window);
  // The second name is that of the file OpenMixedStereoFile writes. Opening it in place of the
  // missing one would release the mix, which is checked below.
  HDROP drop = MakeDrop({TestPath("quendrel_dropped_missing.wav"), TestPath("quendrel_shell_before.wav")}, true);
  PostMessageA(window, WM_DROPFILES, (WPARAM)drop, 0);
  ScriptRun run = RunWithDialogs(PumpThroughProgramLoop, nullptr, {{"Error", PressOk}});
  ASSERT_EQ(1, run.StepsDone);
  EXPECT_EQ(std::string(TEXT_CANNOT_OPEN) + "\n" + TestPath("quendrel_dropped_missing.wav") + "\nFile not found",
            run.Texts[0]);
  EXPECT_TRUE(IsSoundValid(&OriginalSound));
  EXPECT_TRUE(IsSoundValid(&MixSound));

  // Disabled, as under a modal dialog of its own: the sounds stay.
  OpenMixedStereoFile(window);
  ASSERT_TRUE(IsSoundValid(&MixSound));
  EnableWindow(window, FALSE);
  // A mono file, so that the two channels found afterwards show it was not opened.
  PostMessageA(window, WM_DROPFILES, (WPARAM)MakeDrop({WriteTestWav("quendrel_dropped_busy.wav", 1, 8, 9)}, true), 0);
  run = RunWithDialogs(PumpThroughProgramLoop, nullptr, {});
  EnableWindow(window, TRUE);
  EXPECT_EQ(0, run.StepsDone);
  EXPECT_TRUE(IsSoundValid(&MixSound));
  EXPECT_EQ(2, OriginalSound.nChannels);
}

TEST(CtrlO, OpensTheOpenDialogAndTheFileMenuShowsIt) {
  HWND window = TestMainWindow();
  ASSERT_NE(nullptr, window);
  char text[128] = "";
  GetMenuStringA(GetMenu(window), IDM_OPEN, text, sizeof(text), MF_BYCOMMAND);
  EXPECT_STREQ("&Open a WAV file\tCtrl+O", text);

  // Ctrl+O must open the dialog; O without Ctrl and Ctrl with another key must not.
  struct Case {
    bool Control;
    WPARAM Key;
    int Opens;
  } cases[] = {{true, 'O', 1}, {false, 'O', 0}, {true, 'P', 0}};
  // Empties the queue first, so that messages left from earlier tests do not mix with the key
  // posted below.
  MSG stale;
  while (PeekMessageA(&stale, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&stale);
  for (const Case &c : cases) {
    BYTE keys[256];
    GetKeyboardState(keys);
    BYTE control = keys[VK_CONTROL];
    // Accelerators look up Ctrl in the thread's key state, which a posted WM_KEYDOWN does not
    // change. The high bit, 0x80, marks the key as held.
    if (c.Control) keys[VK_CONTROL] |= 0x80;
    SetKeyboardState(keys);
    // The key goes to a child that has the focus, as it would in use.
    HWND focus = MixerPanelWindow != nullptr ? MixerPanelWindow : window;
    PostMessageA(focus, WM_KEYDOWN, c.Key, 1);
    // The step is offered in every case; where the dialog must not appear it stays undone and
    // StepsDone is 0.
    ScriptRun run = RunWithDialogs(PumpThroughProgramLoop, nullptr, {{"Open", PressCancel}});
    // Ctrl is put back before the next case, or the plain O that follows would count as Ctrl+O.
    keys[VK_CONTROL] = control;
    SetKeyboardState(keys);
    EXPECT_EQ(c.Opens, run.StepsDone) << c.Control << " " << (char)c.Key;
  }
}

}  // namespace
