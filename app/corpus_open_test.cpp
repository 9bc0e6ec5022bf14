// Every file of the public WAV corpus through the main window's own Open, as
// a user would open it: the status box, the panel and the Tools menu, then
// for every file the window accepts a mix of each kind the panel allows,
// both graphs painted, both export layouts and the mix saved as WAV.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include "c_source_reference.h"
#include "c_source_writer.h"
#include "corpus_table.h"
#include "cust_slider.h"
#include "cust_spinner.h"
#include "file_dialogs.h"
#include "graph_window.h"
#include "gui_test_support.h"
#include "main_commands.h"
#include "mix_reference.h"
#include "mixer_panel.h"
#include "program_state.h"
#include "resource.h"
#include "test_canvas.h"
#include "wav_reader.h"
#include "wav_test_files.h"

namespace {

// The message the window shows for a refused file: the reader's text for its
// result code, the refused format tag named where the code is "not supported",
// the window's own words where the reader has none that fits.
std::string StatusTextOf(int code, const std::string &why, long size) {
  switch (code) {
    case WAVREAD_NOT_RIFF: return size == 0 ? "Error: The file is empty" : "Error: Not a RIFF file";
    case WAVREAD_NOT_WAVE: return "Error: File not WAVE format";
    case WAVREAD_NO_FORMAT: return "Error: File format information not found";
    case WAVREAD_NO_DATA: return "Error: File data information not found";
    case WAVREAD_TOO_MANY_CHANNELS: return "Error: More channels than supported";
    case WAVREAD_UNSUPPORTED: {
      // The table's note names the tag ("tag 3") or the extensible format.
      const char *name = "WAVEFORMATEXTENSIBLE";
      if (why.rfind("tag 2", 0) == 0) name = "WAVE_FORMAT_ADPCM";
      if (why.rfind("tag 3", 0) == 0) name = "Unknown (3)";
      if (why.rfind("tag 6", 0) == 0) name = "WAVE_FORMAT_ALAW";
      return std::string("Error: File format not supported: ") + name;
    }
  }
  return "<no text for code " + std::to_string(code) + ">";
}

// The warning the window shows after opening a file whose data chunk states
// more than the file holds, from the table's note ("1 ch 8 bits; data
// 2240/100000 bytes"); "" for a file that is whole.
std::string TruncationWarningOf(const CorpusFile &file) {
  unsigned channels = 0, bits = 0, present = 0, stated = 0;
  const size_t data = file.Why.find("data ");
  if (sscanf(file.Why.c_str(), "%u ch %u bits", &channels, &bits) != 2 || data == std::string::npos ||
      sscanf(file.Why.c_str() + data, "data %u/%u bytes", &present, &stated) != 2)
    return "";
  const unsigned frameBytes = channels * (bits / 8);
  if (frameBytes == 0 || stated / frameBytes <= (unsigned)file.Frames) return "";
  return "Warning: The file is cut short: " + std::to_string(file.Frames) + " of the " +
         std::to_string(stated / frameBytes) + " frames its header states are there";
}

int FixedClock(struct tm *when) {
  memset(when, 0, sizeof *when);
  when->tm_wday = 4;
  when->tm_mon = 5;
  when->tm_mday = 18;
  when->tm_hour = 16;
  return 1;
}

std::string ChosenPath;
int ChooseChosenPath(HWND, char *destination, int capacity) {
  lstrcpynA(destination, ChosenPath.c_str(), capacity);
  return 1;
}

// The export options chosen as a user clicks them; a mono mix leaves the
// layout greyed, at its default.
void ClickIfEnabled(HWND dialog, int id) {
  if (IsWindowEnabled(GetDlgItem(dialog, id))) ClickControl(dialog, id);
}
void ExportInterleavedUnsigned(HWND dialog) {
  ClickIfEnabled(dialog, IDC_EXPORT_INTERLEAVED);
  ClickIfEnabled(dialog, IDC_EXPORT_UNSIGNED);
  PressOk(dialog);
}
void ExportSeparateSigned(HWND dialog) {
  ClickIfEnabled(dialog, IDC_EXPORT_SEPARATE);
  ClickIfEnabled(dialog, IDC_EXPORT_SIGNED);
  PressOk(dialog);
}

// A press and release at the middle of a rectangle of window, as the mouse sends them.
void ClickAt(HWND window, const RECT &r) {
  const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(window, WM_LBUTTONUP, 0, at);
}
void ClickMiddle(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  ClickAt(window, client);
}
// The spinner stepped with its arrows until it shows value (at most ten clicks).
void SpinTo(HWND spinner, int value) {
  RECT client;
  GetClientRect(spinner, &client);
  for (int i = 0; i < 10; i++) {
    int now = (int)SendMessageA(spinner, CSPM_GETVALUE, 0, 0);
    if (now == value) return;
    ClickAt(spinner, now < value ? SpinUpRect(&client) : SpinDownRect(&client));
  }
}

UINT ToolsItemState(HWND window, int id) {
  return GetMenuState(GetSubMenu(GetMenu(window), 1), id, MF_BYCOMMAND);
}

// The graph's client area printed into a canvas: the number of pixels in color.
int PrintedPixels(HWND graph, COLORREF color) {
  RECT client;
  GetClientRect(graph, &client);
  if (client.right <= 0 || client.bottom <= 0) return 0;
  TestCanvas canvas(client.right, client.bottom, RGB(1, 2, 3));
  SendMessageA(graph, WM_PRINTCLIENT, (WPARAM)canvas.Dc, PRF_CLIENT);
  return canvas.Count(color);
}

class CorpusOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = TestMainWindow();
    ASSERT_NE(nullptr, window_);
    SetWindowPos(window_, nullptr, 0, 0, 700, 560, SWP_NOZORDER | SWP_NOMOVE);
    ExportClock = FixedClock;
    SaveWavChooser = ChooseChosenPath;
    SaveCChooser = ChooseChosenPath;
  }
  void TearDown() override {
    ExportClock = nullptr;
    SaveWavChooser = ChooseSaveWavFile;
    SaveCChooser = ChooseSaveCFile;
  }
  ScriptRun Open(const std::string &path, bool expectBox) {
    static std::string openPath;
    static HWND window;
    openPath = path;
    window = window_;
    std::vector<DialogStep> steps;
    if (expectBox) steps.push_back({"Status", PressOk});
    return RunWithDialogs([](void *) { OpenSoundFile(window, openPath.c_str()); }, nullptr, steps);
  }
  void CheckPanel(const std::string &name);
  void MixPaintExportAndSave(const std::string &name, int channels, int bits);
  HWND window_ = nullptr;
};

// The panel and the Tools menu as Open sets them up for the original.
void CorpusOpenTest::CheckPanel(const std::string &name) {
  const int n = OriginalSound.nChannels;
  for (int j = 0; j < MIX_STRIP_COUNT; j++) {
    const bool used = j < n;
    const std::string strip = name + " strip " + std::to_string(j);
    EXPECT_EQ(used, IsWindowEnabled(MixerFaders[j]) != 0) << strip;
    EXPECT_EQ(used, IsWindowEnabled(MixerInSpinners[j]) != 0) << strip;
    EXPECT_EQ(used, IsWindowEnabled(MixerOutSpinners[j]) != 0) << strip;
    EXPECT_EQ(used ? j : 0, SendMessageA(MixerInSpinners[j], CSPM_GETVALUE, 0, 0)) << strip;
    EXPECT_EQ(0, SendMessageA(MixerInSpinners[j], CSPM_GETMIN, 0, 0)) << strip;
    EXPECT_EQ(n - 1, SendMessageA(MixerInSpinners[j], CSPM_GETMAX, 0, 0)) << strip;
    EXPECT_EQ(0, SendMessageA(MixerOutSpinners[j], CSPM_GETVALUE, 0, 0)) << strip;
  }
  EXPECT_EQ(1, SendMessageA(MixerChannelSpinner, CSPM_GETVALUE, 0, 0)) << name;
  EXPECT_EQ(1, SendMessageA(MixerChannelSpinner, CSPM_GETMIN, 0, 0)) << name;
  EXPECT_EQ(n > 1 ? 2 : 1, SendMessageA(MixerChannelSpinner, CSPM_GETMAX, 0, 0)) << name;
  EXPECT_TRUE(IsWindowEnabled(Mixer8BitButton)) << name;
  if (OriginalSound.wBitsPerSample == 8) {
    EXPECT_EQ(BST_CHECKED, SendMessageA(Mixer8BitButton, BM_GETCHECK, 0, 0)) << name;
    EXPECT_FALSE(IsWindowEnabled(Mixer16BitButton)) << name;
  } else {
    EXPECT_TRUE(IsWindowEnabled(Mixer16BitButton)) << name;
  }
  EXPECT_EQ(0u, ToolsItemState(window_, IDM_MIX_MONO) & MF_GRAYED) << name;
  EXPECT_EQ(n == 1, (ToolsItemState(window_, IDM_MIX_STEREO) & MF_GRAYED) != 0) << name;
}

void CorpusOpenTest::MixPaintExportAndSave(const std::string &name, int channels, int bits) {
  const std::string what = name + ": " + std::to_string(channels) + " x " + std::to_string(bits);
  ClickMiddle(bits == 8 ? Mixer8BitButton : Mixer16BitButton);
  SpinTo(MixerChannelSpinner, channels);
  ASSERT_EQ(bits, GetMixBits()) << what;
  ASSERT_EQ(channels, SendMessageA(MixerChannelSpinner, CSPM_GETVALUE, 0, 0)) << what;
  ClickMiddle(MixerMixButton);
  ASSERT_TRUE(IsSoundValid(&MixSound)) << what;
  EXPECT_EQ(channels, MixSound.nChannels) << what;
  EXPECT_EQ(bits, MixSound.wBitsPerSample) << what;
  EXPECT_EQ(OriginalSound.NumSamples, MixSound.NumSamples) << what;

  // The samples are those of the strips the panel shows.
  MixStrip strips[MIX_STRIP_COUNT];
  GetMixStrips(strips);
  SoundData plain;
  memset(&plain, 0, sizeof plain);
  ASSERT_EQ(1, ReferenceMixChannels(&plain, &OriginalSound, channels, bits, strips)) << what;
  ASSERT_EQ(plain.DataSize, MixSound.DataSize) << what;
  EXPECT_EQ(0, memcmp(plain.SampleData, MixSound.SampleData, plain.DataSize)) << what;
  FreeSoundData(&plain);

  // Both graphs, printed and painted on screen: a bevelled lane per channel,
  // and the mix's markers where it has frames.
  EXPECT_GT(PrintedPixels(OriginalGraphWindow, GRAPH_SHADOW_COLOR), 0) << what;
  EXPECT_GT(PrintedPixels(MixGraphWindow, GRAPH_SHADOW_COLOR), 0) << what;
  if (MixSound.NumSamples > 0) {
    EXPECT_GT(PrintedPixels(MixGraphWindow, GRAPH_MARKER_COLOR), 0) << what;
  }
  RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);

  // Both layouts through the export command, as the plain writer gives them.
  struct Layout {
    DialogAction Answer;
    int Interleaved, Signed;
  } layouts[] = {{ExportInterleavedUnsigned, 1, 0}, {ExportSeparateSigned, 0, 1}};
  const std::string cPath = ScratchPath("corpus_export.c");
  for (const Layout &layout : layouts) {
    RemoveFile(cPath);
    ChosenPath = cPath;
    ScriptRun run = RunCommandWithDialogs(window_, IDM_EXPORT_C, {{"Dialog", layout.Answer}});
    ASSERT_EQ(1, run.StepsDone) << what;
    std::string referencePath = ScratchPath("corpus_reference.c");
    FILE *reference = fopen(referencePath.c_str(), "wb");
    ASSERT_NE(nullptr, reference);
    char date[64];
    ExportDateText(date, sizeof date);
    ExportOptions options = {&MixSound, channels == 1 ? 1 : layout.Interleaved, layout.Signed};
    ASSERT_EQ(1, ReferenceWriteCSource(reference, "corpus_export.c", date, &MixSound, &options));
    fclose(reference);
    EXPECT_EQ(FileText(referencePath), FileText(cPath)) << what << " interleaved " << layout.Interleaved;
    RemoveFile(referencePath);
  }
  RemoveFile(cPath);

  // The mix saved and read back holds the same samples.
  const std::string wavPath = ScratchPath("corpus_mix.wav");
  RemoveFile(wavPath);
  ChosenPath = wavPath;
  ScriptRun saved = RunCommandWithDialogs(window_, IDM_SAVE_WAV, {});
  EXPECT_EQ(0, saved.StepsDone) << what;
  Bytes file = ReadFileBytes(wavPath);
  SoundData back;
  ASSERT_EQ(WAVREAD_OK, ParseBytes(file, &back)) << what;
  EXPECT_EQ(channels, back.nChannels) << what;
  EXPECT_EQ(bits, back.wBitsPerSample) << what;
  ASSERT_EQ(MixSound.DataSize, back.DataSize) << what;
  EXPECT_EQ(0, memcmp(MixSound.SampleData, back.SampleData, back.DataSize)) << what;
  FreeSoundData(&back);
  RemoveFile(wavPath);
}

TEST_F(CorpusOpenTest, EveryFileOpensAsTheReadersRulesSayAndEveryAcceptedOneGoesThrough) {
  std::vector<CorpusFile> corpus = LoadCorpus();
  ASSERT_EQ(119u, corpus.size());
  int accepted = 0, truncated = 0, unconverted = 0;
  for (const CorpusFile &file : corpus) {
    const std::string &name = file.Name;
    ASSERT_NE(-1, file.Code) << name << " has no expected result";
    // A file the reader reads but whose format has nothing to mix (no
    // channels, samples narrower than a byte) is refused by the window too.
    const bool nothingToMix = file.Code == WAVREAD_OK && file.Why.rfind("0 ch", 0) == 0;
    const bool refused = file.Code != WAVREAD_OK || nothingToMix;
    const std::string titleBefore = WindowText(window_);
    const SoundData originalBefore = OriginalSound, mixBefore = MixSound;
    const std::string warning = refused ? "" : TruncationWarningOf(file);
    ScriptRun run = Open(file.Path, refused || !warning.empty());
    EXPECT_FALSE(run.TimedOut) << name;
    if (refused) {
      ASSERT_EQ(1, run.StepsDone) << name;
      const std::string expected = nothingToMix ? "Error: The file has no channels"
                                                : StatusTextOf(file.Code, file.Why, file.Size);
      EXPECT_EQ(expected, run.Texts[0]) << name;
      // Whatever was open, and its mix, stays as it was.
      EXPECT_EQ(titleBefore, WindowText(window_)) << name;
      EXPECT_EQ(0, memcmp(&originalBefore, &OriginalSound, sizeof(SoundData))) << name;
      EXPECT_EQ(0, memcmp(&mixBefore, &MixSound, sizeof(SoundData))) << name;
      continue;
    }
    EXPECT_EQ("Quendrel: " + name.substr(name.rfind('/') + 1), WindowText(window_));
    EXPECT_FALSE(IsSoundValid(&MixSound)) << name;
    if (!warning.empty()) {
      ASSERT_EQ(1, run.StepsDone) << name;
      EXPECT_EQ(warning, run.Texts[0]) << name;
      ++truncated;
    } else {
      ASSERT_EQ(0, run.StepsDone) << name << ": " << (run.Texts.empty() ? "" : run.Texts[0]);
    }
    ASSERT_TRUE(IsSoundValid(&OriginalSound)) << name;
    EXPECT_EQ(file.Frames, OriginalSound.NumSamples) << name;
    ++accepted;
    CheckPanel(name);
    const int width = OriginalSound.wBitsPerSample;
    if (width != 8 && width != 16 && width != 24) {
      // Shown, but the mixer does not convert it: Mix says so.
      ScriptRun mix = RunCommandWithDialogs(window_, IDM_MIX_MONO, {{"Error", PressOk}});
      ASSERT_EQ(1, mix.StepsDone) << name;
      EXPECT_EQ(std::to_string(width) + "-bit samples cannot be converted (8-, 16- and 24-bit PCM can)", mix.Texts[0]);
      EXPECT_FALSE(IsSoundValid(&MixSound)) << name;
      ++unconverted;
      continue;
    }
    const int n = OriginalSound.nChannels;
    for (int channels = 1; channels <= (n > 1 ? 2 : 1); channels++) {
      for (int bits = 8; bits <= 16; bits += 8) {
        if (bits == 16 && OriginalSound.wBitsPerSample == 8) continue;  // the panel allows 8 only
        MixPaintExportAndSave(name, channels, bits);
      }
    }
  }
  EXPECT_EQ(59, accepted);
  EXPECT_EQ(1, truncated);
  EXPECT_EQ(8, unconverted);
}

}  // namespace
