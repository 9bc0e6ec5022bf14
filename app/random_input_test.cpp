// The real main window fed thousands of random but legal user inputs:
// mouse presses, drags and releases wherever the pointer may be, keys to the
// focused control through the program's loop (its accelerators included),
// menu commands with their dialogs answered, Export for a Target's options
// among them, corpus files opened in between. After every step the window's
// invariants must hold; over the run the process must not gain GDI or USER
// objects.
//
// QUENDREL_RANDOM_SEED replays a run (the seed is printed first);
// QUENDREL_RANDOM_STEPS sets its length.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "corpus_table.h"
#include "cust_slider.h"
#include "cust_spinner.h"
#include "file_dialogs.h"
#include "graph_window.h"
#include "gui_test_support.h"
#include "main_commands.h"
#include "mixer_panel.h"
#include "program_state.h"
#include "resource.h"
#include "start_up.h"
#include "target_export_dialog.h"
#include "wav_reader.h"
#include "wav_test_files.h"

namespace {

// Live GDI objects of the process: every value of the handle table's index
// that names an object. Wine resolves a GDI handle by its low word when the
// high word is 0, so the walk finds each live object once, whatever its
// generation.
int CountGdiObjects() {
  int count = 0;
  for (UINT_PTR index = 1; index < 0x10000; index++)
    if (GetObjectType((HGDIOBJ)index) != 0) count++;
  return count;
}

// Live USER objects of the process the program can make: windows, menus,
// cursors and icons. Wine's user handles are 0x20 + 2 x index, also resolved
// with a zero high word; the table is walked as far as it is in use.
int CountUserObjects() {
  static HDC probe = CreateCompatibleDC(nullptr);
  int count = 0, idle = 0;
  for (UINT_PTR handle = 0x20; handle < 0x10000 && idle < 2048; handle += 2) {
    bool live = IsWindow((HWND)handle) || IsMenu((HMENU)handle) ||
                DrawIconEx(probe, 0, 0, (HICON)handle, 1, 1, 0, nullptr, DI_NORMAL);
    if (live) {
      count++;
      idle = 0;
    } else {
      idle++;
    }
  }
  return count;
}

std::mt19937 Random;
int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(Random); }

// Dialogs met during the run, answered by a thread timer inside their modal
// loop: a message box with OK (the budget's with Yes or No), the export
// options and Export for a Target with random choices, the About box with
// OK, the file dialogs with Cancel.
struct DialogLog {
  int Answered = 0;
  std::map<std::string, int> ByTitle;   // boxes and dialogs answered, by title
  std::vector<std::string> Unexpected;  // title: text of every box not of the program's own
};
DialogLog Dialogs;

const char *const KnownTexts[] = {
    TEXT_NOT_READ, TEXT_NOT_MIXED, TEXT_CANNOT_OPEN, TEXT_CANNOT_WRITE,
    "Unable to open WAVE_MAPPER device", "Unable to play the sound", TEXT_CANNOT_MIX,
    TEXT_TARGET_NAME_RULE, TEXT_TARGET_RATE_RULE, TEXT_TARGET_TRIM_RULE, TEXT_TARGET_BUDGET_RULE,
    TEXT_TARGET_CANNOT_CONVERT,
};

bool IsProgramText(const std::string &text) {
  // A message may give the file and the system's reason beneath its first line.
  const std::string first = text.substr(0, text.find('\n'));
  for (const char *known : KnownTexts)
    if (first == known) return true;
  // The reader's status texts.
  if (text.find("-bit samples cannot be converted (8-, 16- and 24-bit PCM can)") != std::string::npos) return true;
  return text.rfind("Error: ", 0) == 0 || text.rfind("Warning: ", 0) == 0 || text == "Unspecified error reading the file header" ||
         text == "Unexpected error reading the file header";
}

// The dialog to answer: a visible one that takes input (one under a box of
// its own is disabled until the box is answered).
BOOL CALLBACK FindThreadDialog(HWND window, LPARAM found) {
  char className[32] = "";
  GetClassNameA(window, className, sizeof className);
  if (strcmp(className, "#32770") == 0 && IsWindowVisible(window) && IsWindowEnabled(window)) {
    *(HWND *)found = window;
    return FALSE;
  }
  return TRUE;
}

template <size_t N>
const char *Pick(const char *const (&texts)[N]) {
  return texts[Uniform(0, (int)N - 1)];
}

void TypeInto(HWND dialog, int id, const char *text, WORD notice) {
  HWND control = GetDlgItem(dialog, id);
  if (!IsWindowEnabled(control)) return;
  HWND edit = FindWindowExA(control, nullptr, "Edit", nullptr);  // a combo box's own edit
  SetWindowTextA(edit ? edit : control, text);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, notice), (LPARAM)control);
}

// Export for a Target: a few options changed as a user changes them (a
// pick from a list, a click, a text typed, right or wrong), then OK, Cancel,
// Fit or now and then Preview. A field that OK refuses brings a box and then
// the dialog again, for another go; so does Fit, and a No to the budget's box.
void AnswerTargetExport(HWND dialog) {
  static const int buttons[] = {IDC_TARGET_BITS8, IDC_TARGET_BITS16, IDC_TARGET_SIGNED,    IDC_TARGET_UNSIGNED,
                                IDC_TARGET_DITHER, IDC_TARGET_TRIM,  IDC_TARGET_NORMALISE, IDC_TARGET_HEADER,
                                IDC_TARGET_DECODER, IDC_TARGET_BYTES, IDC_TARGET_KIB};
  static const char *const rates[] = {"8000", "11025", "44100", "1000", "192000", "999", "", "12ab"};
  static const char *const budgets[] = {"", "1", "100", "4", "2048", "65536", "0", "x"};
  static const char *const levels[] = {"-60", "-20", "0", "-90.5", "6", "-"};
  static const char *const names[] = {"sound", "door_bell", "_x2", "2bad", "static", ""};
  for (int changes = Uniform(0, 5); changes > 0; changes--) {
    switch (Uniform(0, 5)) {
      case 0: {
        const int id = Uniform(0, 1) ? IDC_TARGET_TARGET : IDC_TARGET_CODEC;
        const int count = (int)SendDlgItemMessageA(dialog, id, CB_GETCOUNT, 0, 0);
        SendDlgItemMessageA(dialog, id, CB_SETCURSEL, Uniform(0, count - 1), 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)GetDlgItem(dialog, id));
        break;
      }
      case 1: {
        HWND button = GetDlgItem(dialog, buttons[Uniform(0, (int)(sizeof buttons / sizeof buttons[0]) - 1)]);
        if (IsWindowEnabled(button)) SendMessageA(button, BM_CLICK, 0, 0);
        break;
      }
      case 2: TypeInto(dialog, IDC_TARGET_RATE, Pick(rates), CBN_EDITCHANGE); break;
      case 3: TypeInto(dialog, IDC_TARGET_BUDGET, Pick(budgets), EN_CHANGE); break;
      case 4: TypeInto(dialog, IDC_TARGET_TRIM_DB, Pick(levels), EN_CHANGE); break;
      case 5: TypeInto(dialog, IDC_TARGET_NAME, Pick(names), EN_CHANGE); break;
    }
  }
  // Fit and Preview may show a box of their own: this timer answers it
  // from inside their call. A preview plays for a while: a few a run.
  const int end = Uniform(0, 39);
  if (end < 6) ClickControl(dialog, IDC_TARGET_FIT);
  else if (end < 7) ClickControl(dialog, IDC_TARGET_PREVIEW);
  else PostMessageA(dialog, WM_COMMAND, end < 28 ? IDOK : IDCANCEL, 0);
}

void CALLBACK AnswerDialogs(HWND, UINT, UINT_PTR, DWORD) {
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindThreadDialog, (LPARAM)&dialog);
  if (dialog == nullptr) return;
  char title[128] = "";
  GetWindowTextA(dialog, title, sizeof title);
  std::string text = ControlText(dialog, 0xFFFF);
  Dialogs.Answered++;
  Dialogs.ByTitle[title]++;
  if (strcmp(title, "Dialog") == 0) {  // the export options
    // Clicked as a user can: the layout is greyed for a mono mix.
    const int layout = Uniform(0, 1) ? IDC_EXPORT_INTERLEAVED : IDC_EXPORT_SEPARATE;
    const int sign = Uniform(0, 1) ? IDC_EXPORT_SIGNED : IDC_EXPORT_UNSIGNED;
    if (IsWindowEnabled(GetDlgItem(dialog, layout))) ClickControl(dialog, layout);
    ClickControl(dialog, sign);
    PostMessageA(dialog, WM_COMMAND, Uniform(0, 3) ? IDOK : IDCANCEL, 0);
  } else if (strcmp(title, "Export for a Target") == 0) {
    AnswerTargetExport(dialog);
  } else if (strcmp(title, TEXT_TARGET_OVER_BUDGET_CAPTION) == 0) {
    if (text.rfind("The data takes ", 0) != 0) Dialogs.Unexpected.push_back(std::string(title) + ": " + text);
    PostMessageA(dialog, WM_COMMAND, Uniform(0, 1) ? IDYES : IDNO, 0);
  } else if (strcmp(title, "Fit") == 0) {
    if (text.rfind("The data does not fit in ", 0) != 0) Dialogs.Unexpected.push_back(std::string(title) + ": " + text);
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  } else if (strcmp(title, "About") == 0) {
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  } else if (strcmp(title, "Status") == 0 || strcmp(title, "Error") == 0) {
    if (!IsProgramText(text)) Dialogs.Unexpected.push_back(std::string(title) + ": " + text);
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  } else {
    if (strcmp(title, "Open") != 0 && strncmp(title, "Save", 4) != 0)
      Dialogs.Unexpected.push_back(std::string(title) + ": " + text);
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  }
}

// The save dialogs: a scratch file most times, sometimes a folder that does
// not exist, sometimes the user cancels.
std::string SaveTarget;
int ChooseRandomSave(HWND, char *destination, int capacity) {
  int pick = Uniform(0, 9);
  if (pick == 0) return 0;
  std::string path = pick == 1 ? ScratchPath("no_such_folder\\out.bin") : SaveTarget;
  lstrcpynA(destination, path.c_str(), capacity);
  return 1;
}

void Pump() { PumpThroughProgramLoop(nullptr); }

class RandomInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = TestMainWindow();
    ASSERT_NE(nullptr, window_);
    corpus_ = LoadCorpus();
    ASSERT_EQ(119u, corpus_.size());
    SaveWavChooser = ChooseRandomSave;
    SaveCChooser = ChooseRandomSave;
  }
  void TearDown() override {
    SaveWavChooser = ChooseSaveWavFile;
    SaveCChooser = ChooseSaveCFile;
  }

  // Every window a pointer may be over, with the main window first.
  std::vector<HWND> Targets() {
    std::vector<HWND> targets = {window_, InfoWindow, OriginalGraphWindow, MixGraphWindow,
                                 MixerPanelWindow, MixerChannelSpinner, Mixer8BitButton,
                                 Mixer16BitButton, MixerMixButton};
    for (HWND frame : FrameWindows) targets.push_back(frame);
    for (int i = 0; i < MIX_STRIP_COUNT; i++) {
      targets.push_back(MixerFaders[i]);
      targets.push_back(MixerInSpinners[i]);
      targets.push_back(MixerOutSpinners[i]);
    }
    return targets;
  }

  // The window a real mouse message at screen point p goes to, with p in its
  // client coordinates: the capture holder, else the deepest visible child
  // under the point; null when that is disabled (the press is lost) or the
  // point is off the main window.
  HWND WindowUnder(POINT screen, POINT *client) {
    HWND target = GetCapture();
    if (target == nullptr) {
      POINT p = screen;
      ScreenToClient(window_, &p);
      RECT area;
      GetClientRect(window_, &area);
      if (!PtInRect(&area, p)) return nullptr;
      target = window_;
      for (;;) {
        POINT q = screen;
        ScreenToClient(target, &q);
        HWND child = ChildWindowFromPointEx(target, q, CWP_SKIPINVISIBLE);
        if (child == nullptr || child == target) break;
        target = child;
      }
      if (!IsWindowEnabled(target)) return nullptr;
    }
    *client = screen;
    ScreenToClient(target, client);
    return target;
  }

  void SendMouse(UINT message, WPARAM keys, POINT screen) {
    POINT at;
    HWND target = WindowUnder(screen, &at);
    if (target == nullptr) return;
    SendMessageA(target, message, keys, MAKELPARAM(at.x, at.y));
  }

  // A random point: on a random pane or control, sometimes just outside it.
  POINT RandomPoint() {
    std::vector<HWND> targets = Targets();
    HWND over = targets[Uniform(0, (int)targets.size() - 1)];
    RECT r;
    GetWindowRect(over, &r);
    POINT p = {Uniform(r.left - 8, r.right + 8), Uniform(r.top - 8, r.bottom + 8)};
    return p;
  }

  // The wheel turned over a random point, with Ctrl or Shift held or
  // neither, or tilted; sent to the window with the focus, as the system
  // sends it. Now and then a graph's scroll bar instead.
  void Wheel() {
    if (Uniform(0, 3) == 0) {
      static const int codes[] = {SB_LINELEFT, SB_LINERIGHT, SB_PAGELEFT, SB_PAGERIGHT,
                                  SB_LEFT,     SB_RIGHT,     SB_ENDSCROLL};
      HWND graph = Uniform(0, 1) ? OriginalGraphWindow : MixGraphWindow;
      SendMessageA(graph, WM_HSCROLL, codes[Uniform(0, 6)], 0);
      return;
    }
    static const WORD keys[] = {0, 0, MK_CONTROL, MK_SHIFT};
    static const short deltas[] = {WHEEL_DELTA, -WHEEL_DELTA, 2 * WHEEL_DELTA, -3 * WHEEL_DELTA,
                                   30, -30};
    POINT p = RandomPoint();
    HWND focus = GetFocus();
    if (focus == nullptr) focus = window_;
    UINT message = Uniform(0, 5) == 0 ? 0x020E /* WM_MOUSEHWHEEL */ : WM_MOUSEWHEEL;
    SendMessageA(focus, message, MAKEWPARAM(keys[Uniform(0, 3)], (WORD)deltas[Uniform(0, 5)]),
                 MAKELPARAM((WORD)(short)p.x, (WORD)(short)p.y));
  }

  // Press, a few moves, release, with either button.
  void MouseGesture() {
    if (Uniform(0, 5) == 0) {
      Wheel();
      return;
    }
    const bool right = Uniform(0, 3) == 0;
    const UINT down = right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
    const UINT up = right ? WM_RBUTTONUP : WM_LBUTTONUP;
    const WPARAM held = right ? MK_RBUTTON : MK_LBUTTON;
    POINT p = RandomPoint();
    SendMouse(WM_MOUSEMOVE, 0, p);
    SendMouse(down, held, p);
    for (int moves = Uniform(0, 5); moves > 0; moves--) {
      if (Uniform(0, 1)) {
        p = RandomPoint();
      } else {
        p.x += Uniform(-30, 30);
        p.y += Uniform(-30, 30);
      }
      SendMouse(WM_MOUSEMOVE, held, p);
      if (Uniform(0, 4) == 0) Pump();
    }
    SendMouse(up, 0, p);
    // Sometimes the pointer wanders off and timers (hover, repeat) run.
    if (Uniform(0, 3) == 0) SendMouse(WM_MOUSEMOVE, 0, RandomPoint());
  }

  // A key pressed and released as the keyboard gives it: posted to the
  // focused control and taken through the program's loop, so that the main
  // window's accelerators and the mixer panel's keys see it first and the
  // loop makes its character. Now and then with Shift held; the
  // accelerators' keys with their Ctrl.
  void Key() {
    static const struct {
      UINT Vk;
      bool Ctrl;
    } keys[] = {{'0', false},       {'1', false},       {'5', false},          {'9', false},
                {'A', false},       {VK_SPACE, false},  {VK_BACK, false},      {VK_RETURN, false},
                {VK_ESCAPE, false}, {VK_TAB, false},    {VK_LEFT, false},      {VK_RIGHT, false},
                {VK_UP, false},     {VK_DOWN, false},   {VK_HOME, false},      {VK_END, false},
                {VK_DELETE, false}, {VK_INSERT, false}, {VK_SUBTRACT, false},  {VK_F5, false},
                {'O', true},        {'S', true},        {'E', true},           {'T', true},
                {'T', true},        {'M', true},        {VK_OEM_PLUS, true},   {VK_ADD, true},
                {'0', true}};
    const auto &key = keys[Uniform(0, (int)(sizeof keys / sizeof keys[0]) - 1)];
    // Plays are slow (a device, or a box when there is none): keep them few.
    if (key.Vk == VK_F5 && Uniform(0, 9) != 0) return;
    HWND focus = GetFocus();
    if (focus == nullptr) focus = window_;
    BYTE state[256], saved[256];
    GetKeyboardState(state);
    memcpy(saved, state, sizeof state);
    if (Uniform(0, 4) == 0) state[VK_SHIFT] |= 0x80;
    if (key.Ctrl) state[VK_CONTROL] |= 0x80;
    SetKeyboardState(state);
    LPARAM flags = 1 | (MapVirtualKeyA(key.Vk, 0) << 16);
    PostMessageA(focus, WM_KEYDOWN, key.Vk, flags);
    PostMessageA(focus, WM_KEYUP, key.Vk, flags | 0xC0000000);
    const int answered = Dialogs.Answered;
    Pump();
    SetKeyboardState(saved);
    if (key.Ctrl && Dialogs.Answered > answered) keyDialogs_++;
  }

  // A menu command, as the menu sends it: never a greyed item.
  void MenuCommand() {
    static const int ids[] = {IDM_MIX_MONO,      IDM_MIX_STEREO,  IDM_PLAY_ORIGINAL, IDM_PLAY_MIX,
                              IDM_SAVE_WAV,      IDM_EXPORT_C,    IDM_ABOUT,         IDM_MIX_MONO,
                              IDM_MIX_STEREO,    IDM_EXPORT_C,    IDM_ZOOM_MARKED,   IDM_WHOLE_SOUND,
                              IDM_EXPORT_TARGET, IDM_EXPORT_TARGET};
    int id = ids[Uniform(0, (int)(sizeof ids / sizeof ids[0]) - 1)];
    UINT state = GetMenuState(GetMenu(window_), id, MF_BYCOMMAND);
    if (state != (UINT)-1 && (state & MF_GRAYED)) return;
    // Plays are slow (a device, or a box when there is none): keep them few.
    if ((id == IDM_PLAY_ORIGINAL || id == IDM_PLAY_MIX) && Uniform(0, 9) != 0) return;
    lastAction_ = "menu " + std::to_string(id);
    SendMessageA(window_, WM_COMMAND, id, 0);
  }

  void OpenCorpusFile() {
    const CorpusFile &file = corpus_[Uniform(0, (int)corpus_.size() - 1)];
    lastOpened_ = file.Name;
    int code = OpenSoundFile(window_, file.Path.c_str());
    // A refused file leaves what was open, and its mix, as they were.
    openedNow_ = code == WAVREAD_OK;
    if (openedNow_) accepted_ = true;
  }

  // The main window resized as a user drags its border, now and then very small.
  void Resize() {
    int width = Uniform(0, 4) == 0 ? Uniform(120, 300) : Uniform(300, 1000);
    int height = Uniform(0, 4) == 0 ? Uniform(60, 260) : Uniform(260, 740);
    SetWindowPos(window_, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE);
  }

  void CheckInvariants(int step) {
    const std::string where = "step " + std::to_string(step) + " after " + lastAction_ +
                              " (last file " + lastOpened_ + ")";
    ASSERT_TRUE(IsWindow(window_)) << where;
    EXPECT_EQ(accepted_, IsSoundValid(&OriginalSound) != 0) << where;
    // The mix is made only by a mix (the Mix button, by mouse or key, or
    // the Tools menu), of an original, and lost only by an Open.
    const bool mixed = IsSoundValid(&MixSound) != 0;
    if (lastAction_ == "open" && openedNow_) {
      EXPECT_FALSE(mixed) << where;
    } else if (wasMixed_) {
      EXPECT_TRUE(mixed) << where;
    } else if (mixed) {
      EXPECT_TRUE(accepted_) << where;
      EXPECT_TRUE(lastAction_ == "mouse" || lastAction_ == "key" || lastAction_.rfind("menu", 0) == 0) << where;
    }
    wasMixed_ = mixed;
    if (mixed) {
      EXPECT_TRUE(MixSound.nChannels == 1 || MixSound.nChannels == 2) << where;
      EXPECT_LE(MixSound.nChannels, OriginalSound.nChannels) << where;
      EXPECT_EQ(OriginalSound.wBitsPerSample == 8 ? 8 : MixSound.wBitsPerSample,
                MixSound.wBitsPerSample)
          << where;
      EXPECT_TRUE(MixSound.wBitsPerSample == 8 || MixSound.wBitsPerSample == 16) << where;
      EXPECT_EQ(OriginalSound.NumSamples, MixSound.NumSamples) << where;
      if (MixSound.NumSamples > 0) {
        EXPECT_LE(0, MixSound.MarkerStart) << where;
        EXPECT_LE(MixSound.MarkerStart, MixSound.MarkerEnd) << where;
        EXPECT_LT(MixSound.MarkerEnd, MixSound.NumSamples) << where;
      }
    }
    if (accepted_ && OriginalSound.NumSamples > 0) {
      EXPECT_EQ(0, OriginalSound.MarkerStart) << where;
      EXPECT_EQ(OriginalSound.NumSamples - 1, OriginalSound.MarkerEnd) << where;
    }
    std::vector<HWND> spinners = {MixerChannelSpinner};
    for (int i = 0; i < MIX_STRIP_COUNT; i++) {
      spinners.push_back(MixerInSpinners[i]);
      spinners.push_back(MixerOutSpinners[i]);
      int pos = (int)SendMessageA(MixerFaders[i], CSLM_GETPOS, 0, 0);
      EXPECT_LE(0, pos) << where << " fader " << i;
      EXPECT_GE(100, pos) << where << " fader " << i;
    }
    for (HWND spinner : spinners) {
      int value = (int)SendMessageA(spinner, CSPM_GETVALUE, 0, 0);
      EXPECT_LE(SendMessageA(spinner, CSPM_GETMIN, 0, 0), value) << where << " spinner "
                                                                  << GetDlgCtrlID(spinner);
      EXPECT_GE(SendMessageA(spinner, CSPM_GETMAX, 0, 0), value) << where << " spinner "
                                                                  << GetDlgCtrlID(spinner);
    }
    const bool eight = SendMessageA(Mixer8BitButton, BM_GETCHECK, 0, 0) == BST_CHECKED;
    const bool sixteen = SendMessageA(Mixer16BitButton, BM_GETCHECK, 0, 0) == BST_CHECKED;
    EXPECT_NE(eight, sixteen) << where << ": one width checked";
    if (accepted_ && OriginalSound.wBitsPerSample == 8) {
      EXPECT_TRUE(eight) << where;
    }
    EXPECT_TRUE(GraphDragState == GRAPH_DRAG_NONE || GetCapture() != nullptr) << where;
    // The view is the whole sound or lies within it, and the original's
    // graph has its scroll bar exactly while zoomed.
    if (GraphViewFrames != 0) {
      EXPECT_TRUE(accepted_) << where;
      EXPECT_LE(2, GraphViewFrames) << where;
      EXPECT_LT(GraphViewFrames, OriginalSound.NumSamples) << where;
      EXPECT_LE(0, GraphViewFirst) << where;
      EXPECT_LE(GraphViewFirst, OriginalSound.NumSamples - GraphViewFrames) << where;
    }
    const bool scrollBar = (GetWindowLongA(OriginalGraphWindow, GWL_STYLE) & WS_HSCROLL) != 0;
    EXPECT_EQ(GraphViewFrames != 0, scrollBar) << where;
  }

  HWND window_ = nullptr;
  std::vector<CorpusFile> corpus_;
  bool accepted_ = false;   // a file is open
  bool openedNow_ = false;  // the last Open was accepted
  bool wasMixed_ = false;
  std::string lastOpened_ = "(none)";
  std::string lastAction_ = "(start)";
  int keyDialogs_ = 0;  // accelerators whose command opened a dialog or a box
};

unsigned EnvNumber(const char *name, unsigned fallback) {
  const char *text = getenv(name);
  return text != nullptr && *text != '\0' ? (unsigned)strtoul(text, nullptr, 10) : fallback;
}

TEST_F(RandomInputTest, ThousandsOfUserInputsKeepTheWindowSoundAndLeakNothing) {
  const unsigned seed = EnvNumber("QUENDREL_RANDOM_SEED", 20261222);
  const int steps = (int)EnvNumber("QUENDREL_RANDOM_STEPS", 3000);
  printf("random input run: QUENDREL_RANDOM_SEED=%u QUENDREL_RANDOM_STEPS=%d\n", seed, steps);
  fflush(stdout);
  Random.seed(seed);
  SaveTarget = ScratchPath("random_save.out");
  FreeSoundData(&OriginalSound);
  FreeSoundData(&MixSound);
  // The timer answers boxes from the first Open on: the file drawn first may
  // be refused, and its "Status" box waits for an answer.
  UINT_PTR answerer = SetTimer(nullptr, 0, 10, AnswerDialogs);
  OpenCorpusFile();

  // Objects are counted at rest, between steps; the first counts come after
  // a warm-up that has met every dialog and command once, so that what the
  // system makes on first use is not taken for a leak.
  const int checkpoints = 10;
  std::vector<int> gdi, user;
  const int gdiAtStart = CountGdiObjects(), userAtStart = CountUserObjects();
  DWORD started = GetTickCount();
  for (int step = 1; step <= steps && !HasFatalFailure(); step++) {
    int kind = Uniform(0, 99);
    if (kind < 55) {
      lastAction_ = "mouse";
      MouseGesture();
    } else if (kind < 80) {
      lastAction_ = "key";
      Key();
    } else if (kind < 93) {
      lastAction_ = "menu";
      MenuCommand();
    } else if (kind < 98) {
      lastAction_ = "open";
      OpenCorpusFile();
    } else {
      lastAction_ = "resize";
      Resize();
    }
    Pump();
    CheckInvariants(step);
    if (step % (steps / checkpoints > 0 ? steps / checkpoints : 1) == 0) {
      gdi.push_back(CountGdiObjects());
      user.push_back(CountUserObjects());
    }
  }
  KillTimer(nullptr, answerer);
  RemoveFile(SaveTarget);
  RemoveFile(ScratchPath("random_save.h"));
  RemoveFile(ScratchPath("random_save_decoder.h"));
  printf("%d steps in %lu ms, %d dialogs answered (%d after an accelerator):", steps, GetTickCount() - started,
         Dialogs.Answered, keyDialogs_);
  for (const auto &title : Dialogs.ByTitle) printf(" %s %d,", title.first.c_str(), title.second);
  printf("\n");
  printf("GDI objects at the start %d, at checkpoints:", gdiAtStart);
  for (int n : gdi) printf(" %d", n);
  printf("\nUSER objects at the start %d, at checkpoints:", userAtStart);
  for (int n : user) printf(" %d", n);
  printf("\n");
  for (const std::string &box : Dialogs.Unexpected) ADD_FAILURE() << "unexpected dialog " << box;
  // A run of the default length reaches every road: the accelerators, and
  // Export for a Target as far as its budget's box.
  if (steps >= 3000) {
    EXPECT_GT(keyDialogs_, 0) << "no accelerator opened a dialog";
    EXPECT_GT(Dialogs.ByTitle["Export for a Target"], 0);
    EXPECT_GT(Dialogs.ByTitle[TEXT_TARGET_OVER_BUDGET_CAPTION], 0);
  }
  ASSERT_GE(gdi.size(), 4u);
  // What the window holds at rest depends a little on where the run stops
  // (a caret while a number is edited, a surface for a new window size):
  // the last count may not pass the highest of the run's first half by more
  // than that, where a leak of one object in a hundred steps passes it by
  // a dozen in a short run.
  const int stateObjects = 4;
  int gdiFirstHalf = 0, userFirstHalf = 0;
  for (size_t i = 0; i < gdi.size() / 2; i++) {
    gdiFirstHalf = gdi[i] > gdiFirstHalf ? gdi[i] : gdiFirstHalf;
    userFirstHalf = user[i] > userFirstHalf ? user[i] : userFirstHalf;
  }
  EXPECT_LE(gdi.back(), gdiFirstHalf + stateObjects) << "GDI objects grew over the run";
  EXPECT_LE(user.back(), userFirstHalf + stateObjects) << "USER objects grew over the run";
}

}  // namespace
