/*
 * Checks the lines FormatDebugLine builds, for short text and at the cut. Each goes through Line,
 * which wraps the arguments in a va_list and looks for writes past the capacity.
 */
#include "debug_output.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>

namespace {

std::string Line(const char *format, ...) {
  char line[DEBUG_LINE_CAPACITY + 16];
  memset(line, 'X', sizeof(line));
  va_list args;
  va_start(args, format);
  FormatDebugLine(line, format, args);
  va_end(args);
  // Nothing past the line's capacity is touched.
  for (size_t i = DEBUG_LINE_CAPACITY; i < sizeof(line); i++) EXPECT_EQ('X', line[i]) << i;
  return std::string(line);
}

TEST(DebugOutputTest, FormatsThePrefixTheTextAndALineFeed) {
  EXPECT_EQ("DebugOutput: Left Arrow: ccp->CursX: 12, ccp->CursOffset: 3\n",
            Line("Left Arrow: ccp->CursX: %d, ccp->CursOffset: %d", 12, 3));
  EXPECT_EQ("DebugOutput: \n", Line(""));
  EXPECT_EQ("DebugOutput: text\n", Line("%s", "text"));
}

TEST(DebugOutputTest, CutsALongTextSoTheLineFeedStillFits) {
  // The prefix takes 13 of the 128 characters and the line feed and terminator two, leaving 113
  // for text, so 114 is the first length to lose a character.
  struct Case {
    size_t TextLength;
    size_t KeptLength;
  } cases[] = {{112, 112}, {113, 113}, {114, 113}, {500, 113}};
  for (const Case &c : cases) {
    std::string text(c.TextLength, 'a');
    std::string line = Line("%s", text.c_str());
    EXPECT_EQ("DebugOutput: " + std::string(c.KeptLength, 'a') + "\n", line) << c.TextLength;
    EXPECT_LE(line.size() + 1, (size_t)DEBUG_LINE_CAPACITY);
  }
}

}  // namespace
