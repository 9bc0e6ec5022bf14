// Export for a Target in the real main window: the command, its dialog's
// controls and defaults, the readout and Fit against quendrel-cli's info,
// refused fields, Preview into ALSA's file device (set up by CTest), and
// the files OK writes against quendrel-cli's for every target and codec.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <ctype.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include <windows.h>
#include <mmsystem.h>

#include "cli_commands.h"
#include "cust_slider.h"
#include "cust_spinner.h"
#include "file_dialogs.h"
#include "gui_test_support.h"
#include "main_commands.h"
#include "parallel_work.h"
#include "mixer_panel.h"
#include "program_state.h"
#include "resource.h"
#include "sample_loop.h"
#include "target_export_dialog.h"
#include "wav_reader.h"
#include "wav_test_files.h"

namespace {

// The caption finds the dialog twice over: as the title of a script's step and, with the system's
// dialog class "#32770", in FindWindowA where a callback has no handle to go by.
const char kTitle[] = "Export for a Target";

// A tone that swells and fades between quiet leads: lead frames of a level
// near -70 dBFS at both ends, so that a trim at -60 takes them and one at
// -80 keeps them.
std::string WriteToneWav(const char *name, int channels, int bits, unsigned rate, int frames, int lead) {
  Bytes samples;
  for (int frame = 0; frame < frames; frame++) {
    // Frames 0 to lead - 1 and the last lead frames are quiet. With 6000 frames and a lead of 400,
    // frames 400 to 5599 carry the swell. When the leads meet or overlap, all frames are quiet, so
    // the division by frames - 2 * lead below is not reached with zero.
    const bool quiet = frame < lead || frame >= frames - lead;
    for (int channel = 0; channel < channels; channel++) {
      // The level 10 of 32768 is about -70.3 dBFS. The half sine rises from 0 to 20000 in the
      // middle and falls back, so that trimming, normalising and the codecs' step sizes all have
      // something to work on.
      double level = quiet ? 10.0 : 20000.0 * sin(3.14159 * (frame - lead) / (frames - 2 * lead));
      // Each channel has its own pitch, 0.05, 0.08 and 0.11 radians a frame, so that channels
      // swapped or mixed wrongly give different samples and cannot pass as the right ones.
      int value = (int)lround(level * sin(frame * (0.05 + 0.03 * channel)));
      // 8-bit WAV samples are unsigned around 128: the peak 20000 gives 78 + 128 = 206, and the
      // quiet level of 10 divides to 0, which leaves 128, plain silence. At 16 bits the mask keeps
      // the two's complement, so -1 is stored as 0xFFFF.
      if (bits == 8) samples.push_back((BYTE)(value / 256 + 128));
      else AppendU16(&samples, (unsigned)(value & 0xFFFF));
    }
  }
  Bytes file = RiffFile(Concat({Chunk("fmt ", FormatBody(WAVE_FORMAT_PCM_TAG, channels, rate, bits)),
                                Chunk("data", samples)}));
  return WriteTestFile(name, std::string(file.begin(), file.end()));
}

std::string ReadText(const std::string &path) {
  std::string text;
  FILE *f = fopen(path.c_str(), "rb");
  // A file that cannot be opened reads as this text rather than as an empty one. Two missing files
  // therefore compare equal, which lets a test compare optional headers without a case of its own,
  // but then it has to check separately that the wanted ones exist. Binary mode keeps the carriage
  // returns in the text.
  if (!f) return "(missing)";
  int c;
  while ((c = fgetc(f)) != EOF) text.push_back((char)c);
  fclose(f);
  return text;
}

// The C file with its date line (the third) left out: the window's and
// quendrel-cli's may be a second apart.
std::string Undated(const std::string &text) {
  size_t line = 0, at = 0;
  // Steps past two line ends to the start of the third line. When a line end is not found, npos +
  // 1 wraps to 0, so 0 afterwards means that the text has fewer than three lines and is returned
  // whole.
  for (; line < 2 && at != std::string::npos; ++line) at = text.find('\n', at) + 1;
  if (at == 0 || at == std::string::npos || text.compare(at, 7, "* Date:") != 0) return text;
  // Joins the two lines before the date to what follows the date's line end. A text whose third
  // line is no date line was returned unchanged above, which a test uses to prove that the date
  // line is there: the text must differ from its undated form.
  return text.substr(0, at) + text.substr(text.find('\n', at) + 1);
}

// Runs quendrel-cli in this process; its standard output and error texts.
struct CliRun {
  int Code;
  std::string Out, Err;
};
CliRun RunQuendrelCli(const std::vector<std::string> &args) {
  std::vector<char *> argv;
  std::string program = "quendrel-cli";
  argv.push_back(&program[0]);
  // RunCli takes writable char pointers, so the arguments are copied into strings that live until
  // the call is over. The vector of copies must not grow once pointers into it have been taken.
  std::vector<std::string> copies = args;
  for (std::string &arg : copies) argv.push_back(&arg[0]);
  FILE *out = tmpfile(), *err = tmpfile();
  CliRun run;
  run.Code = RunCli((int)argv.size(), argv.data(), nullptr, out, err);
  for (FILE *f : {out, err}) {
    std::string &text = f == out ? run.Out : run.Err;
    // The stream was written to until now; rewind both goes back to its start and makes the switch
    // from writing to reading legal. Closing a tmpfile stream deletes its file.
    rewind(f);
    int c;
    while ((c = fgetc(f)) != EOF) text.push_back((char)c);
    fclose(f);
  }
  return run;
}

// A number of a line "Name N" of info's output, or -1.
long long InfoNumber(const std::string &info, const char *name) {
  // The first place where the name is followed by a space counts, wherever it stands in the text,
  // so callers pass the full label. For "Output rate 8000" and the name "Output rate", the number
  // starts strlen + 1 = 12 characters on, and atoll stops at the first character that is no digit.
  size_t at = info.find(std::string(name) + " ");
  if (at == std::string::npos) return -1;
  return atoll(info.c_str() + at + strlen(name) + 1);
}

// The settings a case puts into the dialog, and the same for quendrel-cli.
struct Setting {
  const char *Target;  // generic, avr, arm
  const char *Codec;   // pcm, ulaw, ima-adpcm, qoa
  // PutSetting and CliArgs read it for pcm alone; the tables give 8 for the other codecs.
  int Bits;            // PCM: 8 or 16
  bool Signed;
  // Null leaves the box as it is. In a dialog just opened that is the mix's own rate, but where
  // several settings go into one dialog in turn, null would keep the rate of the setting before.
  const char *Rate;    // typed into the rate box; null: the mix's
  // May be written with a decimal comma, as "-40,5", to try the dialog's reading of it; CliArgs
  // turns it into a point.
  const char *Trim;    // the trim's level; null: no trim
  // Header and Decoder are not turned into options by CliArgs, since they need paths: the tests
  // that write files add --header and --decoder themselves.
  bool Normalise, Dither, Header, Decoder;
};

// A name that is not in the list gives 0, the first entry, and no error. A misspelt target or
// codec in a table would thus choose generic or pcm in the dialog while quendrel-cli is given the
// name as it was spelt.
int IndexOf(const char *const *names, int count, const char *name) {
  for (int i = 0; i < count; i++)
    if (strcmp(names[i], name) == 0) return i;
  return 0;
}

void Choose(HWND dialog, int id, int index) {
  // CB_SETCURSEL changes the choice without telling the parent, so the CBN_SELCHANGE that a user's
  // choice would cause is sent by hand. Without it the dialog would go on with its old settings.
  // SendMessage returns once the dialog has handled it.
  SendDlgItemMessageA(dialog, id, CB_SETCURSEL, index, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)GetDlgItem(dialog, id));
}

void Type(HWND dialog, int id, const char *text) {
  // The edit's own notice reaches the dialog as the user's typing does.
  HWND control = GetDlgItem(dialog, id);
  // A combo box keeps its text in a child window of class Edit; a plain edit control has no such
  // child and takes the text itself. For the plain one no notice is sent here: the tests that type
  // a budget send EN_CHANGE themselves.
  HWND edit = FindWindowExA(control, nullptr, "Edit", nullptr);
  SetWindowTextA(edit ? edit : control, text);
  if (edit) SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_EDITCHANGE), (LPARAM)control);
}

void Tick(HWND dialog, int id, bool on) {
  // A click toggles the box, so it is made only when the state differs from the one wanted. That
  // makes the call repeatable, and PutSetting can be applied to the same dialog again and again.
  if ((IsDlgButtonChecked(dialog, id) == BST_CHECKED) != on) ClickControl(dialog, id);
}

// The order is that of the entries in the dialog's target box, as Choose selects by index.
const char *const kTargets[] = {"generic", "avr", "arm"};
// The order is that of the dialog's codec box, and also that of the SoundCodec values: the Preview
// test casts an index into this list straight to SoundCodec.
const char *const kCodecs[] = {"pcm", "ulaw", "ima-adpcm", "qoa"};

// A script's callback is handed nothing but the window, so its input and its findings travel
// through globals such as this one. A test sets it before it runs the command, and the Setting it
// points to must live until the command has returned.
const Setting *Current;  // what SetUp puts into the dialog

void PutSetting(HWND dialog) {
  const Setting &s = *Current;
  // The codec comes before the bits, sign and dither, which are set for pcm alone, and the bits
  // before the dither, which applies to 8-bit PCM. The controls are worked as a user would, so
  // that the dialog's own handlers run after each step.
  Choose(dialog, IDC_TARGET_TARGET, IndexOf(kTargets, 3, s.Target));
  Choose(dialog, IDC_TARGET_CODEC, IndexOf(kCodecs, 4, s.Codec));
  if (strcmp(s.Codec, "pcm") == 0) {
    ClickControl(dialog, s.Bits == 16 ? IDC_TARGET_BITS16 : IDC_TARGET_BITS8);
    ClickControl(dialog, s.Signed ? IDC_TARGET_SIGNED : IDC_TARGET_UNSIGNED);
    Tick(dialog, IDC_TARGET_DITHER, s.Dither);
  }
  if (s.Rate) Type(dialog, IDC_TARGET_RATE, s.Rate);
  // Called for a null Trim too, so that a tick left by an earlier setting in the same dialog is
  // taken away. The level follows the tick because its box is disabled until the trim is on.
  Tick(dialog, IDC_TARGET_TRIM, s.Trim != nullptr);
  if (s.Trim) Type(dialog, IDC_TARGET_TRIM_DB, s.Trim);
  Tick(dialog, IDC_TARGET_NORMALISE, s.Normalise);
  Tick(dialog, IDC_TARGET_HEADER, s.Header);
  Tick(dialog, IDC_TARGET_DECODER, s.Decoder);
}

// quendrel-cli's arguments for the window's mix (mono or stereo, 16 bits),
// section and setting.
std::vector<std::string> CliArgs(const char *command, const std::string &wav, int channels, LONG first, LONG last,
                                 const Setting &s) {
  // The section is given by its first and last frame, both included, as the markers of the mix
  // are: --first 10 --last 5989 is 5980 frames.
  std::vector<std::string> args = {command, wav, channels == 1 ? "--mono" : "--stereo",
                                   "--first", std::to_string(first), "--last", std::to_string(last),
                                   "--codec", s.Codec};
  // The name is "sound" because that is what the dialog opens with and PutSetting does not change
  // it. Another name here would change the identifiers in the C file and break each comparison of
  // files.
  if (strcmp(command, "c") == 0) args.insert(args.end(), {"--target", s.Target, "--name", "sound"});
  if (strcmp(s.Codec, "pcm") == 0) {
    args.push_back("--bits");
    args.push_back(std::to_string(s.Bits));
    // The sign matters to the bytes that are written, not to how many there are, so info, which is
    // asked for counts and noise figures, is run without it.
    if (s.Signed && strcmp(command, "c") == 0) args.push_back("--signed");
    // Dither is passed on for 8 bits alone, the case in which the dialog's box is enabled.
    if (s.Dither && s.Bits == 8) args.push_back("--dither");
  }
  if (s.Rate) {
    args.push_back("--rate");
    args.push_back(s.Rate);
  }
  if (s.Trim) {
    // The dialog takes a decimal comma; quendrel-cli the point.
    std::string level = s.Trim;
    std::replace(level.begin(), level.end(), ',', '.');
    args.push_back("--trim-silence");
    args.push_back(level);
  }
  if (s.Normalise) args.push_back("--normalize");
  return args;
}

class TargetExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = TestMainWindow();
    // A fatal failure in SetUp keeps the test's body from running, so the tests can use window_
    // without checking it.
    ASSERT_NE(nullptr, window_);
  }
  // Several tests replace the global chooser of the file to save with one that answers at once. It
  // is put back after each test, also after a failed one, so that no later test inherits the
  // answer.
  void TearDown() override { SaveCChooser = ChooseSaveCFile; }

  // Opens path, mixes it at bits to channels and marks first..last.
  void OpenAndMix(const std::string &path, int channels, int bits, LONG first, LONG last) {
    ScriptRun open = OpenFileWithDialogs(window_, path, {});
    // No dialog is expected while the file opens: the script is empty, and so no step can be done.
    ASSERT_EQ(0, open.StepsDone);
    // BM_SETCHECK does not clear the other button of a radio group as a click would, so both are
    // set. The bits are set before the mix command, which reads them.
    SendMessageA(Mixer8BitButton, BM_SETCHECK, bits == 8 ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessageA(Mixer16BitButton, BM_SETCHECK, bits == 16 ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessageA(window_, WM_COMMAND, channels == 1 ? IDM_MIX_MONO : IDM_MIX_STEREO, 0);
    ASSERT_TRUE(IsSoundValid(&MixSound));
    ASSERT_EQ(bits, MixSound.wBitsPerSample);
    // The markers belong to MixSound, which the mix command has just filled, so they are set after
    // it. Both ends are included: 100 and 2099 mark 2000 frames.
    MixSound.MarkerStart = first;
    MixSound.MarkerEnd = last;
  }

  HWND window_ = nullptr;
};

// What the dialog showed when it opened.
struct Shown {
  std::string Target, Name, Rate, Codec, Budget, Readout, Source;
  bool Bits8, Bits16, Signed, Unsigned, Dither, Trim, Normalise, Header, Decoder, Bytes;
  bool BitsEnabled;
  RECT Box;
  HWND Focus;
  HWND TargetBox;
};
Shown Seen;

std::string SelectedText(HWND dialog, int id) {
  char text[64] = "";
  // With nothing selected the index is CB_ERR and the text stays empty, which then fails the
  // comparison with an expected entry.
  LRESULT index = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
  if (index != CB_ERR) SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, index, (LPARAM)text);
  return text;
}

void LookAndCancel(HWND dialog) {
  Seen.TargetBox = GetDlgItem(dialog, IDC_TARGET_TARGET);
  Seen.Target = SelectedText(dialog, IDC_TARGET_TARGET);
  Seen.Codec = SelectedText(dialog, IDC_TARGET_CODEC);
  Seen.Name = ControlText(dialog, IDC_TARGET_NAME);
  Seen.Rate = ControlText(dialog, IDC_TARGET_RATE);
  Seen.Budget = ControlText(dialog, IDC_TARGET_BUDGET);
  Seen.Readout = ControlText(dialog, IDC_TARGET_READOUT);
  Seen.Source = ControlText(dialog, IDC_TARGET_SOURCE);
  auto on = [&](int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; };
  Seen.Bits8 = on(IDC_TARGET_BITS8);
  Seen.Bits16 = on(IDC_TARGET_BITS16);
  Seen.Signed = on(IDC_TARGET_SIGNED);
  Seen.Unsigned = on(IDC_TARGET_UNSIGNED);
  Seen.Dither = on(IDC_TARGET_DITHER);
  Seen.Trim = on(IDC_TARGET_TRIM);
  Seen.Normalise = on(IDC_TARGET_NORMALISE);
  Seen.Header = on(IDC_TARGET_HEADER);
  Seen.Decoder = on(IDC_TARGET_DECODER);
  Seen.Bytes = on(IDC_TARGET_BYTES);
  Seen.BitsEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_TARGET_BITS8)) != 0;
  GetWindowRect(dialog, &Seen.Box);
  // GetFocus answers for the calling thread's windows, so it is read from inside the dialog's
  // callback, and before Cancel takes the dialog and its focus away.
  Seen.Focus = GetFocus();
  PressCancel(dialog);
}

void ChangeAndCancel(HWND dialog) {
  // Entry 2 is ima-adpcm. With the header's tick and the name "other", three choices differ from
  // the defaults when Cancel is pressed; if any were remembered, the next opening would show it.
  Choose(dialog, IDC_TARGET_CODEC, 2);
  ClickControl(dialog, IDC_TARGET_HEADER);
  SetDlgItemTextA(dialog, IDC_TARGET_NAME, "other");
  PressCancel(dialog);
}

// The controls Tab reaches from the target, in order, and the access keys of
// the dialog's texts.
std::vector<int> TabOrder;
std::string AccessKeys;
void FollowTabAndCancel(HWND dialog) {
  TabOrder.clear();
  HWND first = GetDlgItem(dialog, IDC_TARGET_TARGET), at = first;
  do {
    TabOrder.push_back(GetDlgCtrlID(at));
    // GetNextDlgTabItem passes over hidden and disabled controls and goes round in a ring, so the
    // walk ends when it is back at the target. The limit of 40 stops it should the ring not lead
    // back there.
    at = GetNextDlgTabItem(dialog, at, FALSE);
  } while (at != nullptr && at != first && TabOrder.size() < 40);
  AccessKeys.clear();
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char text[128] = "";
    GetWindowTextA(child, text, sizeof text);
    // The character after the first ampersand of a control's text is its access key. It is
    // collected in upper case because Alt with the letter works in either case, so "&Target" and
    // "forma&t" would clash.
    const char *amp = strchr(text, '&');
    if (amp && amp[1]) AccessKeys.push_back((char)toupper((unsigned char)amp[1]));
  }
  PressCancel(dialog);
}

TEST_F(TargetExportTest, TabGoesInReadingOrderAndEveryOptionHasItsKey) {
  std::string wav = WriteToneWav("target-tab.wav", 2, 16, 8000, 1000, 10);
  OpenAndMix(wav, 2, 16, 0, 999);
  ScriptRun run = RunCommandWithDialogs(window_, IDM_EXPORT_TARGET, {{kTitle, FollowTabAndCancel}});
  ASSERT_EQ(1, run.StepsDone);
  // A radio group is one stop, at its checked button: 16 bits and unsigned
  // for this mix, bytes for the budget.
  const std::vector<int> expected = {IDC_TARGET_TARGET,   IDC_TARGET_NAME,     IDC_TARGET_RATE,    IDC_TARGET_CODEC,
                                     IDC_TARGET_BITS16,   IDC_TARGET_UNSIGNED, IDC_TARGET_DITHER,  IDC_TARGET_TRIM,
                                     IDC_TARGET_NORMALISE, IDC_TARGET_LOOP,    IDC_TARGET_HEADER,  IDC_TARGET_DECODER,
                                     IDC_TARGET_BUDGET,
                                     IDC_TARGET_BYTES,    IDC_TARGET_FIT,      IDC_TARGET_PREVIEW, IDOK,
                                     IDCANCEL};
  // The dither (for 8-bit PCM) and the trim's level (once the trim is
  // ticked) are disabled until they apply, and Tab passes them by.
  std::vector<int> enabled;
  for (int id : expected)
    if (id != IDC_TARGET_DITHER) enabled.push_back(id);
  EXPECT_EQ(enabled, TabOrder);
  // Target, Name, Rate, cOdec, 8, 6, Signed, Unsigned, Dither, triM,
  // normaLise, loopIng, Header, dEcoder, budGet, bYtes, KiB, Fit, Preview:
  // each once.
  std::string keys = AccessKeys;
  // Sorted, the keys can be compared whatever the order of the controls, and a key used twice
  // shows up as a doubled letter.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ("68DEFGHIKLMNOPRSTUY", keys);
}

TEST_F(TargetExportTest, WithoutAMixSaysSo) {
  // Leaves the program without a mix, whatever an earlier test made. The first window of the
  // command is then the error box, not the dialog, as the script's single step demands.
  FreeSoundData(&MixSound);
  ScriptRun run = RunCommandWithDialogs(window_, IDM_EXPORT_TARGET, {{"Error", PressOk}});
  ASSERT_EQ(1, run.StepsDone);
  EXPECT_EQ(TEXT_NOT_MIXED, run.Texts[0]);
}

TEST_F(TargetExportTest, TheMenuShowsTheCommandAndItsKeys) {
  HMENU file = GetSubMenu(GetMenu(window_), 0);
  char text[128] = "";
  GetMenuStringA(file, IDM_EXPORT_TARGET, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ("Export for a &Target...\tCtrl+T", text);
  // Beside today's C export.
  int position = -1;
  for (int i = 0; i < GetMenuItemCount(file); i++)
    if (GetMenuItemID(file, i) == IDM_EXPORT_C) position = i;
  // If the C export is not in the menu, position is still -1 and the first entry is looked at, so
  // the comparison fails rather than reading outside the menu.
  EXPECT_EQ(IDM_EXPORT_TARGET, (int)GetMenuItemID(file, position + 1));
}

TEST_F(TargetExportTest, OpensOnTheDefaultsForMonoAndStereoMixes) {
  struct Case {
    int Channels, Bits;
    unsigned Rate;
  } cases[] = {{1, 8, 11025}, {2, 16, 22050}};
  for (const Case &c : cases) {
    std::string wav = WriteToneWav("target-defaults.wav", c.Channels, c.Bits, c.Rate, 3000, 200);
    OpenAndMix(wav, c.Channels, c.Bits, 100, 2099);
    // Twice: nothing chosen the first time is remembered.
    for (int time = 0; time < 2; time++) {
      // The first round changes the options and cancels, the second looks at a newly opened
      // dialog. Seen therefore holds what was shown after a cancelled change.
      ScriptRun run =
          RunCommandWithDialogs(window_, IDM_EXPORT_TARGET, {{kTitle, time ? LookAndCancel : ChangeAndCancel}});
      ASSERT_EQ(1, run.StepsDone);
    }
    EXPECT_EQ("generic", Seen.Target);
    EXPECT_EQ("sound", Seen.Name);
    EXPECT_EQ(std::to_string(c.Rate), Seen.Rate);
    EXPECT_EQ("pcm", Seen.Codec);
    EXPECT_EQ(c.Bits == 8, Seen.Bits8);
    EXPECT_EQ(c.Bits == 16, Seen.Bits16);
    EXPECT_TRUE(Seen.Unsigned);
    EXPECT_FALSE(Seen.Signed);
    EXPECT_TRUE(Seen.BitsEnabled);
    EXPECT_FALSE(Seen.Dither || Seen.Trim || Seen.Normalise || Seen.Header || Seen.Decoder);
    EXPECT_EQ("", Seen.Budget);
    EXPECT_TRUE(Seen.Bytes);
    // 2000 frames of the mix as they are.
    const int bytes = 2000 * c.Channels * c.Bits / 8;
    char readout[128];
    snprintf(readout, sizeof readout, "%d bytes (%.1f KiB), 2000 frames, %.3f seconds at %u Hz", bytes,
             bytes / 1024.0, 2000.0 / c.Rate, c.Rate);
    EXPECT_EQ(readout, Seen.Readout);
    EXPECT_NE(std::string::npos, Seen.Source.find("frames 100 to 2099")) << Seen.Source;
    // Centred over the main window, the focus on the target.
    RECT main;
    GetWindowRect(window_, &main);
    // The middle is compared within two pixels, since halving the odd widths of either window
    // rounds.
    EXPECT_NEAR((main.left + main.right) / 2, (Seen.Box.left + Seen.Box.right) / 2, 2);
    EXPECT_EQ(Seen.TargetBox, Seen.Focus);
  }
}

// What the readout counted, read off the dialog's request.
TargetSize Counted;
int CountedKnown;
void PutAndRead(HWND dialog) {
  PutSetting(dialog);
  // Read straight after PutSetting, with no messages taken in between: the size has to be counted
  // while the last change is handled, not some time later as the quality is.
  CountedKnown = TargetDialogRequest->SizeKnown;
  Counted = TargetDialogRequest->Size;
  PressCancel(dialog);
}

TEST_F(TargetExportTest, TheReadoutCountsWhatInfoCounts) {
  const Setting settings[] = {
      {"generic", "pcm", 16, false, nullptr, nullptr, false, false, false, false},
      {"avr", "pcm", 8, false, "8000", nullptr, false, false, false, false},
      {"arm", "ulaw", 8, false, "16000", "-60", false, false, false, false},
      {"avr", "ima-adpcm", 8, false, "8000", "-60", true, false, false, false},
      {"generic", "ima-adpcm", 8, false, "11025", "-80", false, false, false, false},
      {"generic", "pcm", 16, false, nullptr, "-40,5", false, false, false, false},
      {"generic", "pcm", 8, true, "44100", nullptr, false, true, false, false},
      {"arm", "ima-adpcm", 8, false, "1000", nullptr, false, false, false, false},
      {"avr", "qoa", 8, false, "8000", nullptr, false, false, false, false},
      {"generic", "qoa", 8, false, nullptr, "-60", true, false, false, false},
  };
  for (int channels = 1; channels <= 2; channels++) {
    std::string wav = WriteToneWav("target-readout.wav", channels, 16, 22050, 6000, 400);
    // The markers leave about 390 of the 400 quiet frames at each end of the section. A trim at
    // -60 takes them away, one at -80 finds them too loud and keeps them, so both outcomes are
    // counted.
    OpenAndMix(wav, channels, 16, 10, 5989);
    for (const Setting &s : settings) {
      Current = &s;
      ScriptRun run = RunCommandWithDialogs(window_, IDM_EXPORT_TARGET, {{kTitle, PutAndRead}});
      ASSERT_EQ(1, run.StepsDone);
      CliRun info = RunQuendrelCli(CliArgs("info", wav, channels, 10, 5989, s));
      ASSERT_EQ(0, info.Code) << info.Err;
      const std::string label = std::string(s.Codec) + (s.Rate ? s.Rate : "") + " channels " + std::to_string(channels);
      ASSERT_TRUE(CountedKnown) << label;
      EXPECT_EQ(InfoNumber(info.Out, "Output frames"), (long long)Counted.Frames) << label;
      EXPECT_EQ(InfoNumber(info.Out, "Output bytes"), (long long)Counted.Bytes) << label;
      // The seconds are the output's frames over the output's rate, not the mix's: they must fit
      // the sound after conversion.
      EXPECT_NEAR(Counted.Frames / (double)InfoNumber(info.Out, "Output rate"), Counted.Seconds, 1e-9) << label;
    }
  }
}

// The Quality the dialog measured, read off it and its request.
std::string QualityText;
int QualityKnown;
double QualityDb;
// Takes the dialog's messages until its Quality is known: its worker's
// message has come (or, past a deadline that only a hung worker meets, no
// figure is), or until done() says so.
void PumpDialogUntil(bool (*done)()) {
  // A callback runs inside the dialog's handling of a message, so the dialog takes no others until
  // it returns. The worker's answer comes as a message, and waiting for it without this loop would
  // wait in vain. The loop ends quietly at the deadline of 60 seconds, so callers check the state
  // they waited for.
  const DWORD deadline = GetTickCount() + 60000;
  while (!done() && GetTickCount() < deadline) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    // Sleeps until a message arrives, but 10 ms at most, because some conditions waited for, such
    // as a worker having begun to measure, come true without any message.
    if (!done()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}
// Without parameters, so that it can be passed as a plain function pointer; it finds the dialog's
// state through the global request.
bool QualityIsKnown() { return TargetDialogRequest->QualityKnown != 0; }
void WaitForQuality() { PumpDialogUntil(QualityIsKnown); }

void PutAndReadQuality(HWND dialog) {
  PutSetting(dialog);
  // The size is there at once, but the quality is measured by a worker, so its message has to be
  // taken before the figure and its text are read. All three are copied before Cancel ends the
  // dialog.
  WaitForQuality();
  QualityKnown = TargetDialogRequest->QualityKnown;
  QualityDb = TargetDialogRequest->Quality;
  QualityText = ControlText(dialog, IDC_TARGET_QUALITY);
  PressCancel(dialog);
}

// The SNR of info --compare's row for the setting: the same options
// without --codec and --bits, which the table spells in the row's name.
double CompareSnr(const std::string &wav, int channels, LONG first, LONG last, const Setting &s, std::string *err) {
  std::vector<std::string> args = CliArgs("info", wav, channels, first, last, s);
  for (const char *option : {"--codec", "--bits"}) {
    auto at = std::find(args.begin(), args.end(), option);
    // Removes the option and the value after it. For a codec other than pcm there is no --bits in
    // the list, and the search then ends at its end with nothing to erase.
    if (at != args.end()) args.erase(at, at + 2);
  }
  args.push_back("--compare");
  CliRun info = RunQuendrelCli(args);
  *err = info.Err;
  const std::string row = strcmp(s.Codec, "pcm") == 0 ? "pcm" + std::to_string(s.Bits) : s.Codec;
  // The line end before the name and the space after it tie the search to the start of a row and
  // to the whole name, so that a codec's name elsewhere in the output does not match.
  const size_t at = info.Out.find("\n" + row + " ");
  // NAN stands for a run that failed or a row that is not there or cannot be read. It cannot be
  // mistaken for a figure, and the tests that could meet it either ask for it or fail on it, as no
  // comparison with NAN holds.
  if (info.Code != 0 || at == std::string::npos) return NAN;
  char name[16], snr[16];
  unsigned long bytes = 0;
  double bits = 0;
  // The widths of 15 leave room for the closing zero in the arrays of 16. The last column is read
  // as text because it may be "inf", for a sound kept without any loss, which becomes INFINITY.
  if (sscanf(info.Out.c_str() + at + 1, "%15s %lu %lf %15s", name, &bytes, &bits, snr) != 4) return NAN;
  return strcmp(snr, "inf") == 0 ? INFINITY : atof(snr);
}

TEST_F(TargetExportTest, TheQualityIsWhatInfoCompareMeasures) {
  const Setting settings[] = {
      {"generic", "pcm", 8, false, nullptr, nullptr, false, false, false, false},
      {"generic", "pcm", 8, false, "11025", "-60", false, true, false, false},
      {"arm", "ulaw", 8, false, "16000", nullptr, true, false, false, false},
      {"avr", "ima-adpcm", 8, false, "8000", "-60", true, false, false, false},
      {"generic", "qoa", 8, false, nullptr, nullptr, false, false, false, false},
  };
  struct MixCase {
    int Channels, Bits;
  } mixes[] = {{1, 16}, {2, 16}, {1, 8}};
  for (const MixCase &mix : mixes) {
    std::string wav = WriteToneWav("target-quality.wav", mix.Channels, 16, 22050, 6000, 400);
    OpenAndMix(wav, mix.Channels, mix.Bits, 10, 5989);
    for (const Setting &s : settings) {
      Current = &s;
      ScriptRun run = RunCommandWithDialogs(window_, IDM_EXPORT_TARGET, {{kTitle, PutAndReadQuality}});
      ASSERT_EQ(1, run.StepsDone);
      const std::string label = std::string(s.Codec) + std::to_string(s.Bits) + (s.Rate ? s.Rate : "") +
                                " mix " + std::to_string(mix.Channels) + "x" + std::to_string(mix.Bits);
      std::string err;
      const double snr = CompareSnr(wav, mix.Channels, 10, 5989, s, &err);
      ASSERT_FALSE(isnan(snr)) << label << ": " << err;
      ASSERT_TRUE(QualityKnown) << label;
      // The table prints two decimals of the same figure.
      EXPECT_NEAR(snr, QualityDb, 0.0051) << label;
      char text[64];
      snprintf(text, sizeof text, "Quality: %.1f dB", QualityDb);
      EXPECT_EQ(text, QualityText) << label;
    }
  }
}

std::string QualityOf(double snr) {
  char text[64];
  // An infinite ratio has two meanings by its sign: no noise at all gives plus infinity, "exact",
  // while noise on a section without any signal gives minus infinity, "noise on silence".
  if (isinf(snr)) snprintf(text, sizeof text, "Quality: %s", snr > 0 ? "exact" : "noise on silence");
  else snprintf(text, sizeof text, "Quality: %.1f dB", snr);
  return text;
}

// A minute of stereo at 44.1 kHz, mixed to 16-bit stereo, all of it marked.
constexpr LONG kMinuteFrames = 60 * 44100;
std::string MinuteWav() {
  // The file of 2646000 frames is written once for the process and its path kept, since more than
  // one test uses it and writing it a byte at a time is slow.
  static std::string wav;
  if (wav.empty()) wav = WriteToneWav("target-quality-minute.wav", 2, 16, 44100, kMinuteFrames, 2000);
  return wav;
}

// What each change of a walk through the options showed once its figure
// came, and the settings it was for.
struct QualitySeen {
  std::string Text;
  int Known;
  double Snr;
  // The dialog's own settings at the moment of the figure. The test measures again with these, not
  // with settings it has built itself, so it compares the same request.
  TargetSettings Settings;
  DWORD Milliseconds;  // from the change to the figure, printed for the report
};
// The walk's results and its input, passed through globals like Current. WalkThroughOptions clears
// the results first, and the test checks their count, so a step that is missing cannot go
// unnoticed.
std::vector<QualitySeen> Walk;
const Setting *WalkSettings;
size_t WalkCount;
void WalkThroughOptions(HWND dialog) {
  Walk.clear();
  // Without this wait the first step's time would also hold the measuring that began when the
  // dialog opened.
  WaitForQuality();  // the figure of the options the dialog opens on
  for (size_t i = 0; i < WalkCount; i++) {
    Current = &WalkSettings[i];
    // Taken before the setting goes in, so that the time holds the dialog's handling of the change
    // as well as the worker's measuring.
    const DWORD start = GetTickCount();
    PutSetting(dialog);
    WaitForQuality();
    QualitySeen seen = {ControlText(dialog, IDC_TARGET_QUALITY), TargetDialogRequest->QualityKnown,
                        TargetDialogRequest->Quality, TargetDialogRequest->Settings, GetTickCount() - start};
    Walk.push_back(seen);
  }
  PressCancel(dialog);
}

// Each change of the options of a minute of stereo brings its figure by
// the worker's message, the figure MeasureSectionQuality's, with nothing
// counting left on show.
TEST_F(TargetExportTest, TheQualityOfAMinuteOfStereoComesAfterEachChange) {
  // One change a step, from the options the dialog opens on (16-bit PCM
  // at 44100 Hz): the codec at a conversion kept, or the conversion.
  const Setting walk[] = {
      {"generic", "ulaw", 8, false, "44100", nullptr, false, false, false, false},
      {"generic", "ima-adpcm", 8, false, "44100", nullptr, false, false, false, false},
      {"generic", "qoa", 8, false, "44100", nullptr, false, false, false, false},
      {"generic", "qoa", 8, false, "48000", nullptr, false, false, false, false},
      {"generic", "ima-adpcm", 8, false, "48000", nullptr, false, false, false, false},
      {"generic", "ima-adpcm", 8, false, "48000", nullptr, true, false, false, false},
      {"generic", "ima-adpcm", 8, false, "22050", nullptr, true, false, false, false},
      {"generic", "ima-adpcm", 8, false, "22050", "-60", true, false, false, false},
      {"generic", "qoa", 8, false, "22050", "-60", true, false, false, false},
      {"generic", "qoa", 8, false, "8000", "-60", true, false, false, false},
      {"generic", "ulaw", 8, false, "8000", "-60", true, false, false, false},
      {"generic", "pcm", 16, false, "8000", "-60", true, false, false, false},
      {"generic", "pcm", 8, false, "8000", "-60", true, false, false, false},
      {"generic", "pcm", 8, false, "8000", "-60", true, true, false, false},
  };
  OpenAndMix(MinuteWav(), 2, 16, 0, kMinuteFrames - 1);
  WalkSettings = walk;
  WalkCount = sizeof walk / sizeof walk[0];
  ScriptRun run = RunCommandWithDialogs(window_, IDM_EXPORT_TARGET, {{kTitle, WalkThroughOptions}});
  ASSERT_EQ(1, run.StepsDone);
  ASSERT_EQ(WalkCount, Walk.size());
  for (size_t i = 0; i < Walk.size(); i++) {
    const std::string label = std::string(walk[i].Codec) + " " + (walk[i].Rate ? walk[i].Rate : "");
    ASSERT_TRUE(Walk[i].Known) << label;
    double snr = 0;
    char error[ERROR_TEXT_CAPACITY];
    ASSERT_TRUE(MeasureSectionQuality(&MixSound, 0, kMinuteFrames - 1, &Walk[i].Settings, &snr, error)) << error;
    // Compared for equality and not within a tolerance: the worker has to reach the same double as
    // the direct call, whether it converted the section anew or used a conversion it had kept.
    EXPECT_EQ(snr, Walk[i].Snr) << label;
    EXPECT_EQ(QualityOf(snr), Walk[i].Text) << label;
    // The times are printed for a reader and not checked, as they depend on the machine.
    printf("%-10s %2d %5s Hz%s%s%s: %s, %lu ms from the change\n", walk[i].Codec, walk[i].Bits, walk[i].Rate,
           walk[i].Trim ? " trim" : "", walk[i].Normalise ? " normalise" : "", walk[i].Dither ? " dither" : "",
           Walk[i].Text.c_str(), (unsigned long)Walk[i].Milliseconds);
  }
}

// A figure held back by the worker: "counting..." once the live limit has
// passed, then the figure when it comes.
std::string CountingText, CountedText;
int KnownWhileCounting;
void HoldAndCount(HWND dialog) {
  WaitForQuality();
  Choose(dialog, IDC_TARGET_CODEC, IndexOf(kCodecs, 4, "ulaw"));
  WaitForQuality();
  // Held after the figure for ulaw is known, so that the change of rate below is the one left
  // waiting. The hold must be lifted again before the next wait, or that would last until its
  // deadline.
  HoldTargetQualityWorker(TargetDialogRequest->QualityWorker, 1);
  // A rate: no codec's figure measured ahead is there for it.
  Type(dialog, IDC_TARGET_RATE, "4000");
  // The condition is a plain function pointer, so the lambda cannot capture the dialog and looks
  // it up by its caption. If the text does not come, the loop gives up after its deadline and the
  // text read next fails the test.
  PumpDialogUntil(
      [] { return ControlText(FindWindowA("#32770", kTitle), IDC_TARGET_QUALITY) == "Quality: counting..."; });
  CountingText = ControlText(dialog, IDC_TARGET_QUALITY);
  // Read while the worker is still held: the figure of the old rate must no longer count as known
  // once a new one has been asked for.
  KnownWhileCounting = TargetDialogRequest->QualityKnown;
  HoldTargetQualityWorker(TargetDialogRequest->QualityWorker, 0);
  WaitForQuality();
  CountedText = ControlText(dialog, IDC_TARGET_QUALITY);
  QualityDb = TargetDialogRequest->Quality;
  PressCancel(dialog);
}

TEST_F(TargetExportTest, AFigureLateBeyondTheLiveLimitSaysCountingUntilItComes) {
  std::string wav = WriteToneWav("target-quality-late.wav", 1, 16, 8000, 8000, 100);
  OpenAndMix(wav, 1, 16, 0, 7999);
  ScriptRun run = RunCommandWithDialogs(window_, IDM_EXPORT_TARGET, {{kTitle, HoldAndCount}});
  ASSERT_EQ(1, run.StepsDone);
  EXPECT_EQ("Quality: counting...", CountingText);
  EXPECT_FALSE(KnownWhileCounting);
  const Setting s = {"generic", "ulaw", 8, false, "4000", nullptr, false, false, false, false};
  std::string err;
  // The same setting measured by quendrel-cli shows that the late figure is the one for 4000 Hz
  // and not the earlier one for the mix's rate.
  const double snr = CompareSnr(wav, 1, 0, 7999, s, &err);
  EXPECT_NEAR(snr, QualityDb, 0.0051) << err;
  EXPECT_EQ(QualityOf(QualityDb), CountedText);
}

// Two changes while the worker is held: the figure is the newer one's, and
// the older one's message, should it come late, changes nothing.
std::string NewerText, AfterOlderText;
double NewerDb;
unsigned OlderAsked;
void TwoChanges(HWND dialog) {
  WaitForQuality();
  HoldTargetQualityWorker(TargetDialogRequest->QualityWorker, 1);
  Type(dialog, IDC_TARGET_RATE, "16000");
  // The number the dialog gave its request for 16000 Hz. The change to 11025 Hz comes while the
  // worker is held, so the first request is overtaken before it can be answered.
  const unsigned older = TargetDialogRequest->QualityAsked;
  OlderAsked = older;
  Type(dialog, IDC_TARGET_RATE, "11025");
  HoldTargetQualityWorker(TargetDialogRequest->QualityWorker, 0);
  WaitForQuality();
  NewerText = ControlText(dialog, IDC_TARGET_QUALITY);
  NewerDb = TargetDialogRequest->Quality;
  // Plays the late answer to the older request. SendMessage returns after the dialog has handled
  // it, so the text read next already shows whether it was ignored.
  SendMessageA(dialog, TDM_QUALITYMEASURED, older, 0);
  AfterOlderText = ControlText(dialog, IDC_TARGET_QUALITY);
  PressCancel(dialog);
}

TEST_F(TargetExportTest, ANewerChangeWinsOverAnOlderOne) {
  std::string wav = WriteToneWav("target-quality-newer.wav", 2, 16, 22050, 22050, 100);
  OpenAndMix(wav, 2, 16, 0, 22049);
  ScriptRun run = RunCommandWithDialogs(window_, IDM_EXPORT_TARGET, {{kTitle, TwoChanges}});
  ASSERT_EQ(1, run.StepsDone);
  // Zero would mean that the first change had asked for nothing, and the late message sent with it
  // would prove nothing.
  EXPECT_NE(0u, OlderAsked);
  TargetSettings settings;
  // Cleared first, so that trim, normalising and dither are off as in the dialog. What is set then
  // is what it had: 16-bit PCM, as the mix opens on, at the second rate typed.
  memset(&settings, 0, sizeof settings);
  settings.Encoding.Codec = SOUND_CODEC_PCM;
  settings.Encoding.Bits = 16;
  settings.Rate = 11025;
  double snr = 0;
  char error[ERROR_TEXT_CAPACITY];
  ASSERT_TRUE(MeasureSectionQuality(&MixSound, 0, 22049, &settings, &snr, error)) << error;
  EXPECT_EQ(snr, NewerDb);
  EXPECT_EQ(QualityOf(snr), NewerText);
  EXPECT_EQ(NewerText, AfterOlderText);
}

// Once the figure is there the worker measures the other codecs ahead: a
// change of the codec alone then shows its figure at once.
int KnownAtOnce;
std::string AheadText;
double AheadDb;
bool QoaMeasuredAhead() {
  // Works on a copy, so that asking about another codec does not touch the dialog's request. The
  // key is the present mix, section and options with the codec alone changed to QOA, and the
  // worker is asked whether it has a figure under it.
  TargetSettings settings = TargetDialogRequest->Settings;
  settings.Encoding.Codec = SOUND_CODEC_QOA;
  const TargetQualityKey key = QualityKeyOf(TargetDialogRequest->QualityFor.Mix, TargetDialogRequest->QualityFor.First,
                                            TargetDialogRequest->QualityFor.Last, &settings);
  double snr = 0;
  return TargetQualityKnown(TargetDialogRequest->QualityWorker, &key, &snr) != 0;
}
void ChangeTheCodecOnceMeasuredAhead(HWND dialog) {
  WaitForQuality();
  PumpDialogUntil(QoaMeasuredAhead);
  Choose(dialog, IDC_TARGET_CODEC, IndexOf(kCodecs, 4, "qoa"));
  // No message is taken between the choice and this line, so the figure can only have been found
  // already measured, not have come by the worker's message.
  KnownAtOnce = TargetDialogRequest->QualityKnown;
  AheadText = ControlText(dialog, IDC_TARGET_QUALITY);
  AheadDb = TargetDialogRequest->Quality;
  PressCancel(dialog);
}

TEST_F(TargetExportTest, ACodecMeasuredAheadShowsItsFigureAtOnce) {
  std::string wav = WriteToneWav("target-quality-ahead.wav", 2, 16, 22050, 44100, 100);
  OpenAndMix(wav, 2, 16, 0, 44099);
  ScriptRun run = RunCommandWithDialogs(window_, IDM_EXPORT_TARGET, {{kTitle, ChangeTheCodecOnceMeasuredAhead}});
  ASSERT_EQ(1, run.StepsDone);
  EXPECT_TRUE(KnownAtOnce);
  const Setting s = {"generic", "qoa", 8, false, nullptr, nullptr, false, false, false, false};
  std::string err;
  const double snr = CompareSnr(wav, 2, 0, 44099, s, &err);
  EXPECT_NEAR(snr, AheadDb, 0.0051) << err;
  EXPECT_EQ(QualityOf(AheadDb), AheadText);
}

// The dialog ended every way while its worker measures a minute on one
// thread: no crash, and the dialog is gone at once.
int EndWay;
bool Measuring() { return TargetQualityMeasuring(TargetDialogRequest->QualityWorker) != 0; }
// Answers as a user who closes the save box without choosing a file: OK then has nothing to write
// and the command ends.
int ChooseNoFile(HWND, char *, int) { return 0; }
void EndWhileMeasuring(HWND dialog) {
  Choose(dialog, IDC_TARGET_CODEC, IndexOf(kCodecs, 4, "qoa"));
  Type(dialog, IDC_TARGET_RATE, "22050");
  // Each way of ending must meet a worker that is at work, so the change of codec and rate is
  // followed by a wait until measuring has begun.
  PumpDialogUntil(Measuring);
  switch (EndWay) {
    case 0: PressCancel(dialog); break;
    case 1: ClickControl(dialog, IDOK); break;
    case 2: SendMessageA(dialog, WM_CLOSE, 0, 0); break;
    case 3:
      // Preview converts beside the worker; Escape stops it, then Cancel.
      ClickControl(dialog, IDC_TARGET_PREVIEW);
      // The first IDCANCEL stops the preview and leaves the dialog open; the second, by
      // PressCancel, closes it.
      SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      PressCancel(dialog);
      break;
  }
}

TEST_F(TargetExportTest, TheDialogEndsSafelyWhileItsWorkerMeasures) {
  OpenAndMix(MinuteWav(), 2, 16, 0, kMinuteFrames - 1);
  SaveCChooser = ChooseNoFile;
  // On one thread a minute of sound takes long enough to be measured still when the dialog is told
  // to end.
  SetWorkThreads(1);
  // The loop runs on the global that the callback reads. The checks in it are EXPECT and not
  // ASSERT, so that after a failure the other ways are still tried and the number of threads is
  // set back below.
  for (EndWay = 0; EndWay < 4; EndWay++) {
    ScriptRun run = RunCommandWithDialogs(window_, IDM_EXPORT_TARGET, {{kTitle, EndWhileMeasuring}});
    EXPECT_EQ(1, run.StepsDone) << EndWay;
    EXPECT_EQ(0, run.TimedOut) << EndWay;
    EXPECT_EQ(nullptr, FindWindowA("#32770", kTitle)) << EndWay;
  }
  SetWorkThreads(0);
}

std::string FitText;   // the readout, or the Fit box's text
std::string FitRateText;
const char *FitBudget;
bool FitInKib;
void AnswerFitBox(HWND box) {
  // 0xFFFF is the id of the text in a system message box.
  FitText = ControlText(box, 0xFFFF);
  PressOk(box);
}
void TypeBudgetAndFit(HWND dialog) {
  PutSetting(dialog);
  Type(dialog, IDC_TARGET_BUDGET, FitBudget);
  // The dialog is given the notice of the budget's change by hand before the unit is chosen and
  // Fit is pressed, so that it works with the number just typed.
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_TARGET_BUDGET, EN_CHANGE), 0);
  if (FitInKib) ClickControl(dialog, IDC_TARGET_KIB);
  // Emptied before the click, since the box that Fit may show is answered while the click is still
  // being handled. If the text is still empty afterwards there was no box, and the readout is
  // taken in its place.
  FitText.clear();
  // The box Fit may show is answered by the same script's timer.
  ClickControl(dialog, IDC_TARGET_FIT);
  FitRateText = ControlText(dialog, IDC_TARGET_RATE);
  if (FitText.empty()) FitText = ControlText(dialog, IDC_TARGET_READOUT);
  PressCancel(dialog);
}

TEST_F(TargetExportTest, FitTakesTheHighestRateThatFitsOrSaysTheSmallestSize) {
  std::string wav = WriteToneWav("target-fit.wav", 1, 16, 22050, 22050, 100);
  OpenAndMix(wav, 1, 16, 0, 22049);
  const Setting adpcm = {"avr", "ima-adpcm", 8, false, nullptr, nullptr, false, false, false, false};
  Current = &adpcm;
  struct Case {
    const char *Budget;
    bool Kib;
    const char *CliBudget;
  } cases[] = {{"4", true, "4096"}, {"3000", false, "3000"}};
  for (const Case &c : cases) {
    FitBudget = c.Budget;
    FitInKib = c.Kib;
    ScriptRun run = RunCommandWithDialogs(window_, IDM_EXPORT_TARGET, {{kTitle, TypeBudgetAndFit}});
    ASSERT_EQ(1, run.StepsDone);
    std::vector<std::string> args = CliArgs("info", wav, 1, 0, 22049, adpcm);
    args.push_back("--fit");
    args.push_back(c.CliBudget);
    CliRun info = RunQuendrelCli(args);
    ASSERT_EQ(0, info.Code) << info.Err;
    EXPECT_EQ(std::to_string(InfoNumber(info.Out, "Output rate")), FitRateText);
    EXPECT_NE(std::string::npos, FitText.find(std::string("Within the budget of ") + c.CliBudget + " bytes"))
        << FitText;
  }
  // A second of sound takes 512 bytes at the lowest rate.
  FitBudget = "100";
  FitInKib = false;
  ScriptRun run = RunCommandWithDialogs(window_, IDM_EXPORT_TARGET, {{kTitle, TypeBudgetAndFit}, {"Fit", AnswerFitBox}});
  (void)run;
  // A Fit that finds no rate leaves the box at the rate it had, here the mix's.
  EXPECT_EQ(std::to_string(22050), FitRateText);
  std::vector<std::string> args = CliArgs("info", wav, 1, 0, 22049, adpcm);
  args.push_back("--fit");
  args.push_back("100");
  CliRun info = RunQuendrelCli(args);
  EXPECT_NE(0, info.Code);
  const size_t at = info.Err.find("the smallest it takes is ");
  ASSERT_NE(std::string::npos, at) << info.Err;
  // The part of quendrel-cli's message from "the smallest it takes is" to the end of its line must
  // stand word for word in the window's box, so that both name the same smallest size.
  EXPECT_NE(std::string::npos, FitText.find(info.Err.substr(at, info.Err.find('\n', at) - at))) << FitText;
}

// A sound below 1000 Hz cannot be converted: the rate box takes its own
// rate, which the dialog opens with and Fit chooses when it fits there.
TEST_F(TargetExportTest, ASoundBelowTheLowestRateIsExportedAtItsOwn) {
  std::string wav = WriteToneWav("target-slow.wav", 1, 16, 800, 400, 10);
  OpenAndMix(wav, 1, 16, 0, 399);
  const Setting pcm = {"generic", "pcm", 16, true, nullptr, nullptr, false, false, false, false};
  Current = &pcm;
  FitBudget = "1000";
  FitInKib = false;
  ScriptRun run = RunCommandWithDialogs(window_, IDM_EXPORT_TARGET, {{kTitle, TypeBudgetAndFit}});
  ASSERT_EQ(1, run.StepsDone);
  EXPECT_EQ("800", FitRateText);
  // 400 frames of 16 bits are 800 bytes, which is 0.78 KiB and shown as 0.8, and 400 / 800 Hz is
  // half a second. At 800 bytes the sound is within the budget of 1000 without any conversion.
  EXPECT_EQ("800 bytes (0.8 KiB), 400 frames, 0.500 seconds at 800 Hz\nWithin the budget of 1000 bytes", FitText);
  std::vector<std::string> args = CliArgs("info", wav, 1, 0, 399, pcm);
  args.push_back("--fit");
  args.push_back("1000");
  CliRun info = RunQuendrelCli(args);
  ASSERT_EQ(0, info.Code) << info.Err;
  EXPECT_EQ(800, InfoNumber(info.Out, "Output rate"));
}

void PutAndPressOk(HWND dialog) {
  PutSetting(dialog);
  PressOk(dialog);
}

TEST_F(TargetExportTest, OkWritesTheFilesQuendrelCliWrites) {
  // Two folders, so that both sides can use the same file names: a name that found its way into
  // the text would otherwise differ. CreateDirectoryA fails when the folder is there from an
  // earlier run, which does no harm here.
  const std::string win = TestPath("target-win"), cli = TestPath("target-cli");
  CreateDirectoryA(win.c_str(), nullptr);
  CreateDirectoryA(cli.c_str(), nullptr);
  const Setting settings[] = {
      {"generic", "pcm", 16, false, nullptr, nullptr, false, false, true, true},
      {"avr", "pcm", 8, false, "8000", "-60", false, false, true, true},
      {"arm", "pcm", 16, true, "16000", nullptr, true, false, true, false},
      {"generic", "ulaw", 8, false, "11025", nullptr, false, false, false, true},
      {"avr", "ulaw", 8, false, "8000", "-60", true, false, true, true},
      {"arm", "ulaw", 8, false, nullptr, nullptr, false, false, true, true},
      {"generic", "ima-adpcm", 8, false, "8000", nullptr, false, false, true, true},
      {"avr", "ima-adpcm", 8, false, "8000", "-60", false, false, true, true},
      {"arm", "ima-adpcm", 8, false, "32000", nullptr, true, false, true, true},
      {"avr", "pcm", 8, true, "11025", nullptr, false, true, false, false},
      {"arm", "ulaw", 8, false, "16000", "-40,5", false, false, true, false},
      {"avr", "qoa", 8, false, "11025", nullptr, false, false, true, true},
      {"arm", "qoa", 8, false, nullptr, "-60", true, false, true, true},
  };
  SaveCChooser = ChooseFixedChoice;
  // The window is given the C file's path alone and names the two headers after it: tune.c brings
  // tune.h and tune_decoder.h, which is why quendrel-cli is given these names below.
  FixedChoice = win + "\\tune.c";
  for (int channels = 1; channels <= 2; channels++) {
    std::string wav = WriteToneWav("target-ok.wav", channels, 16, 22050, 5000, 300);
    OpenAndMix(wav, channels, 16, 20, 4979);
    for (const Setting &s : settings) {
      // Deleted before each case, so that a file that should not be written reads as missing on
      // both sides and one left by the case before cannot pass for this one's.
      for (const char *name : {"tune.c", "tune.h", "tune_decoder.h"}) {
        DeleteFileA((win + "\\" + name).c_str());
        DeleteFileA((cli + "\\" + name).c_str());
      }
      Current = &s;
      ScriptRun run = RunCommandWithDialogs(window_, IDM_EXPORT_TARGET, {{kTitle, PutAndPressOk}});
      ASSERT_EQ(1, run.StepsDone);
      ASSERT_EQ(0, run.TimedOut);
      std::vector<std::string> args = CliArgs("c", wav, channels, 20, 4979, s);
      args.insert(args.end(), {"-o", cli + "\\tune.c"});
      if (s.Header) args.insert(args.end(), {"--header", cli + "\\tune.h"});
      if (s.Decoder) args.insert(args.end(), {"--decoder", cli + "\\tune_decoder.h"});
      CliRun c = RunQuendrelCli(args);
      ASSERT_EQ(0, c.Code) << c.Err;
      const std::string label = std::string(s.Target) + " " + s.Codec + " channels " + std::to_string(channels);
      const std::string written = ReadText(win + "\\tune.c");
      EXPECT_EQ(Undated(ReadText(cli + "\\tune.c")), Undated(written)) << label;
      // Undated must have taken something away. Otherwise the comparison above would also pass for
      // files without a date line.
      EXPECT_NE(written, Undated(written)) << "no date line in " << label;
      EXPECT_EQ(Undated(ReadText(cli + "\\tune.h")), Undated(ReadText(win + "\\tune.h"))) << label;
      EXPECT_EQ(ReadText(cli + "\\tune_decoder.h"), ReadText(win + "\\tune_decoder.h")) << label;
      // Two missing files compare equal above, so the presence of each header is checked against
      // its tick here.
      EXPECT_EQ(s.Header, GetFileAttributesA((win + "\\tune.h").c_str()) != INVALID_FILE_ATTRIBUTES) << label;
      EXPECT_EQ(s.Decoder, GetFileAttributesA((win + "\\tune_decoder.h").c_str()) != INVALID_FILE_ATTRIBUTES)
          << label;
    }
  }
}

// OK over a budget: the box's answer, and what the dialog was once it closed.
const char *OkBudget;
bool OkBudgetInKib;
int BudgetAnswer;  // IDYES or IDNO
bool DialogBackWithoutTheBox;
void TypeBudgetAndPressOk(HWND dialog) {
  PutSetting(dialog);
  Type(dialog, IDC_TARGET_BUDGET, OkBudget);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_TARGET_BUDGET, EN_CHANGE), 0);
  if (OkBudgetInKib) ClickControl(dialog, IDC_TARGET_KIB);
  PressOk(dialog);
}
// Posted and not sent, so that this callback returns to the script before the box acts on its
// answer and closes.
void AnswerBudgetBox(HWND box) { PostMessageA(box, WM_COMMAND, BudgetAnswer, 0); }
void SeeTheDialogBackAndCancel(HWND dialog) {
  DialogBackWithoutTheBox = IsWindowVisible(dialog) && FindWindowA("#32770", TEXT_TARGET_OVER_BUDGET_CAPTION) == nullptr;
  PressCancel(dialog);
}

TEST_F(TargetExportTest, OkOverTheBudgetSaysByHowMuchAndAsks) {
  const std::string win = TestPath("target-budget-win"), cli = TestPath("target-budget-cli");
  CreateDirectoryA(win.c_str(), nullptr);
  CreateDirectoryA(cli.c_str(), nullptr);
  std::string wav = WriteToneWav("target-budget.wav", 1, 16, 22050, 5000, 300);
  OpenAndMix(wav, 1, 16, 20, 4979);
  const Setting adpcm = {"avr", "ima-adpcm", 8, false, "16000", nullptr, false, false, false, false};
  Current = &adpcm;
  CliRun info = RunQuendrelCli(CliArgs("info", wav, 1, 20, 4979, adpcm));
  ASSERT_EQ(0, info.Code) << info.Err;
  const long long bytes = InfoNumber(info.Out, "Output bytes");
  // Needed by the cases with a budget of 1 KiB, which must be too small for the sound.
  ASSERT_GT(bytes, 1024);
  std::vector<std::string> args = CliArgs("c", wav, 1, 20, 4979, adpcm);
  args.insert(args.end(), {"-o", cli + "\\tune.c"});
  ASSERT_EQ(0, RunQuendrelCli(args).Code);
  const std::string expected = Undated(ReadText(cli + "\\tune.c"));
  SaveCChooser = ChooseFixedChoice;
  FixedChoice = win + "\\tune.c";

  // Kept in named strings because the table below holds pointers into them.
  const std::string exact = std::to_string(bytes), under = std::to_string(bytes - 1);
  struct Case {
    const char *Budget;
    bool Kib;
    int Answer;          // 0: no box
    long long BudgetBytes;
  } cases[] = {
      {exact.c_str(), false, 0, bytes},
      {under.c_str(), false, IDNO, bytes - 1},
      {under.c_str(), false, IDYES, bytes - 1},
      {"1", true, IDNO, 1024},
      {"1", true, IDYES, 1024},
  };
  for (const Case &c : cases) {
    const std::string label = std::string(c.Budget) + (c.Kib ? " KiB" : " bytes") + " answer " + std::to_string(c.Answer);
    DeleteFileA(FixedChoice.c_str());
    OkBudget = c.Budget;
    OkBudgetInKib = c.Kib;
    BudgetAnswer = c.Answer;
    DialogBackWithoutTheBox = false;
    std::vector<DialogStep> steps = {{kTitle, TypeBudgetAndPressOk}};
    if (c.Answer) steps.push_back({TEXT_TARGET_OVER_BUDGET_CAPTION, AnswerBudgetBox});
    // After No the dialog is back and has to be seen and cancelled, a third step. Yes writes the
    // file and ends the command, so the script stops at two.
    if (c.Answer == IDNO) steps.push_back({kTitle, SeeTheDialogBackAndCancel});
    ScriptRun run = RunCommandWithDialogs(window_, IDM_EXPORT_TARGET, steps);
    ASSERT_EQ((int)steps.size(), run.StepsDone) << label;
    EXPECT_EQ(0, run.TimedOut) << label;
    if (c.Answer) {
      // Texts holds one text for each step, so the box's is the second. With the budget one byte
      // under the size it says "1 bytes over the budget".
      EXPECT_EQ("The data takes " + std::to_string(bytes) + " bytes, " + std::to_string(bytes - c.BudgetBytes) +
                    " bytes over the budget of " + std::to_string(c.BudgetBytes) + " bytes.\n\nExport it all the same?",
                run.Texts[1])
          << label;
    }
    if (c.Answer == IDNO) {
      EXPECT_TRUE(DialogBackWithoutTheBox) << label;
      // No must leave nothing behind, while Yes and the budget that fits write the same file as
      // quendrel-cli does without any budget.
      EXPECT_EQ("(missing)", ReadText(FixedChoice)) << label;
    } else {
      EXPECT_EQ(expected, Undated(ReadText(FixedChoice))) << label;
    }
  }
}

// A fader put at pos with the keys: Home takes it to 100, each Down one less.
void SetFader(int strip, int pos) {
  // For position 69, Home and then 31 times Down. The position is read back at the end, since a
  // key the slider did not take would give a different mix and a failure that is hard to trace.
  SendMessageA(MixerFaders[strip], WM_KEYDOWN, VK_HOME, 0);
  for (int i = pos; i < 100; i++) SendMessageA(MixerFaders[strip], WM_KEYDOWN, VK_DOWN, 0);
  ASSERT_EQ(pos, SendMessageA(MixerFaders[strip], CSLM_GETPOS, 0, 0));
}

void PutReadAndPressOk(HWND dialog) {
  PutSetting(dialog);
  CountedKnown = TargetDialogRequest->SizeKnown;
  Counted = TargetDialogRequest->Size;
  PressOk(dialog);
}

TEST_F(TargetExportTest, AnEightBitMixIsExportedFromTheOriginalMixedAgainAt16Bits) {
  // Three channels at 69, 37 and 100, the first and the third summed into
  // the left: the 8-bit mix has rounded each, and its quiet leads read as
  // loud (-1 is 127 in 8 bits), where quendrel-cli mixes at 16 bits.
  const std::string win = TestPath("target-mix8-win"), cli = TestPath("target-mix8-cli");
  CreateDirectoryA(win.c_str(), nullptr);
  CreateDirectoryA(cli.c_str(), nullptr);
  std::string wav = WriteToneWav("target-mix8.wav", 3, 16, 22050, 5000, 300);
  ScriptRun open = OpenFileWithDialogs(window_, wav, {});
  ASSERT_EQ(0, open.StepsDone);
  // These positions and the second channel's output are in force when the mix is made. They are
  // what the --fader and --route options further down tell quendrel-cli.
  SetFader(0, 69);
  SetFader(1, 37);
  SetFader(2, 100);
  SendMessageA(MixerOutSpinners[1], CSPM_SETVALUE, 1, 0);
  SendMessageA(Mixer8BitButton, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageA(Mixer16BitButton, BM_SETCHECK, BST_UNCHECKED, 0);
  SendMessageA(window_, WM_COMMAND, IDM_MIX_STEREO, 0);
  ASSERT_TRUE(IsSoundValid(&MixSound));
  ASSERT_EQ(8, MixSound.wBitsPerSample);
  MixSound.MarkerStart = 20;
  MixSound.MarkerEnd = 4979;
  // The panel changed since the mix: the export keeps to what made it.
  SetFader(0, 100);
  SetFader(1, 5);
  SendMessageA(MixerOutSpinners[1], CSPM_SETVALUE, 0, 0);
  SendMessageA(Mixer8BitButton, BM_SETCHECK, BST_UNCHECKED, 0);
  SendMessageA(Mixer16BitButton, BM_SETCHECK, BST_CHECKED, 0);

  const Setting settings[] = {
      {"generic", "pcm", 8, false, nullptr, nullptr, false, false, true, true},
      {"avr", "pcm", 16, true, "8000", "-60", false, false, true, false},
      {"arm", "pcm", 8, false, "16000", nullptr, false, true, false, false},
      {"arm", "ulaw", 8, false, "11025", "-60", true, false, false, true},
      {"avr", "ima-adpcm", 8, false, "8000", nullptr, false, false, true, true},
      {"generic", "ima-adpcm", 8, false, nullptr, "-60", true, false, false, false},
  };
  SaveCChooser = ChooseFixedChoice;
  FixedChoice = win + "\\tune.c";
  for (const Setting &s : settings) {
    for (const char *name : {"tune.c", "tune.h", "tune_decoder.h"}) {
      DeleteFileA((win + "\\" + name).c_str());
      DeleteFileA((cli + "\\" + name).c_str());
    }
    Current = &s;
    ScriptRun run = RunCommandWithDialogs(window_, IDM_EXPORT_TARGET, {{kTitle, PutReadAndPressOk}});
    ASSERT_EQ(1, run.StepsDone);
    ASSERT_EQ(0, run.TimedOut);
    // The panel as it was when the mix was made, not as it stands now. If the export read the
    // panel again, it would mix with 100 and 5 and at another output, and the files would differ.
    std::vector<std::string> mix = {"--fader", "0=69", "--fader", "1=37", "--route", "1=1:1", "--route", "2=2:0"};
    std::vector<std::string> args = CliArgs("c", wav, 2, 20, 4979, s);
    args.insert(args.end(), mix.begin(), mix.end());
    std::vector<std::string> infoArgs = CliArgs("info", wav, 2, 20, 4979, s);
    infoArgs.insert(infoArgs.end(), mix.begin(), mix.end());
    args.insert(args.end(), {"-o", cli + "\\tune.c"});
    if (s.Header) args.insert(args.end(), {"--header", cli + "\\tune.h"});
    if (s.Decoder) args.insert(args.end(), {"--decoder", cli + "\\tune_decoder.h"});
    CliRun c = RunQuendrelCli(args);
    ASSERT_EQ(0, c.Code) << c.Err;
    CliRun info = RunQuendrelCli(infoArgs);
    ASSERT_EQ(0, info.Code) << info.Err;
    const std::string label = std::string(s.Target) + " " + s.Codec + " " + std::to_string(s.Bits);
    EXPECT_EQ(Undated(ReadText(cli + "\\tune.c")), Undated(ReadText(win + "\\tune.c"))) << label;
    EXPECT_EQ(Undated(ReadText(cli + "\\tune.h")), Undated(ReadText(win + "\\tune.h"))) << label;
    EXPECT_EQ(ReadText(cli + "\\tune_decoder.h"), ReadText(win + "\\tune_decoder.h")) << label;
    ASSERT_TRUE(CountedKnown) << label;
    EXPECT_EQ(InfoNumber(info.Out, "Output frames"), (long long)Counted.Frames) << label;
    EXPECT_EQ(InfoNumber(info.Out, "Output bytes"), (long long)Counted.Bytes) << label;
  }
  // The mixer's faders outlive the test, so they are put back to 100 for those that follow.
  for (int strip = 0; strip < 3; strip++) SetFader(strip, 100);
}

// A section far beyond what a 32-bit process can mix again at 16 bits: OK
// says so as a Mix without memory does, and writes nothing.
TEST_F(TargetExportTest, ASectionThatCannotBeMixedAgainSaysSo) {
  const std::string win = TestPath("target-huge-win");
  CreateDirectoryA(win.c_str(), nullptr);
  DeleteFileA((win + "\\tune.c").c_str());
  OpenAndMix(WriteToneWav("target-huge.wav", 2, 16, 22050, 500, 10), 2, 8, 0, 499);
  // Copies of both structures with their true lengths. They are put back before the first ASSERT
  // after the command, because a failed ASSERT leaves the test at once and would leave the false
  // lengths to later tests.
  const SoundData opened = OriginalSound, mixed = MixSound;
  // Frames that are never read: the readout counts them, the mix is refused.
  OriginalSound.NumSamples = MixSound.NumSamples = 0x7FFFFFFF;
  MixSound.MarkerEnd = MixSound.NumSamples - 1;
  SaveCChooser = ChooseFixedChoice;
  FixedChoice = win + "\\tune.c";
  ScriptRun run = RunCommandWithDialogs(window_, IDM_EXPORT_TARGET, {{kTitle, PressOk}, {"Error", PressOk}});
  OriginalSound = opened;
  MixSound = mixed;
  ASSERT_EQ(2, run.StepsDone);
  // 2147483647 frames of 16-bit stereo take 4 bytes each, 8589934588 in all, and the mix asks for
  // one byte more. The number does not fit in 32 bits, so the text also shows that the size was
  // not cut short.
  EXPECT_EQ(std::string(TEXT_CANNOT_MIX) + "\nNot enough memory: 8589934589 bytes were asked for", run.Texts[1]);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((win + "\\tune.c").c_str()));
}

void TickHeaderAndPressOk(HWND dialog) {
  ClickControl(dialog, IDC_TARGET_HEADER);
  PressOk(dialog);
}

TEST_F(TargetExportTest, ACFileNamedAsItsHeaderIsRefusedAndNothingIsWritten) {
  std::string wav = WriteToneWav("target-self.wav", 1, 16, 8000, 1000, 10);
  OpenAndMix(wav, 1, 16, 0, 999);
  SaveCChooser = ChooseFixedChoice;
  FixedChoice = TestPath("target-self.h");
  // The chosen C file has the name that its header would get. It is given a content first, so that
  // the test can tell whether either of them was written over it.
  WriteTestFile("target-self.h", "kept");
  ScriptRun run =
      RunCommandWithDialogs(window_, IDM_EXPORT_TARGET, {{kTitle, TickHeaderAndPressOk}, {"Error", PressOk}});
  ASSERT_EQ(2, run.StepsDone);
  EXPECT_NE(std::string::npos, run.Texts[1].find(TEXT_TARGET_HEADER_IS_C_FILE)) << run.Texts[1];
  EXPECT_EQ("kept", ReadText(FixedChoice));
}

// A file of the export that cannot be saved, held open without sharing by
// another program or read-only: the error names it, and no file of the
// export is replaced (each is written and flushed before any takes its
// place); no temporary file is left.
TEST_F(TargetExportTest, AFileThatCannotBeSavedReplacesNoneOfTheOthers) {
  const std::string folder = TestPath("target-held");
  CreateDirectoryA(folder.c_str(), nullptr);
  OpenAndMix(WriteToneWav("target-held.wav", 1, 16, 8000, 1000, 10), 1, 16, 0, 999);
  SaveCChooser = ChooseFixedChoice;
  FixedChoice = folder + "\\tune.c";
  const struct {
    const char *Faulty;  // the file that cannot be saved
    bool ReadOnly;       // read-only, else held open
    bool Decoder;        // the decoder header written too
  } cases[] = {{"tune.h", false, false}, {"tune.h", true, false}, {"tune_decoder.h", false, true}};
  const char *const names[] = {"tune.c", "tune.h", "tune_decoder.h"};
  for (const auto &c : cases) {
    // The header is asked for in each case and the decoder in the last, so the file that fails is
    // one of two or three, and not the C file, which could have been replaced before it.
    const Setting setting = {"arm", "pcm", 16, true, nullptr, nullptr, false, false, true, c.Decoder};
    Current = &setting;
    for (const char *name : names) {
      const std::string path = folder + "\\" + name;
      // Makes the files writable before the old texts go in: one left read-only by a run that was
      // broken off could not be written again.
      SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      WriteTestFile(("target-held\\" + std::string(name)).c_str(), std::string("old ") + name);
    }
    const std::string faulty = folder + "\\" + c.Faulty;
    HANDLE held = INVALID_HANDLE_VALUE;
    if (c.ReadOnly) ASSERT_TRUE(SetFileAttributesA(faulty.c_str(), FILE_ATTRIBUTE_READONLY));
    else held = CreateFileA(faulty.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ScriptRun run = RunCommandWithDialogs(window_, IDM_EXPORT_TARGET, {{kTitle, PutAndPressOk}, {"Error", PressOk}});
    // Released before the files are read below. With the handle still open, ReadText could not
    // open the file and would report it as missing.
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    SetFileAttributesA(faulty.c_str(), FILE_ATTRIBUTE_NORMAL);
    const std::string label = std::string(c.Faulty) + (c.ReadOnly ? " read-only" : " held open");
    ASSERT_EQ(2, run.StepsDone) << label;
    EXPECT_NE(std::string::npos, run.Texts[1].find(std::string(TEXT_CANNOT_WRITE) + "\n" + faulty)) << run.Texts[1];
    for (const char *name : names)
      EXPECT_EQ(std::string("old ") + name, ReadText(folder + "\\" + name)) << name << ", " << label;
    WIN32_FIND_DATAA found;
    // No match gives INVALID_HANDLE_VALUE, which is what is wanted: a temporary file written
    // beside its target must be gone after the error.
    HANDLE search = FindFirstFileA((folder + "\\*.tmp").c_str(), &found);
    EXPECT_EQ(INVALID_HANDLE_VALUE, search) << found.cFileName << " left, " << label;
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
  }
}

// A wrong field keeps the dialog open, with the rule it breaks.
const char *BadName;
int BadField;
void TypeBadFieldAndPressOk(HWND dialog) {
  if (BadField == IDC_TARGET_NAME) SetDlgItemTextA(dialog, IDC_TARGET_NAME, BadName);
  else Type(dialog, BadField, BadName);
  // The level's tick is set as well, since a level counts only when the trim is asked for.
  if (BadField == IDC_TARGET_TRIM_DB) ClickControl(dialog, IDC_TARGET_TRIM);
  PressOk(dialog);
}
bool StillOpen;
void SeeStillOpenAndCancel(HWND box) {
  // The box is answered first, and then the dialog behind it is looked for. It is cancelled here
  // too, as the script has no further step that would close it.
  PressOk(box);
  HWND dialog = FindWindowA("#32770", kTitle);
  StillOpen = dialog != nullptr && IsWindowVisible(dialog);
  if (dialog) PressCancel(dialog);
}

TEST_F(TargetExportTest, AWrongFieldIsRefusedAndTheDialogStaysOpen) {
  std::string wav = WriteToneWav("target-refuse.wav", 1, 16, 8000, 1000, 10);
  OpenAndMix(wav, 1, 16, 0, 999);
  SaveCChooser = ChooseFixedChoice;
  FixedChoice = TestPath("target-refused.c");
  DeleteFileA(FixedChoice.c_str());
  struct Case {
    int Field;
    const char *Text;
    const char *Rule;
  } cases[] = {
      {IDC_TARGET_NAME, "2sounds", TEXT_TARGET_NAME_RULE}, {IDC_TARGET_NAME, "static", TEXT_TARGET_NAME_RULE},
      {IDC_TARGET_NAME, "a-b", TEXT_TARGET_NAME_RULE},     {IDC_TARGET_NAME, "", TEXT_TARGET_NAME_RULE},
      // A name that C++, a header or the decoder holds, with what it meets.
      {IDC_TARGET_NAME, "class", "The name 'class' is a C++ keyword"},
      {IDC_TARGET_NAME, "quendrel", "The name 'quendrel' gives the descriptor quendrel_sound, a name of the decoder header"},
      {IDC_TARGET_RATE, "999", TEXT_TARGET_RATE_RULE},     {IDC_TARGET_RATE, "192001", TEXT_TARGET_RATE_RULE},
      {IDC_TARGET_TRIM_DB, "6", TEXT_TARGET_TRIM_RULE},    {IDC_TARGET_TRIM_DB, "-40,5,5", TEXT_TARGET_TRIM_RULE},
      {IDC_TARGET_TRIM_DB, "-40,", TEXT_TARGET_TRIM_RULE},
  };
  for (const Case &c : cases) {
    BadField = c.Field;
    BadName = c.Text;
    StillOpen = false;
    ScriptRun run = RunCommandWithDialogs(window_, IDM_EXPORT_TARGET,
                                          {{kTitle, TypeBadFieldAndPressOk}, {"Error", SeeStillOpenAndCancel}});
    ASSERT_EQ(2, run.StepsDone) << c.Text;
    EXPECT_EQ(c.Rule, run.Texts[1]) << c.Text;
    EXPECT_TRUE(StillOpen) << c.Text;
  }
  // Checked once after the loop: the file was deleted before it, so it would be there if any of
  // the refused exports had written it.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(FixedChoice.c_str()));
}

bool PlayedToItsEnd;

std::string CapturePath() {
  const char *unixPath = getenv("ALSA_CAPTURE_FILE");
  if (unixPath == nullptr) return "";
  // The variable holds a Unix path, while the test runs under Wine, where drive Z: is the root of
  // the file system: /tmp/out.raw becomes Z:\tmp\out.raw.
  std::string path = std::string("Z:") + unixPath;
  for (char &c : path)
    if (c == '/') c = '\\';
  return path;
}

void WaitForThePlay() {
  // The limit is in milliseconds. Two seconds more let a play that runs into the dialog's own time
  // limit still end by itself.
  const DWORD deadline = GetTickCount() + PLAYBACK_TIME_LIMIT + 2000;
  // The dialog notices the end of the play in its timer, so its messages must be dispatched here
  // or the device would stay open until the deadline.
  while (TargetDialogRequest->Play.Device != nullptr && GetTickCount() < deadline) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Sleep(5);
  }
  // True if the device was closed in time and the event of a finished play is set. The wait of 0
  // asks for the event's state without waiting for it.
  PlayedToItsEnd = TargetDialogRequest->Play.Device == nullptr && WaitForSingleObject(PlayDoneEvent, 0) == WAIT_OBJECT_0;
}

void PlayOnceAndCancel(HWND dialog) {
  PutSetting(dialog);
  ClickControl(dialog, IDC_TARGET_PREVIEW);
  WaitForThePlay();
  PressCancel(dialog);
}

// Preview: started, waited for until it ends by itself, then started and
// stopped by a second press, then by Escape.
std::string PreviewButton[3];
bool StoppedByPress, StoppedByEscape, OpenAfterEscape;
void PreviewThreeWays(HWND dialog) {
  PutSetting(dialog);
  ClickControl(dialog, IDC_TARGET_PREVIEW);
  PreviewButton[0] = ControlText(dialog, IDC_TARGET_PREVIEW);
  // The null sink plays faster than real time; the dialog's timer sees the end.
  WaitForThePlay();
  PreviewButton[1] = ControlText(dialog, IDC_TARGET_PREVIEW);
  ClickControl(dialog, IDC_TARGET_PREVIEW);
  // The second press comes at once, while the sound is still playing, and has to stop it: the
  // device is closed by the time the click returns.
  ClickControl(dialog, IDC_TARGET_PREVIEW);
  StoppedByPress = TargetDialogRequest->Play.Device == nullptr;
  ClickControl(dialog, IDC_TARGET_PREVIEW);
  SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  StoppedByEscape = TargetDialogRequest->Play.Device == nullptr;
  // Escape reaches the dialog as IDCANCEL. During a preview it stops the play and must not close
  // the dialog as well.
  OpenAfterEscape = IsWindow(dialog) != 0;
  PreviewButton[2] = ControlText(dialog, IDC_TARGET_PREVIEW);
  PressCancel(dialog);
}

TEST_F(TargetExportTest, PreviewPlaysTheDecodedTargetSoundAtItsRate) {
  ASSERT_FALSE(CapturePath().empty()) << "ALSA_CAPTURE_FILE is not set";
  ASSERT_GT(waveOutGetNumDevs(), 0u) << "no wave output device";
  const Setting settings[] = {
      {"avr", "ima-adpcm", 8, false, "8000", "-60", false, false, false, false},
      {"generic", "ulaw", 8, false, "11025", nullptr, true, false, false, false},
      {"arm", "pcm", 8, false, "16000", nullptr, false, true, false, false},
  };
  for (int channels = 1; channels <= 2; channels++) {
    std::string wav = WriteToneWav("target-preview.wav", channels, 16, 22050, 4000, 300);
    OpenAndMix(wav, channels, 16, 50, 3949);
    for (const Setting &s : settings) {
      Current = &s;
      ScriptRun run = RunCommandWithDialogs(window_, IDM_EXPORT_TARGET, {{kTitle, PreviewThreeWays}});
      ASSERT_EQ(1, run.StepsDone);
      const std::string label = std::string(s.Codec) + " channels " + std::to_string(channels);
      EXPECT_EQ("Stop &Preview", PreviewButton[0]) << label;
      EXPECT_EQ("&Preview", PreviewButton[1]) << label;
      EXPECT_EQ("&Preview", PreviewButton[2]) << label;
      EXPECT_TRUE(PlayedToItsEnd) << label;
      EXPECT_TRUE(StoppedByPress) << label;
      EXPECT_TRUE(StoppedByEscape) << label;
      EXPECT_TRUE(OpenAfterEscape) << label;
      // Each open of the device starts the capture afresh: the sound is
      // checked through a play of its own, heard to its end.
      TargetSettings settings;
      memset(&settings, 0, sizeof settings);
      settings.TrimGiven = s.Trim != nullptr;
      settings.TrimDb = s.Trim ? atof(s.Trim) : 0;
      settings.Normalize = s.Normalise;
      // Each setting of this test gives a rate, and its trims have no decimal comma, so atoi and
      // atof can read them directly.
      settings.Rate = (unsigned)atoi(s.Rate);
      settings.Encoding.Codec = (SoundCodec)IndexOf(kCodecs, 4, s.Codec);
      settings.Encoding.Bits = s.Bits;
      settings.Encoding.Dither = s.Dither;
      settings.Encoding.Block = IMA_ADPCM_DEFAULT_BLOCK;
      EncodedSound encoded;
      char error[ERROR_TEXT_CAPACITY];
      ASSERT_TRUE(ConvertSectionForTarget(&MixSound, 50, 3949, &settings, &encoded, error)) << error;
      // The channels are interleaved, so a frame takes one value for each channel.
      std::vector<int16_t> decoded(encoded.Frames * encoded.Channels);
      ASSERT_EQ(encoded.Frames, DecodeEncodedSound(&encoded, 0, encoded.Frames, decoded.data()));
      EXPECT_EQ((unsigned)atoi(s.Rate), encoded.Rate);
      FreeEncodedSound(&encoded);
      // A play of its own, heard to its end, into the capture.
      Current = &s;
      run = RunCommandWithDialogs(window_, IDM_EXPORT_TARGET, {{kTitle, PlayOnceAndCancel}});
      ASSERT_EQ(1, run.StepsDone);
      ASSERT_TRUE(PlayedToItsEnd) << label;
      std::vector<BYTE> played;
      FILE *f = fopen(CapturePath().c_str(), "rb");
      ASSERT_NE(nullptr, f);
      int c;
      while ((c = fgetc(f)) != EOF) played.push_back((BYTE)c);
      fclose(f);
      const size_t bytes = decoded.size() * 2;
      // The capture may run on after the sound, so it is compared as far as the decoded samples
      // go. It holds bare samples with no header, two bytes each, and so starts with the first
      // frame.
      ASSERT_GE(played.size(), bytes) << label;
      EXPECT_EQ(0, memcmp(played.data(), decoded.data(), bytes)) << label;
    }
  }
}

// The tone of WriteToneWav with a smpl chunk after its data: frames first
// to last loop.
std::string WriteLoopedToneWav(const char *name, int channels, unsigned rate, int frames, int lead, DWORD first,
                               DWORD last) {
  // The finished file is read back and the chunk put at its end, so that the tone is the same as
  // in the files without a loop.
  std::string file = ReadText(WriteToneWav(name, channels, 16, rate, frames, lead));
  BYTE chunk[SAMPLE_LOOP_CHUNK_BYTES];
  MakeSampleLoopChunk(chunk, rate, first, last);
  file.append((const char *)chunk, sizeof chunk);
  // The RIFF header counts what follows its first 8 bytes, in bytes 4 to 7, lowest first. It is
  // written again because the appended chunk would otherwise lie beyond the end that the header
  // gives.
  const DWORD riffSize = (DWORD)file.size() - 8;
  for (int i = 0; i < 4; ++i) file[4 + i] = (char)(riffSize >> (8 * i));
  return WriteTestFile(name, file);
}

int LoopChoice;             // the loop box's entry a case chooses; -1 leaves it
std::string LoopShown;      // the entry it opened on
std::string LoopReadout;    // the readout once the case's options are in
void PutLoopAndPressOk(HWND dialog) {
  // Read before anything is changed, to show what the dialog opens on. The readout is read after
  // the last choice, since rate, trim and loop all change it.
  LoopShown = SelectedText(dialog, IDC_TARGET_LOOP);
  PutSetting(dialog);
  if (LoopChoice >= 0) Choose(dialog, IDC_TARGET_LOOP, LoopChoice);
  LoopReadout = ControlText(dialog, IDC_TARGET_READOUT);
  PressOk(dialog);
}

// The Loop choice: the file's loop by default when it has one, counted in
// the readout as info counts it, and the C file OK writes quendrel-cli's
// for the same loop.
TEST_F(TargetExportTest, TheLoopChoiceIsCountedAndWrittenAsQuendrelCliWritesIt) {
  const std::string win = TestPath("target-loop-win"), cli = TestPath("target-loop-cli");
  CreateDirectoryA(win.c_str(), nullptr);
  CreateDirectoryA(cli.c_str(), nullptr);
  // Entry 0 of the box is none, 1 the file's loop and 2 the whole section. quendrel-cli takes the
  // file's loop when --loop is not given, so the rows for the file's loop have a null there.
  const struct {
    int Choice;          // the loop box's entry, -1: as it opens
    const char *CliLoop; // --loop's value, null: none given
    Setting Set;
  } cases[] = {
      {-1, nullptr, {"generic", "pcm", 16, false, "11025", nullptr, false, false, true, false}},
      {1, nullptr, {"avr", "ima-adpcm", 8, false, "8000", "-60", false, false, false, false}},
      {2, "section", {"avr", "ima-adpcm", 8, false, "8000", "-60", false, false, true, false}},
      {2, "section", {"arm", "ulaw", 8, false, nullptr, nullptr, false, false, false, false}},
      {0, "none", {"generic", "pcm", 8, false, "16000", nullptr, false, false, false, false}},
  };
  SaveCChooser = ChooseFixedChoice;
  FixedChoice = win + "\\tune.c";
  std::string wav = WriteLoopedToneWav("target-loop.wav", 2, 22050, 5000, 300, 1000, 2999);
  OpenAndMix(wav, 2, 16, 20, 4979);
  for (const auto &c : cases) {
    const std::string label = std::string(c.Set.Target) + " " + c.Set.Codec + " loop " + std::to_string(c.Choice);
    for (const char *name : {"tune.c", "tune.h"}) {
      DeleteFileA((win + "\\" + name).c_str());
      DeleteFileA((cli + "\\" + name).c_str());
    }
    Current = &c.Set;
    LoopChoice = c.Choice;
    ScriptRun run = RunCommandWithDialogs(window_, IDM_EXPORT_TARGET, {{kTitle, PutLoopAndPressOk}});
    ASSERT_EQ(1, run.StepsDone) << label;
    // Each case opens the dialog anew, so this also shows that the choice of the case before was
    // not remembered.
    EXPECT_EQ("the file's loop", LoopShown) << label;
    std::vector<std::string> args = CliArgs("info", wav, 2, 20, 4979, c.Set);
    if (c.CliLoop) args.insert(args.end(), {"--loop", c.CliLoop});
    CliRun info = RunQuendrelCli(args);
    ASSERT_EQ(0, info.Code) << info.Err;
    const size_t at = info.Out.find("Output loop ");
    if (at == std::string::npos) {
      EXPECT_EQ(std::string::npos, LoopReadout.find("Loop")) << label << ": " << LoopReadout;
    } else {
      // "Output loop " is 12 characters long; what follows up to the line's end is info's range of
      // frames, which the readout must repeat as it stands.
      const std::string frames = info.Out.substr(at + 12, info.Out.find('\n', at) - at - 12);
      EXPECT_NE(std::string::npos, LoopReadout.find("\nLoops frames " + frames)) << label << ": " << LoopReadout;
    }
    args = CliArgs("c", wav, 2, 20, 4979, c.Set);
    if (c.CliLoop) args.insert(args.end(), {"--loop", c.CliLoop});
    args.insert(args.end(), {"-o", cli + "\\tune.c"});
    if (c.Set.Header) args.insert(args.end(), {"--header", cli + "\\tune.h"});
    CliRun written = RunQuendrelCli(args);
    ASSERT_EQ(0, written.Code) << written.Err;
    EXPECT_EQ(Undated(ReadText(cli + "\\tune.c")), Undated(ReadText(win + "\\tune.c"))) << label;
    EXPECT_EQ(Undated(ReadText(cli + "\\tune.h")), Undated(ReadText(win + "\\tune.h"))) << label;
    // The macro has to be in the C file in each case but the one that chooses none.
    EXPECT_EQ(c.Choice != 0, ReadText(win + "\\tune.c").find("#define SOUND_LOOP_END ") != std::string::npos)
        << label;
  }
  // The file's loop at 22050 Hz, frames 1000 to 2999, from a section that
  // starts at 20 and at 11025 Hz: the descriptor's 490 to 1490.
  Current = &cases[0].Set;
  LoopChoice = -1;
  ScriptRun run = RunCommandWithDialogs(window_, IDM_EXPORT_TARGET, {{kTitle, PutLoopAndPressOk}});
  ASSERT_EQ(1, run.StepsDone);
  // At half the rate and counted from the section's start, (1000 - 20) / 2 = 490 and (2999 + 1 -
  // 20) / 2 = 1490. The readout names the last frame of the loop, 1489; SOUND_LOOP_END in the C
  // file is the frame after it.
  EXPECT_NE(std::string::npos, LoopReadout.find("\nLoops frames 490 to 1489")) << LoopReadout;
  EXPECT_NE(std::string::npos, ReadText(win + "\\tune.c").find("#define SOUND_LOOP_START 490\r\n"
                                                               "#define SOUND_LOOP_END 1490\r\n"));

  // A file without a loop opens on none; the file's loop, chosen, says so.
  std::string plain = WriteToneWav("target-noloop.wav", 2, 16, 22050, 5000, 300);
  OpenAndMix(plain, 2, 16, 20, 4979);
  Current = &cases[0].Set;
  LoopChoice = 1;
  run = RunCommandWithDialogs(window_, IDM_EXPORT_TARGET, {{kTitle, PutLoopAndPressOk}});
  ASSERT_EQ(1, run.StepsDone);
  EXPECT_EQ("none", LoopShown);
  EXPECT_EQ(std::string::npos, LoopReadout.find("Loop")) << LoopReadout;
  // The run before left a C file with loop macros under the same name, so the check also shows
  // that this export has replaced it.
  EXPECT_EQ(std::string::npos, ReadText(win + "\\tune.c").find("LOOP"));

  // A file's loop outside the section: dropped, and the readout says why.
  OpenAndMix(wav, 2, 16, 2000, 4979);
  LoopChoice = -1;
  run = RunCommandWithDialogs(window_, IDM_EXPORT_TARGET, {{kTitle, PutLoopAndPressOk}});
  ASSERT_EQ(1, run.StepsDone);
  EXPECT_NE(std::string::npos, LoopReadout.find("\nLoop: the file's loop of frames 1000 to 2999 does not lie inside "
                                                "the section, frames 2000 to 4979"))
      << LoopReadout;
  EXPECT_EQ(std::string::npos, ReadText(win + "\\tune.c").find("LOOP"));
}

// Preview of a sound that loops: its frames up to the loop's end, then the
// loop again and again, until stopped or the time limit.
TEST_F(TargetExportTest, PreviewPlaysTheLoopUntilStopped) {
  ASSERT_FALSE(CapturePath().empty()) << "ALSA_CAPTURE_FILE is not set";
  ASSERT_GT(waveOutGetNumDevs(), 0u) << "no wave output device";
  std::string wav = WriteLoopedToneWav("target-loop-preview.wav", 1, 16000, 3000, 100, 1000, 1399);
  OpenAndMix(wav, 1, 16, 0, 2999);
  const Setting s = {"generic", "pcm", 16, true, "8000", nullptr, false, false, false, false};
  Current = &s;
  ScriptRun run = RunCommandWithDialogs(window_, IDM_EXPORT_TARGET, {{kTitle, PlayOnceAndCancel}});
  ASSERT_EQ(1, run.StepsDone);
  // Nothing stops this preview, so for a sound that loops its end is the time limit, which counts
  // as a finished play.
  ASSERT_TRUE(PlayedToItsEnd);
  // The sound as the target holds it, decoded; at 8000 Hz the loop is
  // frames 500 to 699.
  TargetSettings settings;
  memset(&settings, 0, sizeof settings);
  settings.Rate = 8000;
  settings.Encoding.Codec = SOUND_CODEC_PCM;
  settings.Encoding.Bits = 16;
  settings.Encoding.Signed = 1;
  EncodedSound encoded;
  char error[ERROR_TEXT_CAPACITY];
  ASSERT_TRUE(ConvertSectionForTarget(&MixSound, 0, 2999, &settings, &encoded, error)) << error;
  // One channel, so there are as many values as frames.
  std::vector<int16_t> decoded(encoded.Frames);
  ASSERT_EQ(encoded.Frames, DecodeEncodedSound(&encoded, 0, encoded.Frames, decoded.data()));
  FreeEncodedSound(&encoded);
  std::vector<int16_t> expected;
  // From the start through the loop's last frame, 699. The rest of the sound, from frame 700 on,
  // is not heard while the loop repeats.
  for (size_t frame = 0; frame < 700; ++frame) expected.push_back(decoded[frame]);
  // Ten seconds of the loop after its end, as the time limit plays.
  while (expected.size() < 8000 * PLAYBACK_TIME_LIMIT / 1000)
    for (size_t frame = 500; frame < 700; ++frame) expected.push_back(decoded[frame]);
  std::vector<BYTE> played;
  FILE *f = fopen(CapturePath().c_str(), "rb");
  ASSERT_NE(nullptr, f);
  int c;
  while ((c = fgetc(f)) != EOF) played.push_back((BYTE)c);
  fclose(f);
  // The loop is added in whole rounds of 200 frames, so the expected sound runs a little past the
  // limit: for ten seconds, 80000 frames, 397 rounds bring 700 to 80100. The capture has to hold
  // those as well, at two bytes each.
  ASSERT_GE(played.size(), expected.size() * 2);
  EXPECT_EQ(0, memcmp(played.data(), expected.data(), expected.size() * 2));
}

}  // namespace
