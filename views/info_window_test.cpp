/*
 * Checks the file information window at two levels. The FormatInfoLines tests call it directly on
 * hand-made records and compare the text of the two columns. The InfoWindowTest tests create a
 * real window of the class, click its buttons through messages and judge the result from pixels
 * drawn into a memory canvas. Both levels depend on program-wide state (the two sound records,
 * InfoSelection and the graphs' view), so a test that changes it must put it back for the next
 * one.
 */
#include "info_window.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_state.h"
#include "test_canvas.h"
#include "test_host.h"
#include "test_sound.h"
#include "view_classes.h"

namespace {

typedef std::vector<std::string> Column;

// Reads only the lines that Count covers: the tests leave InfoLines uninitialised, so the text
// slots beyond it hold garbage.
Column ColumnOf(const InfoLines &lines, int column) {
  Column texts;
  for (int i = 0; i < lines.Count[column]; i++) texts.push_back(lines.Text[column][i]);
  return texts;
}

// 1000 frames of 2 channels at 2 bytes a sample. The printed lines never depend on the contents;
// what matters is that the record's SampleData isn't null, which is what makes a mix's marker line
// appear.
BYTE SomeSamples[4000];

SoundData PcmStereo() { return TestSoundOver(16, 2, 1000, SomeSamples); }

// The empty mix has no sample memory, so the first column stops after four lines, without the
// blank line and the marker line.
TEST(FormatInfoLines, PcmFileBeforeAnyMix) {
  SoundData original = PcmStereo();
  SoundData mix = {};
  InfoLines lines;
  FormatInfoLines(&original, &mix, &lines);
  EXPECT_EQ((Column{"Data size 4000", "Format 1 (WAVE_FORMAT_PCM)", "Num channels 2",
                    "Samples per sec 22050"}),
            ColumnOf(lines, 0));
  EXPECT_EQ((Column{"Ave bytes per sec 88200", "Block align 4", "Bits per sample 16",
                    "Data offset 44", "No. Samples 1000"}),
            ColumnOf(lines, 1));
}

// LoopLast is inclusive: in a sound of 1000 frames, 999 is the last usable value and 1000 is
// already past the end.
TEST(FormatInfoLines, TheFilesLoopEndsTheSecondColumn) {
  SoundData mix = {};
  const struct {
    DWORD First, Last;
    const char *Line;
  } cases[] = {{0, 999, "Loop: 0 to 999"}, {10, 1000, "Loop: 10 to 1000 (past the last frame: not used)"}};
  for (const auto &c : cases) {
    SoundData original = PcmStereo();
    original.LoopFound = 1;
    original.LoopFirst = c.First;
    original.LoopLast = c.Last;
    InfoLines lines;
    FormatInfoLines(&original, &mix, &lines);
    // Must stop the test on failure, since Text[1][5] is written only when the loop line is there.
    // Six lines also fill the column to INFO_MAX_LINES.
    ASSERT_EQ(6, lines.Count[1]);
    EXPECT_STREQ(c.Line, lines.Text[1][5]);
  }
}

// FormatInfoLines does no validity check of its own and prints a zeroed record as zeros; it is
// PaintInfoWindow that holds such a record back.
TEST(FormatInfoLines, MixSelectedBeforeTheFirstMixShowsZeros) {
  SoundData mix = {};
  InfoLines lines;
  FormatInfoLines(&mix, &mix, &lines);
  EXPECT_EQ((Column{"Data size 0", "Format 0 (WAVE_FORMAT_UNKNOWN)", "Num channels 0",
                    "Samples per sec 0"}),
            ColumnOf(lines, 0));
  EXPECT_EQ((Column{"Ave bytes per sec 0", "Block align 0", "Bits per sample 0", "Data offset 0",
                    "No. Samples 0"}),
            ColumnOf(lines, 1));
}

// Both markers are inclusive, so 0 and 999 select 999 - 0 + 1 = 1000 frames, and 1000 / 22050
// gives 0.045 s. Equal markers still select one frame, whose length rounds to 0.000 s.
TEST(FormatInfoLines, TheMarkerLineReportsTheMixUnderEitherSelection) {
  SoundData original = PcmStereo();
  SoundData mix = PcmStereo();
  mix.MarkerStart = 0;
  mix.MarkerEnd = 999;
  const SoundData *shownRecords[] = {&original, &mix};
  for (const SoundData *shown : shownRecords) {
    InfoLines lines;
    FormatInfoLines(shown, &mix, &lines);
    Column column = ColumnOf(lines, 0);
    ASSERT_EQ(6u, column.size());
    EXPECT_EQ("", column[4]);
    EXPECT_EQ("Markers: 0, 999 - No. of samples selected: 1000 (0.045 s)", column[5]);
  }
  mix.MarkerStart = 250;
  mix.MarkerEnd = 250;
  InfoLines lines;
  FormatInfoLines(&original, &mix, &lines);
  EXPECT_STREQ("Markers: 250, 250 - No. of samples selected: 1 (0.000 s)", lines.Text[0][5]);
}

TEST(FormatInfoLines, TheMarkerLineAddsTheSecondsAndTheViewWhenZoomed) {
  SoundData original = PcmStereo();
  SoundData mix = PcmStereo();
  mix.MarkerStart = 100;
  // Far past the mix's 1000 frames: the marker line prints markers as they stand and cuts only the
  // view to the sound.
  mix.MarkerEnd = 22149;  // 22050 frames at 22050 Hz
  // A view of 400 frames can start no later than 1000 - 400 = 600, so a start of 900 prints as 600
  // to 999. A view of 0 frames, or of all 1000, counts as unzoomed and adds nothing.
  struct Case {
    LONG First, Frames;
    const char *Line;
  } cases[] = {
      {0, 0, "Markers: 100, 22149 - No. of samples selected: 22050 (1.000 s)"},
      {300, 400, "Markers: 100, 22149 - No. of samples selected: 22050 (1.000 s) - Shown: 300 to 699"},
      // As the graphs cut the view to the mix: moved back inside it, or whole.
      {900, 400, "Markers: 100, 22149 - No. of samples selected: 22050 (1.000 s) - Shown: 600 to 999"},
      {0, 1000, "Markers: 100, 22149 - No. of samples selected: 22050 (1.000 s)"},
  };
  for (const Case &c : cases) {
    GraphViewFirst = c.First;
    GraphViewFrames = c.Frames;
    InfoLines lines;
    FormatInfoLines(&original, &mix, &lines);
    EXPECT_STREQ(c.Line, lines.Text[0][5]) << c.First << ", " << c.Frames;
  }
  // The view is global; left zoomed, it would add a "Shown" part to the marker lines other tests
  // compare.
  GraphViewFirst = 0;
  GraphViewFrames = 0;
}

TEST(FormatInfoLines, ExtensibleFormats) {
  struct Case {
    WORD ExtIsPcm;
    DWORD SubFormatFirstField;
    const char *FormatLine;
  };
  const Case cases[] = {
      {1, 1, "Extended PCM format"},
      {0, 3, "Unsupported extended format 3"},
  };
  for (const Case &c : cases) {
    SoundData sound = PcmStereo();
    sound.wFormatTag = 0xFFFE;
    sound.wBitsPerSample = 24;
    // For an extensible format the valid bits come first and wBitsPerSample is reported as the
    // container size.
    sound.ValidBits = 20;
    sound.ExtIsPcm = c.ExtIsPcm;
    sound.SubFormat.Data1 = c.SubFormatFirstField;
    SoundData mix = {};
    InfoLines lines;
    FormatInfoLines(&sound, &mix, &lines);
    EXPECT_STREQ(c.FormatLine, lines.Text[0][1]);
    EXPECT_STREQ("Bits per sample 20, container size 24", lines.Text[1][2]);
  }
}

// 0x1234 is 4660. The number appears twice because the name made for an unlisted tag already
// contains it.
TEST(FormatInfoLines, TagsTheNameTableDoesNotList) {
  SoundData sound = PcmStereo();
  sound.wFormatTag = 0x1234;
  SoundData mix = {};
  InfoLines lines;
  FormatInfoLines(&sound, &mix, &lines);
  EXPECT_STREQ("Format 4660 (Unknown (4660))", lines.Text[0][1]);
}

// Gives each test a fresh window and empty sound records. Creating the window also sets
// InfoSelection back to the original, so a selection left by an earlier test doesn't carry over.
class InfoWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterViewClassesForTest());
    window_ = host_.AddChild(TextClassName, 0, 0, 600, 102, 0, WS_CHILD | WS_VISIBLE, "Quendrel");
    ASSERT_NE(nullptr, window_);
    original_ = PcmStereo();
    OriginalSound = SoundData();
    MixSound = SoundData();
  }
  void TearDown() override {
    DestroyWindow(window_);
    OriginalSound = SoundData();
    MixSound = SoundData();
  }
  // The window's client area as it paints it.
  std::vector<DWORD> Render() {
    TestCanvas canvas(600, 102, RGB(0, 0, 0));
    // The handler fills the background and draws the lines but not the child buttons, so the
    // pixels tell about the text alone.
    SendMessageA(window_, WM_PRINTCLIENT, (WPARAM)canvas.Dc, PRF_CLIENT);
    // GDI may batch its drawing; the flush completes it before the canvas's memory is read
    // directly.
    GdiFlush();
    return std::vector<DWORD>(canvas.Bits, canvas.Bits + 600 * 102);
  }
  // Counts the pixels that differ from the window's grey background, so 0 means that no text was
  // drawn.
  static int CountNotGrey(const std::vector<DWORD> &pixels) {
    int n = 0;
    for (DWORD p : pixels) n += p != 0x808080;
    return n;
  }
  TestHost host_{640, 110};
  HWND window_ = nullptr;
  SoundData original_;
};

TEST_F(InfoWindowTest, TwoButtonsAtTheRightEdge) {
  struct Case {
    int Id;
    const char *Caption;
    int Top;
  };
  // The buttons sit flush right, 600 - 100 = 500, and 35 pixels apart, which holds at 96 dpi.
  const Case cases[] = {{20000, "Original", 0}, {20001, "Mix", 35}};
  for (const Case &c : cases) {
    HWND button = GetDlgItem(window_, c.Id);
    ASSERT_NE(nullptr, button) << c.Id;
    char caption[32] = "";
    GetWindowTextA(button, caption, sizeof caption);
    EXPECT_STREQ(c.Caption, caption);
    EXPECT_TRUE(IsWindowVisible(button));
    EXPECT_TRUE(GetWindowLongA(button, GWL_STYLE) & BS_DEFPUSHBUTTON);
    RECT rect;
    GetWindowRect(button, &rect);
    // Treats the rectangle as two points, turning its screen coordinates into the window's client
    // coordinates.
    MapWindowPoints(nullptr, window_, (POINT *)&rect, 2);
    EXPECT_EQ(500, rect.left) << c.Caption;
    EXPECT_EQ(c.Top, rect.top) << c.Caption;
    EXPECT_EQ(100, rect.right - rect.left);
    EXPECT_EQ(25, rect.bottom - rect.top);
  }
  EXPECT_EQ(INFO_SHOW_ORIGINAL, InfoSelection);
}

// The records are read at each paint, so assigning OriginalSound is enough for the next rendering
// to show it.
TEST_F(InfoWindowTest, PrintsNothingUntilTheOriginalIsValid) {
  EXPECT_EQ(0, CountNotGrey(Render()));
  OriginalSound = original_;
  EXPECT_GT(CountNotGrey(Render()), 0);
}

TEST_F(InfoWindowTest, TheMixViewPrintsNoMixFieldsWithoutAMix) {
  OriginalSound = original_;
  SendMessageA(GetDlgItem(window_, 20001), BM_CLICK, 0, 0);
  ASSERT_EQ(INFO_SHOW_MIX, InfoSelection);
  // Before the first mix, and after an Open released the last one (its
  // fields stay in the record, its samples are gone).
  SoundData released = PcmStereo();
  released.SampleData = nullptr;
  const SoundData noMixes[] = {SoundData(), released};
  for (const SoundData &noMix : noMixes) {
    MixSound = noMix;
    EXPECT_EQ(0, CountNotGrey(Render())) << "fields printed for a mix of " << noMix.nChannels << " channels";
  }
  MixSound = PcmStereo();
  EXPECT_GT(CountNotGrey(Render()), 0);
  // InfoSelection outlives the window, so the choice is put back to the original.
  SendMessageA(GetDlgItem(window_, 20000), BM_CLICK, 0, 0);
}

TEST_F(InfoWindowTest, ButtonsChooseTheRecordAndRepaintAtOnce) {
  OriginalSound = original_;
  // Taken before any click, while the original is selected, as the picture to compare with.
  std::vector<DWORD> showingOriginal = Render();
  struct Step {
    int Button;
    int Selection;
  };
  // Each button is clicked twice in a row: a second click must keep the selection, not toggle it.
  const Step steps[] = {{20001, INFO_SHOW_MIX}, {20001, INFO_SHOW_MIX},
                        {20000, INFO_SHOW_ORIGINAL}, {20000, INFO_SHOW_ORIGINAL}};
  for (const Step &s : steps) {
    InvalidateRect(window_, nullptr, FALSE);
    // Leaves nothing waiting to be painted, so an update region found after the click can only
    // come from the click itself.
    ValidateRect(window_, nullptr);
    SendMessageA(GetDlgItem(window_, s.Button), BM_CLICK, 0, 0);
    EXPECT_EQ(s.Selection, InfoSelection) << s.Button;
    RECT update;
    EXPECT_FALSE(GetUpdateRect(window_, &update, FALSE)) << "not repainted at once, " << s.Button;
    std::vector<DWORD> pixels = Render();
    if (s.Selection == INFO_SHOW_ORIGINAL)
      EXPECT_TRUE(pixels == showingOriginal);
    else
      EXPECT_FALSE(pixels == showingOriginal);  // no mix: no fields
  }
}

}  // namespace
