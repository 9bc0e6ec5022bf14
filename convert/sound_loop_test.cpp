/*
 * Checks the parser on its own, then sends loops through section, trim and rate in the order an
 * export uses, and last compares the exact words of three warnings. The tables hold one case a
 * row, and the expected Start and End are half-open, so a file loop of frames 1000 to 2999 is
 * expected as 1000 to 3000. No sound file is read: the inputs are structs with just the frame
 * count and the loop filled in.
 */
#include "sound_loop.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Fields not set here stay zero. last is inclusive, as the smpl loop's last frame is, so with 4000
// frames the highest that fits is 3999.
SoundData InputWithLoop(LONG frames, int found, DWORD first, DWORD last) {
  SoundData input = {};
  input.NumSamples = frames;
  input.LoopFound = found;
  input.LoopFirst = first;
  input.LoopLast = last;
  return input;
}

TEST(SoundLoop, ParsesTheChoices) {
  const struct {
    const char *Text;
    int Ok;
    LoopMode Mode;
    size_t First, Last;
  } cases[] = {
      {"section", 1, LOOP_SECTION, 0, 0}, {"none", 1, LOOP_NONE, 0, 0},   {"10:20", 1, LOOP_FRAMES, 10, 20},
      {"7:7", 1, LOOP_FRAMES, 7, 7},      {"20:10", 0, LOOP_NONE, 0, 0},  {"10", 0, LOOP_NONE, 0, 0},
      {"10:", 0, LOOP_NONE, 0, 0},        {":10", 0, LOOP_NONE, 0, 0},    {"-1:10", 0, LOOP_NONE, 0, 0},
      {"1:2x", 0, LOOP_NONE, 0, 0},       {"0:2147483648", 0, LOOP_NONE, 0, 0}, {"", 0, LOOP_NONE, 0, 0},
      {"Section", 0, LOOP_NONE, 0, 0},
  };
  // The trace names the failing row, as the assertion lines are the same for each. A failed
  // ASSERT_EQ ends the whole test, leaving later rows unrun.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Text);
    LoopChoice choice = {LOOP_NONE, 0, 0};
    ASSERT_EQ(c.Ok, ParseLoopChoice(c.Text, &choice));
    // For a refused text only the result is checked; the mode and frames in those rows are
    // fillers.
    if (!c.Ok) continue;
    EXPECT_EQ(c.Mode, choice.Mode);
    EXPECT_EQ(c.First, choice.First);
    EXPECT_EQ(c.Last, choice.Last);
  }
}

// The loop from the choice through the section, the trim and the rate, as
// the export carries it.
TEST(SoundLoop, IsCarriedThroughTheSectionTheTrimAndTheRate) {
  const struct {
    const char *Name;
    LoopChoice Choice;
    SoundData Input;
    size_t First, Last;          // the section
    size_t KeepFirst, KeepFrames; // the trim, in the section's frames
    unsigned From, To;           // the rate
    // The fate of the whole chain, not of one step: a drop at any step stays the result.
    LoopFate Fate;
    size_t Start, End;
  } cases[] = {
      {"the file's loop, whole file", {LOOP_FROM_FILE, 0, 0}, InputWithLoop(4000, 1, 1000, 2999), 0, 3999, 0, 4000,
       22050, 22050, LOOP_KEPT, 1000, 3000},
      {"halved in rate", {LOOP_FROM_FILE, 0, 0}, InputWithLoop(4000, 1, 1000, 2999), 0, 3999, 0, 4000, 22050, 11025,
       LOOP_KEPT, 500, 1500},
      {"shifted by the section", {LOOP_FROM_FILE, 0, 0}, InputWithLoop(4000, 1, 1000, 2999), 500, 3500, 0, 3001, 8000,
       8000, LOOP_KEPT, 500, 2500},
      {"shifted by the trim", {LOOP_FROM_FILE, 0, 0}, InputWithLoop(4000, 1, 1000, 2999), 0, 3999, 100, 3800, 8000,
       8000, LOOP_KEPT, 900, 2900},
      {"cut by the trim", {LOOP_FROM_FILE, 0, 0}, InputWithLoop(4000, 1, 1000, 2999), 0, 3999, 1500, 2000, 8000, 8000,
       LOOP_CUT, 0, 1500},
      {"trimmed away", {LOOP_FROM_FILE, 0, 0}, InputWithLoop(4000, 1, 1000, 2999), 0, 3999, 3000, 1000, 8000, 8000,
       LOOP_TRIMMED_AWAY, 0, 0},
      {"outside the section", {LOOP_FROM_FILE, 0, 0}, InputWithLoop(4000, 1, 1000, 2999), 2000, 3999, 0, 2000, 8000,
       8000, LOOP_OUTSIDE, 0, 0},
      {"past the file's end", {LOOP_FROM_FILE, 0, 0}, InputWithLoop(4000, 1, 1000, 4000), 0, 3999, 0, 4000, 8000,
       8000, LOOP_PAST_END, 0, 0},
      {"no loop in the file", {LOOP_FROM_FILE, 0, 0}, InputWithLoop(4000, 0, 0, 0), 0, 3999, 0, 4000, 8000, 8000,
       LOOP_KEPT, 0, 0},
      {"none", {LOOP_NONE, 0, 0}, InputWithLoop(4000, 1, 1000, 2999), 0, 3999, 0, 4000, 8000, 8000, LOOP_KEPT, 0, 0},
      {"the section, trimmed and halved", {LOOP_SECTION, 0, 0}, InputWithLoop(4000, 0, 0, 0), 100, 3099, 10, 2990,
       16000, 8000, LOOP_KEPT, 0, 1495},
      {"frames given", {LOOP_FRAMES, 200, 299}, InputWithLoop(4000, 1, 1000, 2999), 100, 3999, 0, 3900, 8000, 8000,
       LOOP_KEPT, 100, 200},
      {"frames given outside the section", {LOOP_FRAMES, 50, 299}, InputWithLoop(4000, 0, 0, 0), 100, 3999, 0, 3900,
       8000, 8000, LOOP_OUTSIDE, 0, 0},
      {"one frame, up the rate", {LOOP_FRAMES, 10, 10}, InputWithLoop(40, 0, 0, 0), 0, 39, 0, 40, 8000, 16000,
       LOOP_KEPT, 20, 22},
      {"one frame, down the rate to nothing", {LOOP_FRAMES, 0, 0}, InputWithLoop(40, 0, 0, 0), 0, 39, 0, 40, 48000,
       8000, LOOP_TOO_SHORT, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    char text[SOUND_LOOP_TEXT_CAPACITY];
    SoundLoop loop = {0, 0};
    LoopFate fate = SectionLoop(&c.Choice, &c.Input, c.First, c.Last, &loop, text);
    // A loop already dropped skips the trim, which would answer LOOP_KEPT for the zeroed loop and
    // clear the warning. Only LOOP_SECTION counts as whole; a file loop that happens to span the
    // section is still cut as any other.
    if (fate == LOOP_KEPT) fate = TrimmedLoop(&loop, c.Choice.Mode == LOOP_SECTION, c.KeepFirst, c.KeepFrames, text);
    // A cut loop still has frames to scale, so it goes on to the rate as a kept one does.
    if (fate == LOOP_KEPT || fate == LOOP_CUT) {
      // RatedLoop empties its text at the start, so it gets a buffer of its own; sharing one would
      // erase the words of a LOOP_CUT.
      char rateText[SOUND_LOOP_TEXT_CAPACITY];
      LoopFate rated = RatedLoop(&loop, c.From, c.To, rateText);
      // A loop the rate leaves without frames overrides an earlier cut, in fate and in words.
      if (rated != LOOP_KEPT) {
        fate = rated;
        snprintf(text, sizeof text, "%s", rateText);
      }
    }
    EXPECT_EQ(c.Fate, fate);
    EXPECT_EQ(c.Start, loop.Start);
    EXPECT_EQ(c.End, loop.End);
    // Ties the text to the fate both ways: a kept loop has no words, and any other fate has some.
    EXPECT_EQ(fate == LOOP_KEPT, std::string(text).empty()) << text;
  }
}

TEST(SoundLoop, TheWarningsSayWhatBecameOfIt) {
  char text[SOUND_LOOP_TEXT_CAPACITY];
  SoundLoop loop = {0, 0};
  const LoopChoice file = {LOOP_FROM_FILE, 0, 0};
  SoundData input = InputWithLoop(4000, 1, 1000, 2999);
  // The loop starts at 1000, before the section's 2000, though its end lies inside.
  EXPECT_EQ(LOOP_OUTSIDE, SectionLoop(&file, &input, 2000, 3999, &loop, text));
  EXPECT_STREQ("the file's loop of frames 1000 to 2999 does not lie inside the section, frames 2000 to 3999: the "
               "sound does not loop",
               text);
  // One past the last frame, 3999, which is the smallest overrun.
  input.LoopLast = 4000;
  EXPECT_EQ(LOOP_PAST_END, SectionLoop(&file, &input, 0, 3999, &loop, text));
  EXPECT_STREQ("the file's loop of frames 1000 to 4000 runs past its last frame, 3999: the sound does not loop", text);
  // Frames 15 to 114 are kept, so 10 to 20 is clipped to 15 to 20 and shifted to 0 to 5; the
  // warning names the last frame inclusively, as 4.
  loop = {10, 20};
  EXPECT_EQ(LOOP_CUT, TrimmedLoop(&loop, 0, 15, 100, text));
  EXPECT_STREQ("the trim drops some frames of the loop: frames 0 to 4 of the trimmed sound loop", text);
}

}  // namespace
